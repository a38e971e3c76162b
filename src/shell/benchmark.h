// Timedemo: after a normal load, every frame of a range is drawn on the virtual music clock as
// fast as the machine allows (no frame clock, no PNG, no waiting), each one finished with glFinish
// so that a software renderer's work is counted; then one table of frame rates per section of the
// timeline (between its marks), the totals and the time of each loading stage.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sequence/sequence.h"
#include "shell/benchmark_fill.h"

struct BenchmarkRequest {
  double fromSeconds = 0;
  double toSeconds = -1;  // negative: up to the end of the timeline
  std::string jsonFile;   // empty: the table only; written whole at the end of a good run
  std::string plotFile;   // empty: no plot; a PNG of every frame's time, also written at the end
};

// One frame of the run and how long it took.
struct FrameTime {
  int32_t frame = 0;
  double ms = 0;
};

// A stretch of the timeline between two marks: frames first to last, both included.
struct TimelineSection {
  int32_t first = 0;
  int32_t last = -1;
};

// The timeline from startFrame to endFrame cut at its marks (frame numbers; marks outside the
// timeline, repeated or out of order are taken as they fall, so every frame lies in one section).
std::vector<TimelineSection> TimelineSections(const std::vector<int16_t>& marks, int32_t startFrame,
                                              int32_t endFrame);
// "15.36-30.72 s"
std::string SectionName(const TimelineSection& section);

// The pixels frames fill and how their time compares with filling as many at the raw fill rate:
// a ratio near 1 is a section that fill alone explains, a high one spends its time elsewhere.
struct FillFigures {
  bool counted = false;       // every frame's fill was counted and there is a raw rate to compare with
  double msPerFrame = 0;      // mean frame time
  double pixelsPerFrame = 0;  // mean pixels filled
  double fillMsPerFrame = 0;  // what pixelsPerFrame takes at the raw rate
  double ratio = 0;           // msPerFrame / fillMsPerFrame; 0 when nothing was filled
};

// framePixels[i] is the fill of frame i of frameSeconds; counted only when both are as long and
// not empty and the rate is above 0.
FillFigures SummariseFill(const std::vector<double>& frameSeconds, const std::vector<uint64_t>& framePixels,
                          double rawPixelsPerSecond);

struct FrameFigures {
  int32_t frames = 0;
  double seconds = 0;         // all frame times added
  double meanFps = 0;         // frames / seconds (0 without frames)
  double slowestPercentMs = 0;  // mean of the slowest 1 % of frame times (at least one frame)
  double medianMs = 0;        // the middle frame time (the mean of the two middle ones)
  FrameTime worst;            // the slowest frame (the first of equals)
  FillFigures fill;           // set by MakeBenchmarkReport
};

// frameSeconds[i] is the time of frame firstFrame + i.
FrameFigures SummariseFrameTimes(std::vector<double> frameSeconds, int32_t firstFrame = 0);
// The count slowest frames, slowest first (equal times in frame order).
std::vector<FrameTime> SlowestFrames(const std::vector<double>& frameSeconds, int32_t firstFrame, size_t count);

// One loading stage that did work, or the start-up before loading, with its wall time.
struct StageTime {
  std::string name;
  double seconds = 0;
  double cpuSeconds = 0;  // processor time of all threads
};

struct BenchmarkReport {
  int width = 0, height = 0;
  int32_t firstFrame = 0, lastFrame = -1;
  std::vector<std::string> sectionNames;
  std::vector<FrameFigures> sections;
  FrameFigures total;
  std::vector<FrameTime> slowest;  // the ten slowest frames of the run
  // What drew each frame named in worst and slowest (layers and scenes), when it was asked.
  std::map<int32_t, std::string> drawnBy;
  std::vector<StageTime> stages;
  double secondsToFirstFrame = 0;  // from the program's start to the first frame drawn
  double cpuSecondsToFirstFrame = 0;
  RawFillRate rawFill;             // measured at the run's size before its first frame
  bool fillCounted = false;        // the driver had occlusion queries: every frame's fill was counted
};

// frameSeconds[i] is the time of frame range.first + i, framePixels[i] its fill (empty when it was
// not counted).
BenchmarkReport MakeBenchmarkReport(const std::vector<TimelineSection>& sections, int32_t firstFrame,
                                    const std::vector<double>& frameSeconds,
                                    const std::vector<uint64_t>& framePixels = {}, const RawFillRate& rawFill = {});
// What the timeline draws at frame: each active layer (index and depth) with the commands that
// draw (not those that only set state for them), the scenes it renders named. "nothing" when no
// layer draws at the frame.
std::string DescribeFrame(const Sequence& timeline, int32_t frame);
std::string BenchmarkTable(const BenchmarkReport& report);
std::string BenchmarkJson(const BenchmarkReport& report);

// Runs loading, draws the range and prints the table (and writes the JSON file when asked).
// Returns the process exit code.
int RunBenchmark(const BenchmarkRequest& request);
