#include "shell/benchmark.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

TEST(Benchmark, MarksCutTheTimelineIntoSections) {
  const struct {
    std::vector<int16_t> marks;
    std::vector<std::pair<int32_t, int32_t>> sections;
  } cases[] = {
      {{}, {{0, 600}}},
      {{100, 300}, {{0, 99}, {100, 299}, {300, 600}}},
      // Out of order, repeated, on the start, past the end or negative: every frame in one section.
      {{300, 100, 100, 0, 700, -5}, {{0, 99}, {100, 299}, {300, 600}}},
      {{600}, {{0, 599}, {600, 600}}},
  };
  for (const auto& c : cases) {
    const auto sections = TimelineSections(c.marks, 0, 600);
    ASSERT_EQ(sections.size(), c.sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
      EXPECT_EQ(sections[i].first, c.sections[i].first);
      EXPECT_EQ(sections[i].last, c.sections[i].second);
    }
  }
  EXPECT_EQ(SectionName({922, 1843}), "15.37-30.73 s");
}

TEST(Benchmark, FiguresOfFrameTimes) {
  std::vector<double> times(200, 0.01);
  times[17] = 0.5;
  times[150] = 0.3;
  const FrameFigures figures = SummariseFrameTimes(times);
  EXPECT_EQ(figures.frames, 200);
  EXPECT_NEAR(figures.seconds, 198 * 0.01 + 0.8, 1e-9);
  EXPECT_NEAR(figures.meanFps, 200 / (198 * 0.01 + 0.8), 1e-9);
  EXPECT_NEAR(figures.slowestPercentMs, 400, 1e-9);  // the two slowest of 200
  EXPECT_NEAR(SummariseFrameTimes({0.02, 0.04}).slowestPercentMs, 40, 1e-9);  // never fewer than one
  EXPECT_EQ(SummariseFrameTimes({}).frames, 0);
  EXPECT_EQ(SummariseFrameTimes({}).meanFps, 0);
}

TEST(Benchmark, SectionsCountOnlyTheFramesOfTheRange) {
  const std::vector<TimelineSection> sections = {{0, 99}, {100, 199}, {200, 300}};
  const BenchmarkReport report = MakeBenchmarkReport(sections, 90, std::vector<double>(20, 0.02));
  ASSERT_EQ(report.sections.size(), 3u);
  EXPECT_EQ(report.sections[0].frames, 10);
  EXPECT_EQ(report.sections[1].frames, 10);
  EXPECT_EQ(report.sections[2].frames, 0);
  EXPECT_EQ(report.lastFrame, 109);
  EXPECT_NE(BenchmarkTable(report).find("3.33-5.02 s"), std::string::npos);
}

TEST(Benchmark, WorstMedianAndSlowestFramesAreNamedByFrameNumber) {
  const struct {
    std::vector<double> seconds;
    int32_t first;
    double median;
    int32_t worstFrame;
  } cases[] = {
      {{0.010, 0.030, 0.020}, 100, 20, 101},
      {{0.010, 0.040, 0.020, 0.030}, 0, 25, 1},  // an even count: the mean of the middle two
      {{0.050, 0.050, 0.010}, 7, 50, 7},         // equal times: the first
      {{0.002}, 6596, 2, 6596},
  };
  for (const auto& c : cases) {
    const FrameFigures figures = SummariseFrameTimes(c.seconds, c.first);
    EXPECT_NEAR(figures.medianMs, c.median, 1e-9);
    EXPECT_EQ(figures.worst.frame, c.worstFrame);
    EXPECT_NEAR(figures.worst.ms, *std::max_element(c.seconds.begin(), c.seconds.end()) * 1000, 1e-9);
  }
  std::vector<double> times(30, 0.01);
  times[3] = 0.2;
  times[20] = 0.3;
  times[25] = 0.2;
  const auto slowest = SlowestFrames(times, 1000, 10);
  ASSERT_EQ(slowest.size(), 10u);
  EXPECT_EQ(slowest[0].frame, 1020);
  EXPECT_EQ(slowest[1].frame, 1003);  // equal to the next: frame order
  EXPECT_EQ(slowest[2].frame, 1025);
  EXPECT_EQ(slowest[3].frame, 1000);
  EXPECT_EQ(SlowestFrames({0.1, 0.2}, 0, 10).size(), 2u);

  // Each section's worst frame is a frame of that section, in the run's numbering.
  const BenchmarkReport report = MakeBenchmarkReport({{0, 99}, {100, 199}}, 90, times);
  EXPECT_EQ(report.sections[0].worst.frame, 93);
  EXPECT_EQ(report.sections[1].worst.frame, 110);
  EXPECT_EQ(report.slowest.front().frame, 110);
}

