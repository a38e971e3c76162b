#include "shell/benchmark.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

#include "base/display_config.h"
#include "base/report.h"
#include "platform/replace_file.h"
#include "sequence/player.h"
#include "sequence/sequence.h"
#include "shell/benchmark_fill.h"
#include "shell/benchmark_plot.h"
#include "shell/frame_range.h"
#include "shell/stage_clock.h"
#include "shell/warm_up.h"

namespace {

constexpr size_t kSlowestListed = 10;

// The stages whose work the table names; the others only draw the loading screen.
constexpr struct {
  int32_t stage;
  const char* name;
} kNamedStages[] = {
    {1, "materials and textures"}, {5, "scenes"}, {9, "sprites and pictures"}, {13, "timeline"},
    {kLastLoadingStage, "first frames drawn ahead, soundtrack start"},
};

// llvmpipe builds other code for drawing while an occlusion query counts, so the frames loading
// drew ahead are drawn again under the fill counter, with the range's first frame: the timedemo's
// frames then pay no more first-use work than those of playback.
StageTime DrawFramesAheadUnderCounter(FillCounter& counter, int32_t firstFrame) {
  const auto start = std::chrono::steady_clock::now();
  const double startCpu = ProcessCpuSeconds();
  if (counter.available) {
    StartFillCount(counter);
    DrawFramesAhead(FramesToDrawAhead(sequence, firstFrame));
    EndFillCount(counter);
  }
  return {"first frames drawn ahead under the fill counter",
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          ProcessCpuSeconds() - startCpu};
}

std::vector<StageTime> StageTimes() {
  std::vector<StageTime> stages{
      {"start-up (display, sound, archive)", stageClock.startUpSeconds, stageClock.startUpCpuSeconds}};
  double screens = 0, screensCpu = 0;
  for (int32_t stage = 0; stage <= kLastLoadingStage; ++stage) {
    const auto named = std::find_if(std::begin(kNamedStages), std::end(kNamedStages),
                                    [stage](const auto& s) { return s.stage == stage; });
    if (named == std::end(kNamedStages)) {
      screens += stageClock.stageSeconds[stage];
      screensCpu += stageClock.stageCpuSeconds[stage];
    } else {
      stages.push_back({"stage " + std::to_string(stage) + ": " + named->name, stageClock.stageSeconds[stage],
                        stageClock.stageCpuSeconds[stage]});
    }
  }
  stages.push_back({"loading screens of the other stages", screens, screensCpu});
  return stages;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FiguresRow(const std::string& name, const FrameFigures& figures) {
  char row[200];
  if (figures.frames == 0)
    std::snprintf(row, sizeof row, "  %-22s %8d %10s %12s %10s %10s %8s\n", name.c_str(), 0, "-", "-", "-", "-",
                  "-");
  else
    std::snprintf(row, sizeof row, "  %-22s %8d %10.1f %12.2f %10.2f %10.2f %8d\n", name.c_str(), figures.frames,
                  figures.meanFps, figures.slowestPercentMs, figures.medianMs, figures.worst.ms, figures.worst.frame);
  return row;
}

// Names in the timeline are the production's: anything may be in them.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

std::string DrawnBy(const BenchmarkReport& report, int32_t frame) {
  const auto found = report.drawnBy.find(frame);
  return found == report.drawnBy.end() ? "" : found->second;
}

std::string JsonFrame(const BenchmarkReport& report, const FrameTime& time) {
  return "{\"frame\": " + std::to_string(time.frame) + ", \"music_seconds\": " + Fixed(time.frame / 60.0, 3) +
         ", \"ms\": " + Fixed(time.ms, 3) + ", \"drawn_by\": " + JsonString(DrawnBy(report, time.frame)) + "}";
}

// null where there is nothing to say: JSON has no NaN or infinity.
std::string JsonFill(const FillFigures& fill) {
  const auto value = [&fill](double figure, int decimals) { return fill.counted ? Fixed(figure, decimals) : "null"; };
  return ", \"ms_per_frame\": " + value(fill.msPerFrame, 3) + ", \"pixels_per_frame\": " +
         value(fill.pixelsPerFrame, 0) + ", \"fill_ms_per_frame\": " + value(fill.fillMsPerFrame, 3) +
         ", \"time_to_fill_ratio\": " + (fill.counted && fill.ratio > 0 ? Fixed(fill.ratio, 3) : "null");
}

std::string JsonFigures(const BenchmarkReport& report, const FrameFigures& figures) {
  std::string json = "\"frames\": " + std::to_string(figures.frames) + ", \"seconds\": " + Fixed(figures.seconds, 6) +
                     ", \"mean_fps\": " + Fixed(figures.meanFps, 3) +
                     ", \"slowest_1_percent_ms\": " + Fixed(figures.slowestPercentMs, 3) + JsonFill(figures.fill);
  if (figures.frames == 0) return json;
  return json + ", \"median_ms\": " + Fixed(figures.medianMs, 3) + ", \"worst\": " + JsonFrame(report, figures.worst);
}

std::string FrameLine(const BenchmarkReport& report, const std::string& label, const FrameTime& time) {
  char row[200];
  std::snprintf(row, sizeof row, "  %-22s frame %6d at %8.3f s %9.2f ms  ", label.c_str(), time.frame,
                time.frame / 60.0, time.ms);
  return row + DrawnBy(report, time.frame) + "\n";
}

std::string FillRow(const std::string& name, const FillFigures& fill, int32_t screenPixels) {
  char row[200];
  if (!fill.counted)
    std::snprintf(row, sizeof row, "  %-22s %10s %14s %8s %10s %10s\n", name.c_str(), "-", "-", "-", "-", "-");
  else
    std::snprintf(row, sizeof row, "  %-22s %10.2f %14.0f %8.2f %10.2f %10s\n", name.c_str(), fill.msPerFrame,
                  fill.pixelsPerFrame, screenPixels > 0 ? fill.pixelsPerFrame / screenPixels : 0.0,
                  fill.fillMsPerFrame, fill.ratio > 0 ? Fixed(fill.ratio, 2).c_str() : "-");
  return row;
}

std::string FillTable(const BenchmarkReport& report) {
  const RawFillRate& raw = report.rawFill;
  std::string table = "fill: the driver fills " + Fixed(raw.pixelsPerSecond / 1e6, 1) + " Mpixels a second at " +
                      std::to_string(report.width) + "x" + std::to_string(report.height) +
                      " (full-screen textured, blended quads; median of " + std::to_string(raw.batches) +
                      " batches of " + std::to_string(raw.quadsPerBatch) + ")\n";
  if (!report.fillCounted)
    return table + "  the pixels each frame fills were not counted: the driver has no occlusion queries\n";
  char header[200];
  std::snprintf(header, sizeof header, "  %-22s %10s %14s %8s %10s %10s\n", "section", "ms/frame", "pixels/frame",
                "screens", "fill ms", "time/fill");
  table += header;
  const int32_t screen = report.width * report.height;
  for (size_t i = 0; i < report.sections.size(); ++i)
    table += FillRow(report.sectionNames[i], report.sections[i].fill, screen);
  table += FillRow("total", report.total.fill, screen);
  return table +
         "  (pixels/frame: samples that passed the depth and stencil tests, in screens of the window; fill ms: "
         "their time at the raw rate; time/fill: ms/frame over fill ms)\n";
}

}  // namespace

std::vector<TimelineSection> TimelineSections(const std::vector<int16_t>& marks, int32_t startFrame,
                                              int32_t endFrame) {
  std::vector<int32_t> cuts;
  for (const int16_t mark : marks)
    if (mark > startFrame && mark <= endFrame) cuts.push_back(mark);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<TimelineSection> sections;
  int32_t first = startFrame;
  for (const int32_t cut : cuts) {
    sections.push_back({first, cut - 1});
    first = cut;
  }
  sections.push_back({first, endFrame});
  return sections;
}

std::string SectionName(const TimelineSection& section) {
  return Fixed(section.first / 60.0, 2) + "-" + Fixed((section.last + 1) / 60.0, 2) + " s";
}

FrameFigures SummariseFrameTimes(std::vector<double> frameSeconds, int32_t firstFrame) {
  FrameFigures figures;
  figures.frames = static_cast<int32_t>(frameSeconds.size());
  if (frameSeconds.empty()) return figures;
  figures.seconds = std::accumulate(frameSeconds.begin(), frameSeconds.end(), 0.0);
  figures.meanFps = figures.seconds > 0 ? figures.frames / figures.seconds : 0;
  const auto worst = std::max_element(frameSeconds.begin(), frameSeconds.end());
  figures.worst = {firstFrame + static_cast<int32_t>(worst - frameSeconds.begin()), *worst * 1000};
  const size_t middle = frameSeconds.size() / 2;
  std::nth_element(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(middle), frameSeconds.end());
  figures.medianMs = frameSeconds[middle] * 1000;
  if (frameSeconds.size() % 2 == 0)
    figures.medianMs = (figures.medianMs +
                        *std::max_element(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(middle)) * 1000) /
                       2;
  const size_t slowest = std::max<size_t>(1, frameSeconds.size() / 100);
  std::partial_sort(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(slowest), frameSeconds.end(),
                    std::greater<>());
  figures.slowestPercentMs =
      std::accumulate(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(slowest), 0.0) * 1000 /
      static_cast<double>(slowest);
  return figures;
}

std::vector<FrameTime> SlowestFrames(const std::vector<double>& frameSeconds, int32_t firstFrame, size_t count) {
  std::vector<FrameTime> frames;
  frames.reserve(frameSeconds.size());
  for (size_t i = 0; i < frameSeconds.size(); ++i)
    frames.push_back({firstFrame + static_cast<int32_t>(i), frameSeconds[i] * 1000});
  count = std::min(count, frames.size());
  std::partial_sort(frames.begin(), frames.begin() + static_cast<long>(count), frames.end(),
                    [](const FrameTime& a, const FrameTime& b) { return a.ms > b.ms || (a.ms == b.ms && a.frame < b.frame); });
  frames.resize(count);
  return frames;
}

FillFigures SummariseFill(const std::vector<double>& frameSeconds, const std::vector<uint64_t>& framePixels,
                          double rawPixelsPerSecond) {
  FillFigures fill;
  if (frameSeconds.empty() || framePixels.size() != frameSeconds.size() || !(rawPixelsPerSecond > 0)) return fill;
  fill.counted = true;
  const double frames = static_cast<double>(frameSeconds.size());
  fill.msPerFrame = std::accumulate(frameSeconds.begin(), frameSeconds.end(), 0.0) * 1000 / frames;
  // Summed in doubles: a long run at a large size passes what 32 bits hold many times over.
  double pixels = 0;
  for (const uint64_t count : framePixels) pixels += static_cast<double>(count);
  fill.pixelsPerFrame = pixels / frames;
  fill.fillMsPerFrame = fill.pixelsPerFrame / rawPixelsPerSecond * 1000;
  fill.ratio = fill.fillMsPerFrame > 0 ? fill.msPerFrame / fill.fillMsPerFrame : 0;
  return fill;
}

BenchmarkReport MakeBenchmarkReport(const std::vector<TimelineSection>& sections, int32_t firstFrame,
                                    const std::vector<double>& frameSeconds, const std::vector<uint64_t>& framePixels,
                                    const RawFillRate& rawFill) {
  BenchmarkReport report;
  report.firstFrame = firstFrame;
  report.lastFrame = firstFrame + static_cast<int32_t>(frameSeconds.size()) - 1;
  report.rawFill = rawFill;
  report.fillCounted = !framePixels.empty() && framePixels.size() == frameSeconds.size();
  for (const TimelineSection& section : sections) {
    std::vector<double> inside;
    std::vector<uint64_t> insidePixels;
    const int32_t first = std::max(section.first, report.firstFrame);
    for (int32_t frame = first; frame <= std::min(section.last, report.lastFrame); ++frame) {
      const size_t at = static_cast<size_t>(frame - firstFrame);
      inside.push_back(frameSeconds[at]);
      if (report.fillCounted) insidePixels.push_back(framePixels[at]);
    }
    report.sectionNames.push_back(SectionName(section));
    const FillFigures fill = SummariseFill(inside, insidePixels, rawFill.pixelsPerSecond);
    report.sections.push_back(SummariseFrameTimes(std::move(inside), first));
    report.sections.back().fill = fill;
  }
  report.total = SummariseFrameTimes(frameSeconds, firstFrame);
  report.total.fill =
      SummariseFill(frameSeconds, report.fillCounted ? framePixels : std::vector<uint64_t>{}, rawFill.pixelsPerSecond);
  report.slowest = SlowestFrames(frameSeconds, firstFrame, kSlowestListed);
  return report;
}

namespace {

// Commands that only set state for the ones after them; naming them would bury what drew.
bool OnlySetsState(const SequenceEffect& effect) {
  if (effect.command == "SCENE3D") return effect.subCommand != "RENDER";
  return effect.command == "GL" &&
         (effect.subCommand == "STATE" || effect.subCommand == "CLEARCOLOR" || effect.subCommand == "VIEWPORT");
}

}  // namespace

std::string DescribeFrame(const Sequence& timeline, int32_t frame) {
  std::string text;
  for (int32_t depth = 0; depth <= kPlayerLastDepth; ++depth) {
    const SequenceLayer* layer = ActiveLayer(timeline, depth, frame);
    if (layer == nullptr) continue;
    std::vector<std::string> what;
    for (const SequenceEffect& effect : layer->effects) {
      if (OnlySetsState(effect)) continue;
      std::string name = effect.command + " " + effect.subCommand;
      if (effect.command == "SCENE3D" && effect.subCommand == "RENDER")
        for (const EffectParam& param : effect.params)
          if (param.name == "NAME") name += " " + param.text;
      if (std::find(what.begin(), what.end(), name) == what.end()) what.push_back(name);
    }
    if (what.empty()) continue;
    std::string commands;
    for (const std::string& name : what) commands += (commands.empty() ? "" : ", ") + name;
    text += (text.empty() ? "" : "; ") + std::string("layer ") + std::to_string(layer - timeline.layers.data()) +
            " (depth " + std::to_string(depth) + "): " + commands;
  }
  return text.empty() ? "nothing" : text;
}

std::string BenchmarkTable(const BenchmarkReport& report) {
  std::string table = "timedemo: frames " + std::to_string(report.firstFrame) + " to " +
                      std::to_string(report.lastFrame) + " at " + std::to_string(report.width) + "x" +
                      std::to_string(report.height) + "\n";
  char header[200];
  std::snprintf(header, sizeof header, "  %-22s %8s %10s %12s %10s %10s %8s\n", "section", "frames", "mean fps",
                "slowest 1%", "median", "worst", "at frame");
  table += header;
  for (size_t i = 0; i < report.sections.size(); ++i) table += FiguresRow(report.sectionNames[i], report.sections[i]);
  table += FiguresRow("total", report.total);
  table += "  (slowest 1%: mean time of the slowest 1 % of frames; median and worst: frame times; all in ms)\n";
  table += FillTable(report);
  table += "worst frame of each section, and what drew it:\n";
  for (size_t i = 0; i < report.sections.size(); ++i)
    if (report.sections[i].frames > 0) table += FrameLine(report, report.sectionNames[i], report.sections[i].worst);
  table += "the " + std::to_string(report.slowest.size()) + " slowest frames of the run:\n";
  for (size_t i = 0; i < report.slowest.size(); ++i) table += FrameLine(report, std::to_string(i + 1), report.slowest[i]);
  char header2[160];
  std::snprintf(header2, sizeof header2, "loading:%34s %8s %8s\n", "", "wall s", "cpu s");
  table += header2;
  for (const StageTime& stage : report.stages) {
    char row[160];
    std::snprintf(row, sizeof row, "  %-40s %8.3f %8.3f\n", stage.name.c_str(), stage.seconds, stage.cpuSeconds);
    table += row;
  }
  char first[160];
  std::snprintf(first, sizeof first, "  %-40s %8.3f %8.3f\n  (cpu: processor time of all threads)\n",
                "start to first frame", report.secondsToFirstFrame, report.cpuSecondsToFirstFrame);
  return table + first;
}

std::string BenchmarkJson(const BenchmarkReport& report) {
  std::string json = "{\n  \"width\": " + std::to_string(report.width) + ", \"height\": " +
                     std::to_string(report.height) + ",\n  \"first_frame\": " + std::to_string(report.firstFrame) +
                     ", \"last_frame\": " + std::to_string(report.lastFrame) + ",\n  \"sections\": [\n";
  for (size_t i = 0; i < report.sections.size(); ++i)
    json += "    {\"name\": \"" + report.sectionNames[i] + "\", " + JsonFigures(report, report.sections[i]) + "}" +
            (i + 1 < report.sections.size() ? ",\n" : "\n");
  json += "  ],\n  \"total\": {" + JsonFigures(report, report.total) + "},\n  \"slowest\": [\n";
  for (size_t i = 0; i < report.slowest.size(); ++i)
    json += "    " + JsonFrame(report, report.slowest[i]) + (i + 1 < report.slowest.size() ? ",\n" : "\n");
  json += "  ],\n  \"loading\": [\n";
  for (size_t i = 0; i < report.stages.size(); ++i)
    json += "    {\"name\": \"" + report.stages[i].name + "\", \"seconds\": " + Fixed(report.stages[i].seconds, 6) +
            ", \"cpu_seconds\": " + Fixed(report.stages[i].cpuSeconds, 6) + "}" +
            (i + 1 < report.stages.size() ? ",\n" : "\n");
  const RawFillRate& raw = report.rawFill;
  return json + "  ],\n  \"seconds_to_first_frame\": " + Fixed(report.secondsToFirstFrame, 6) +
         ", \"cpu_seconds_to_first_frame\": " + Fixed(report.cpuSecondsToFirstFrame, 6) +
         ",\n  \"raw_fill\": {\"pixels_per_second\": " + Fixed(raw.pixelsPerSecond, 0) +
         ", \"pixels\": " + std::to_string(raw.pixels) + ", \"seconds\": " + Fixed(raw.seconds, 6) +
         ", \"batches\": " + std::to_string(raw.batches) + ", \"quads_per_batch\": " +
         std::to_string(raw.quadsPerBatch) + "},\n  \"fill_counted\": " + (report.fillCounted ? "true" : "false") +
         "\n}\n";
}

int RunBenchmark(const BenchmarkRequest& request) {
  // The files are checked first (a folder that cannot take them should not cost a whole run) and
  // written whole at the end, so a run that fails leaves the figures of an earlier one as they were.
  for (const std::string& file : {request.jsonFile, request.plotFile}) {
    if (file.empty()) continue;
    PendingFile probe;
    std::string error;
    if (!BeginReplace(file, probe, error)) {
      Warn("benchmark", error);
      return 1;
    }
    AbandonReplace(probe);
  }
  FinishLoadingNow();
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds);
  if (!ReportFrameRange(range, "benchmark")) return 1;
  std::vector<double> frameSeconds;
  std::vector<uint64_t> framePixels;
  frameSeconds.reserve(static_cast<size_t>(FrameCount(range)));
  framePixels.reserve(static_cast<size_t>(FrameCount(range)));
  double secondsToFirstFrame = 0, cpuSecondsToFirstFrame = 0;
  FillCounter fillCounter;
  OpenFillCounter(fillCounter);
  const StageTime countedAhead = DrawFramesAheadUnderCounter(fillCounter, range.first);
  Progress progress = StartProgress(FrameCount(range));
  auto last = std::chrono::steady_clock::now();
  StartFillCount(fillCounter);
  // Each frame's time runs from the end of the one before, so it holds the swap as well. Its fill
  // is counted between the same points (a swap fills nothing a query counts).
  RenderFrameRange(range, [&](int32_t) {
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    if (frameSeconds.empty()) {
      secondsToFirstFrame = SecondsSinceProgramStart();
      cpuSecondsToFirstFrame = ProcessCpuSeconds();
    }
    frameSeconds.push_back(std::chrono::duration<double>(now - last).count());
    if (fillCounter.available) framePixels.push_back(EndFillCount(fillCounter));
    last = now;
    StartFillCount(fillCounter);
    return true;
  }, progress);
  CloseFillCounter(fillCounter);
  // After the frames, so that it changes none of them and no frame's time.
  const RawFillRate rawFill = MeasureRawFillRate(displayConfig.windowWidth, displayConfig.windowHeight);
  FinishProgress(progress, "");
  const std::vector<TimelineSection> sections = TimelineSections(sequence.marks, sequence.startFrame, sequence.endFrame);
  BenchmarkReport report = MakeBenchmarkReport(sections, range.first, frameSeconds, framePixels, rawFill);
  report.width = displayConfig.windowWidth;
  report.height = displayConfig.windowHeight;
  report.stages = StageTimes();
  report.stages.push_back(countedAhead);
  report.secondsToFirstFrame = secondsToFirstFrame;
  report.cpuSecondsToFirstFrame = cpuSecondsToFirstFrame;
  for (const FrameFigures& figures : report.sections)
    if (figures.frames > 0) report.drawnBy[figures.worst.frame] = DescribeFrame(sequence, figures.worst.frame);
  for (const FrameTime& time : report.slowest) report.drawnBy[time.frame] = DescribeFrame(sequence, time.frame);
  std::printf("%s", BenchmarkTable(report).c_str());
  std::string error;
  if (!request.jsonFile.empty() && !ReplaceFileContent(request.jsonFile, BenchmarkJson(report), error)) {
    Warn("benchmark", error);
    return 1;
  }
  if (!request.plotFile.empty() &&
      !WritePlotFile(request.plotFile, PlotFrameTimes(frameSeconds, range.first, sections), error)) {
    Warn("benchmark", error);
    return 1;
  }
  return ReportDroppedResources("benchmark") ? 1 : 0;
}
