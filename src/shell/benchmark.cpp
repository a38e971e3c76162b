#include "shell/benchmark.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "base/display_config.h"
#include "sequence/sequence.h"
#include "shell/frame_range.h"
#include "shell/stage_clock.h"

namespace {

// The stages whose work the table names; the others only draw the loading screen.
constexpr struct {
  int32_t stage;
  const char* name;
} kNamedStages[] = {
    {1, "materials and textures"}, {5, "scenes"}, {9, "sprites and pictures"}, {13, "timeline"},
    {kLastLoadingStage, "soundtrack start"},
};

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
  char row[160];
  if (figures.frames == 0)
    std::snprintf(row, sizeof row, "  %-22s %8d %10s %12s\n", name.c_str(), 0, "-", "-");
  else
    std::snprintf(row, sizeof row, "  %-22s %8d %10.1f %12.2f\n", name.c_str(), figures.frames, figures.meanFps,
                  figures.slowestPercentMs);
  return row;
}

std::string JsonFigures(const FrameFigures& figures) {
  return "\"frames\": " + std::to_string(figures.frames) + ", \"seconds\": " + Fixed(figures.seconds, 6) +
         ", \"mean_fps\": " + Fixed(figures.meanFps, 3) +
         ", \"slowest_1_percent_ms\": " + Fixed(figures.slowestPercentMs, 3);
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

FrameFigures SummariseFrameTimes(std::vector<double> frameSeconds) {
  FrameFigures figures;
  figures.frames = static_cast<int32_t>(frameSeconds.size());
  if (frameSeconds.empty()) return figures;
  figures.seconds = std::accumulate(frameSeconds.begin(), frameSeconds.end(), 0.0);
  figures.meanFps = figures.seconds > 0 ? figures.frames / figures.seconds : 0;
  const size_t slowest = std::max<size_t>(1, frameSeconds.size() / 100);
  std::partial_sort(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(slowest), frameSeconds.end(),
                    std::greater<>());
  figures.slowestPercentMs =
      std::accumulate(frameSeconds.begin(), frameSeconds.begin() + static_cast<long>(slowest), 0.0) * 1000 /
      static_cast<double>(slowest);
  return figures;
}

BenchmarkReport MakeBenchmarkReport(const std::vector<TimelineSection>& sections, int32_t firstFrame,
                                    const std::vector<double>& frameSeconds) {
  BenchmarkReport report;
  report.firstFrame = firstFrame;
  report.lastFrame = firstFrame + static_cast<int32_t>(frameSeconds.size()) - 1;
  for (const TimelineSection& section : sections) {
    std::vector<double> inside;
    for (int32_t frame = std::max(section.first, report.firstFrame);
         frame <= std::min(section.last, report.lastFrame); ++frame)
      inside.push_back(frameSeconds[static_cast<size_t>(frame - firstFrame)]);
    report.sectionNames.push_back(SectionName(section));
    report.sections.push_back(SummariseFrameTimes(std::move(inside)));
  }
  report.total = SummariseFrameTimes(frameSeconds);
  return report;
}

std::string BenchmarkTable(const BenchmarkReport& report) {
  std::string table = "timedemo: frames " + std::to_string(report.firstFrame) + " to " +
                      std::to_string(report.lastFrame) + " at " + std::to_string(report.width) + "x" +
                      std::to_string(report.height) + "\n";
  char header[160];
  std::snprintf(header, sizeof header, "  %-22s %8s %10s %12s\n", "section", "frames", "mean fps", "slowest 1%");
  table += header;
  for (size_t i = 0; i < report.sections.size(); ++i) table += FiguresRow(report.sectionNames[i], report.sections[i]);
  table += FiguresRow("total", report.total);
  table += "  (slowest 1%: mean time of the slowest 1 % of frames, in ms)\n";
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
    json += "    {\"name\": \"" + report.sectionNames[i] + "\", " + JsonFigures(report.sections[i]) + "}" +
            (i + 1 < report.sections.size() ? ",\n" : "\n");
  json += "  ],\n  \"total\": {" + JsonFigures(report.total) + "},\n  \"loading\": [\n";
  for (size_t i = 0; i < report.stages.size(); ++i)
    json += "    {\"name\": \"" + report.stages[i].name + "\", \"seconds\": " + Fixed(report.stages[i].seconds, 6) +
            ", \"cpu_seconds\": " + Fixed(report.stages[i].cpuSeconds, 6) + "}" +
            (i + 1 < report.stages.size() ? ",\n" : "\n");
  return json + "  ],\n  \"seconds_to_first_frame\": " + Fixed(report.secondsToFirstFrame, 6) +
         ", \"cpu_seconds_to_first_frame\": " + Fixed(report.cpuSecondsToFirstFrame, 6) + "\n}\n";
}

int RunBenchmark(const BenchmarkRequest& request) {
  // Opened first: a file that cannot be written should not cost a whole run.
  std::ofstream out;
  if (!request.jsonFile.empty()) {
    out.open(request.jsonFile, std::ios::binary);
    if (!out) {
      std::fprintf(stderr, "glzeph: benchmark: cannot write %s\n", request.jsonFile.c_str());
      return 1;
    }
  }
  FinishLoadingNow();
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds);
  if (!ReportFrameRange(range, "benchmark")) return 1;
  std::vector<double> frameSeconds;
  frameSeconds.reserve(static_cast<size_t>(FrameCount(range)));
  double secondsToFirstFrame = 0, cpuSecondsToFirstFrame = 0;
  Progress progress = StartProgress(FrameCount(range));
  auto last = std::chrono::steady_clock::now();
  // Each frame's time runs from the end of the one before, so it holds the swap as well.
  RenderFrameRange(range, [&](int32_t) {
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    if (frameSeconds.empty()) {
      secondsToFirstFrame = SecondsSinceProgramStart();
      cpuSecondsToFirstFrame = ProcessCpuSeconds();
    }
    frameSeconds.push_back(std::chrono::duration<double>(now - last).count());
    last = now;
    return true;
  }, progress);
  FinishProgress(progress, "");
  BenchmarkReport report = MakeBenchmarkReport(
      TimelineSections(sequence.marks, sequence.startFrame, sequence.endFrame), range.first, frameSeconds);
  report.width = displayConfig.windowWidth;
  report.height = displayConfig.windowHeight;
  report.stages = StageTimes();
  report.secondsToFirstFrame = secondsToFirstFrame;
  report.cpuSecondsToFirstFrame = cpuSecondsToFirstFrame;
  std::printf("%s", BenchmarkTable(report).c_str());
  if (request.jsonFile.empty()) return 0;
  out << BenchmarkJson(report);
  out.close();
  if (!out) {
    std::fprintf(stderr, "glzeph: benchmark: cannot write %s\n", request.jsonFile.c_str());
    return 1;
  }
  return 0;
}
