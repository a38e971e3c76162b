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
      // A start from 0: loading ends once the music is past 0 ms, which may still be frame 0.
      {0, 0, 100, true, ClockVerdict::Wait},
      {0, 0, 100, false, ClockVerdict::MusicStopped},
      {1, 0, 100, true, ClockVerdict::Draw},
      // After a drawn frame, a position back below frame 1 is a stream that was reset or stopped.
      {0, 1, 100, true, ClockVerdict::LostSync},
      {0, 57, 100, true, ClockVerdict::LostSync},
      {0, 57, 100, false, ClockVerdict::LostSync},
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

namespace {

// A soundtrack on a simulated wall clock (microseconds): reading the position costs a little time,
// a sleep lasts what was asked plus the scheduler's lateness.
struct SimulatedStream {
  int64_t wallUs = 0;
  int64_t sleptUs = 0;
  std::function<int32_t(int64_t wallUs)> position;
  MusicClock Clock() {
    return {[this] {
              wallUs += 2;
              return position(wallUs);
            },
            [] { return true; },
            [this](int32_t ms) {
              const int64_t us = ms > 0 ? int64_t{ms} * 1000 + 90 : 1;
              wallUs += us;
              sleptUs += us;
            }};
  }
};

// The wait as it was: read the position again and again until the next frame is due.
FrameReading SpinForFrame(int32_t current, int32_t endFrame, const MusicClock& clock) {
  FrameReading reading;
  reading.current = current;
  do {
    reading.previous = reading.current;
    reading.ms = clock.positionMs();
    reading.current = FrameFromMs(reading.ms);
    reading.verdict = JudgeFrame(reading.current, reading.previous, endFrame, clock.playing());
  } while (reading.verdict == ClockVerdict::Wait);
  return reading;
}

}  // namespace

// Every wait starts from the same moment for both: after a frame drawn in 0.5 to 30 ms.
TEST(FrameClock, SleepingWaitGivesTheFramesAndPositionsOfTheSpinningWait) {
  const struct {
    const char* name;
    std::function<int32_t(int64_t)> position;
  } streams[] = {
      {"millisecond clock", [](int64_t us) { return static_cast<int32_t>(20 + us / 1000); }},
      // SDL's dummy driver runs about 0.2 % slow.
      {"slow clock", [](int64_t us) { return static_cast<int32_t>(20 + us * 998 / 1000000); }},
      // Positions that move in whole mixing blocks of 512 samples.
      {"block clock", [](int64_t us) { return static_cast<int32_t>(20 + (us / 11610) * 11610 / 1000); }},
  };
  for (const auto& s : streams) {
    SimulatedStream spinning{0, 0, s.position}, sleeping{0, 0, s.position};
    uint32_t random = 12345;
    int32_t current = 1, waits = 0;
    int64_t waitedUs = 0;
    while (true) {
      random = random * 1103515245 + 12345;
      spinning.wallUs += 500 + (random >> 8) % 30000;
      sleeping.wallUs = spinning.wallUs;
      const int64_t start = sleeping.wallUs;
      const FrameReading expected = SpinForFrame(current, 900, spinning.Clock());
      const FrameReading got = AwaitFrame(current, 900, sleeping.Clock());
      ASSERT_EQ(got.verdict, expected.verdict) << s.name << " wait " << waits;
      ASSERT_EQ(got.previous, expected.previous) << s.name << " wait " << waits;
      ASSERT_EQ(got.current, expected.current) << s.name << " wait " << waits;
      ASSERT_EQ(got.ms, expected.ms) << s.name << " wait " << waits;
      waitedUs += sleeping.wallUs - start;
      if (got.verdict != ClockVerdict::Draw) break;
      current = got.current;
      ++waits;
    }
    EXPECT_GT(waits, 500) << s.name;
    EXPECT_GT(current, 880) << s.name;  // the run ended after the timeline, not on a lost sync
    EXPECT_GT(sleeping.sleptUs, waitedUs * 3 / 4) << s.name;  // waiting is mostly sleeping
  }
}

TEST(FrameClock, SleepingWaitSleepsAllButTheLastMillisecond) {
  SimulatedStream stream{0, 0, [](int64_t us) { return static_cast<int32_t>(1000 + us / 1000); }};
  // Frame 60 has just been drawn at 1000 ms: frame 61 is due at 1009 ms (it begins at 1008.33).
  const FrameReading reading = AwaitFrame(60, 900, stream.Clock());
  EXPECT_EQ(reading.current, 61);
  EXPECT_EQ(reading.ms, 1009);
  EXPECT_GE(stream.sleptUs, 8000);
  EXPECT_LE(stream.wallUs, 9100);
}

TEST(FrameClock, StartFromZeroWaitsForTheFirstFrameInsteadOfLosingSync) {
  // Loading ended at 3 ms: frame 0, the start frame. Frame 1 begins at 9 ms.
  SimulatedStream stream{0, 0, [](int64_t us) { return static_cast<int32_t>(3 + us / 1000); }};
  const FrameReading reading = AwaitFrame(0, 900, stream.Clock());
  EXPECT_EQ(reading.verdict, ClockVerdict::Draw);
  EXPECT_EQ(reading.previous, 0);
  EXPECT_EQ(reading.current, 1);
  EXPECT_EQ(reading.ms, 9);
}

TEST(FrameClock, NextFrameBeginsAtTheFirstPositionOfAHigherFrame) {
  for (int32_t frame = 0; frame < 5000; ++frame) {
    const int32_t ms = MsOfNextFrame(frame);
    EXPECT_GT(FrameFromMs(ms), frame) << frame;
    EXPECT_LE(FrameFromMs(ms - 1), frame) << frame;
  }
}