TEST(Benchmark, FramesAreDescribedByTheirLayersAndScenes) {
  Sequence timeline;
  timeline.endFrame = 1000;
  auto effect = [](const char* command, const char* sub, const char* scene) {
    SequenceEffect e;
    e.command = command;
    e.subCommand = sub;
    if (scene != nullptr) {
      EffectParam name;
      name.name = "NAME";
      name.text = scene;
      e.params.push_back(name);
    }
    return e;
  };
  auto layer = [](int32_t start, int32_t length, int32_t depth, std::vector<SequenceEffect> effects) {
    SequenceLayer l;
    l.startFrame = start;
    l.length = length;
    l.depth = depth;
    l.enabled = true;
    l.effects = std::move(effects);
    return l;
  };
  timeline.layers = {
      layer(0, 100, 5, {effect("SCENE3D", "CAM", "TEMPLE"), effect("SCENE3D", "RENDER", "TEMPLE\"1"),
                        effect("GL", "FULLSCREENPOLY", nullptr)}),
      layer(50, 100, 2, {effect("SPRITE", "RENDER", nullptr), effect("GL", "STATE", nullptr),
                         effect("SPRITE", "RENDER", nullptr)}),
      layer(0, 1000, 9, {effect("GL", "CLEARCOLOR", nullptr), effect("GL", "VIEWPORT", nullptr)})};
  // What only sets state (the camera, GL states) is left out, and so is a layer of nothing else.
  EXPECT_EQ(DescribeFrame(timeline, 10), "layer 0 (depth 5): SCENE3D RENDER TEMPLE\"1, GL FULLSCREENPOLY");
  // Depth order, as the player draws them; a command used twice is named once.
  EXPECT_EQ(DescribeFrame(timeline, 60),
            "layer 1 (depth 2): SPRITE RENDER; layer 0 (depth 5): SCENE3D RENDER TEMPLE\"1, GL FULLSCREENPOLY");
  EXPECT_EQ(DescribeFrame(timeline, 500), "nothing");

  BenchmarkReport report = MakeBenchmarkReport({{0, 1000}}, 10, {0.01, 0.02});
  report.drawnBy[11] = DescribeFrame(timeline, 11);
  const std::string json = BenchmarkJson(report);
  // The production's names are escaped, so the file stays JSON whatever they hold.
  EXPECT_NE(json.find("\"worst\": {\"frame\": 11, \"music_seconds\": 0.183, \"ms\": 20.000, \"drawn_by\": "
                      "\"layer 0 (depth 5): SCENE3D RENDER TEMPLE\\\"1, GL FULLSCREENPOLY\"}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"median_ms\": 15.000"), std::string::npos) << json;
  EXPECT_NE(json.find("\"slowest\": [\n    {\"frame\": 11,"), std::string::npos) << json;
  const std::string table = BenchmarkTable(report);
  EXPECT_NE(table.find("frame     11 at    0.183 s     20.00 ms  layer 0 (depth 5)"), std::string::npos) << table;
}

