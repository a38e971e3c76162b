#include "shell/frame_clock.h"

#include <gtest/gtest.h>

#include "shell/loading.h"
#include "shell/overlay.h"

TEST(FrameClock, MusicTimeBecomesFramesWithHalvesToEven) {
  const struct {
    int32_t ms;
    int32_t frame;
  } cases[] = {{0, 0}, {8, 0}, {9, 1}, {25, 2}, {75, 4}, {1000, 60}, {10000, 600}, {16, 1}, {41, 2}};
  for (const auto& c : cases) EXPECT_EQ(FrameFromMs(c.ms), c.frame) << c.ms << " ms";
  EXPECT_EQ(MsFromFrame(600), 10000);
  EXPECT_EQ(MsFromFrame(1), 17);
  // The capture's clock depends on the round trip landing on the same frame.
  for (int32_t frame = 0; frame < 100000; frame += 7) EXPECT_EQ(FrameFromMs(MsFromFrame(frame)), frame);
}

TEST(FrameClock, VerdictOfOneReading) {
  const struct {
    int32_t frame, previous, endFrame;
    bool playing;
    ClockVerdict verdict;
  } cases[] = {
      {5, 4, 100, true, ClockVerdict::Draw},
      {100, 99, 100, true, ClockVerdict::Draw},  // the last frame is drawn
      {101, 99, 100, true, ClockVerdict::EndOfTimeline},
      {4, 4, 100, true, ClockVerdict::Wait},
      {3, 4, 100, true, ClockVerdict::Wait},
      {4, 4, 100, false, ClockVerdict::MusicStopped},  // a stopped stream must not hang the wait
      {0, 0, 100, true, ClockVerdict::LostSync},
      {0, 0, 100, false, ClockVerdict::LostSync},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JudgeFrame(c.frame, c.previous, c.endFrame, c.playing), c.verdict)
        << c.frame << " after " << c.previous;
}

TEST(Loading, TuneFadesStageByStage) {
  const int32_t expected[] = {255, 237, 219, 200, 182, 164, 146, 128, 109, 91, 73, 55, 36, 18, 0};
  for (int32_t stage = 0; stage <= 14; ++stage) EXPECT_EQ(LoadingTuneVolume(stage), expected[stage]);
  EXPECT_EQ(LoadingTuneVolume(20), 0);
}

TEST(Loading, StartFrameFromTheCommandLine) {
  const struct {
    bool given;
    double seconds;
    int32_t fileStart, endFrame, expected;
  } cases[] = {
      {true, 10, 0, 6000, 600},  {true, 10, 30, 600, 0},  {true, 200, 30, 6000, 0},
      {true, -1, 30, 6000, 0},   {false, 10, 30, 6000, 30}, {true, 0.125, 0, 6000, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseStartFrame(c.given, c.seconds, c.fileStart, c.endFrame), c.expected) << c.seconds;
}

TEST(Overlay, FrameRateText) {
  EXPECT_EQ(FrameRateText(90, 1500), "60.00");
  EXPECT_EQ(FrameRateText(1, 3), "333.33");
  EXPECT_EQ(FrameRateText(5, 0), "thinking!");
}

TEST(LiveLinkClock, ReportsIn40MsUnitsAndSeeksOnlyWhenTheAnswerDiffers) {
  EXPECT_EQ(LivePosition(1234), 30);
  EXPECT_EQ(LivePosition(39), 0);
  const struct {
    int32_t ms, answer;
    std::optional<int32_t> seek;
  } cases[] = {
      {1234, 30, std::nullopt},  // the position it was given: no seek
      {1234, 100, 4000},
      {1234, 29, 1160},          // back by one unit
      {1234, -5, 0},             // a hostile answer stays inside the soundtrack
      {1234, 2147483647, 110000},
      {0, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LiveSeekMs(c.ms, c.answer, 110000), c.seek) << c.answer;
}
