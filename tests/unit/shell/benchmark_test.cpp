#include "shell/benchmark.h"

#include <gtest/gtest.h>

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