TEST(Benchmark, FillIsComparedWithTheRawRateOnlyWhenBothWereMeasured) {
  const struct {
    std::vector<double> seconds;
    std::vector<uint64_t> pixels;
    double rate;
    bool counted;
    double pixelsPerFrame, fillMs, ratio;
  } cases[] = {
      // 15 ms a frame; 2 Mpixels a frame take 2 ms at a Gpixel a second.
      {{0.010, 0.020}, {1'000'000, 3'000'000}, 1e9, true, 2e6, 2, 7.5},
      // More pixels than 32 bits hold, summed over the run.
      {{0.1, 0.1, 0.1}, {3'000'000'000u, 3'000'000'000u, 3'000'000'000u}, 1e10, true, 3e9, 300, 1.0 / 3},
      // Nothing filled: counted, but no ratio to give.
      {{0.010}, {0}, 1e9, true, 0, 0, 0},
      // Not counted (no queries), counted for other frames, no rate, no frames.
      {{0.010, 0.020}, {}, 1e9, false, 0, 0, 0},
      {{0.010, 0.020}, {5}, 1e9, false, 0, 0, 0},
      {{0.010}, {1000}, 0, false, 0, 0, 0},
      {{}, {}, 1e9, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const FillFigures fill = SummariseFill(c.seconds, c.pixels, c.rate);
    EXPECT_EQ(fill.counted, c.counted) << c.seconds.size() << " frames, " << c.pixels.size() << " counts";
    EXPECT_NEAR(fill.pixelsPerFrame, c.pixelsPerFrame, 1e-6);
    EXPECT_NEAR(fill.fillMsPerFrame, c.fillMs, 1e-9);
    EXPECT_NEAR(fill.ratio, c.ratio, 1e-9);
  }
}

TEST(Benchmark, FillOfEachSectionInTheTableAndTheJson) {
  RawFillRate raw;
  raw.pixelsPerSecond = 2e8;
  raw.pixels = 84 * 64 * 48;
  raw.batches = 7;
  raw.quadsPerBatch = 12;
  const std::vector<double> seconds = {0.010, 0.010, 0.030, 0.030};
  const std::vector<uint64_t> pixels = {1'000'000, 1'000'000, 2'000'000, 4'000'000};
  const struct {
    std::vector<uint64_t> pixels;
    bool counted;
  } runs[] = {{pixels, true}, {{}, false}};
  for (const auto& run : runs) {
    BenchmarkReport report = MakeBenchmarkReport({{0, 1}, {2, 3}, {4, 9}}, 0, seconds, run.pixels, raw);
    report.width = 64;
    report.height = 48;
    // The file is JSON whatever was measured: no NaN, no infinity, null where nothing was counted.
    const nlohmann::json json = nlohmann::json::parse(BenchmarkJson(report));
    EXPECT_EQ(json["fill_counted"].get<bool>(), run.counted);
    EXPECT_DOUBLE_EQ(json["raw_fill"]["pixels_per_second"].get<double>(), 2e8);
    EXPECT_EQ(json["raw_fill"]["pixels"].get<int64_t>(), 84 * 64 * 48);
    const auto& sections = json["sections"];
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_TRUE(sections[2]["pixels_per_frame"].is_null());  // no frame in the range
    EXPECT_TRUE(sections[2]["time_to_fill_ratio"].is_null());
    const std::string table = BenchmarkTable(report);
    if (!run.counted) {
      for (const char* key : {"ms_per_frame", "pixels_per_frame", "fill_ms_per_frame", "time_to_fill_ratio"})
        EXPECT_TRUE(sections[0][key].is_null()) << key;
      EXPECT_NE(table.find("were not counted: the driver has no occlusion queries"), std::string::npos) << table;
      continue;
    }
    EXPECT_DOUBLE_EQ(sections[0]["ms_per_frame"].get<double>(), 10);
    EXPECT_DOUBLE_EQ(sections[0]["pixels_per_frame"].get<double>(), 1e6);
    EXPECT_DOUBLE_EQ(sections[0]["fill_ms_per_frame"].get<double>(), 5);
    EXPECT_DOUBLE_EQ(sections[0]["time_to_fill_ratio"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(sections[1]["time_to_fill_ratio"].get<double>(), 2);  // 30 ms against 15 ms
    EXPECT_DOUBLE_EQ(json["total"]["pixels_per_frame"].get<double>(), 2e6);
    EXPECT_NE(table.find("fill: the driver fills 200.0 Mpixels a second at 64x48"), std::string::npos) << table;
    // 1e6 pixels of a 64x48 window are 325.52 screens.
    EXPECT_NE(table.find("  0.00-0.03 s                 10.00        1000000   325.52       5.00       2.00"),
              std::string::npos)
        << table;
  }
}
