// The soundtrack stream: length, clock, seeking, the end of the stream and broken files.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "sound_fixtures.h"

namespace {

const std::string& TenSeconds() {
  static const std::string path = Mp3Fixture("ten.mp3", Tone(441000, {{440, 0.3}, {660, 0.2}}));
  return path;
}

const std::string& ShortClip() {
  static const std::string path = Mp3Fixture("short.mp3", Tone(17640, {{330, 0.4}}));  // 400 ms
  return path;
}

// Polls until the stream stops or `limitMs` passes; returns how long it took.
double WaitForEnd(double limitMs) {
  const double start = WallMs();
  while (SoundStreamIsPlaying() && WallMs() - start < limitMs) SleepMs(2);
  return WallMs() - start;
}

}  // namespace

TEST_F(SoundTest, LengthIsSampleExact) {
  const struct {
    int64_t frames;
    int32_t ms;
  } cases[] = {{44100, 1000}, {2 * 44100 + 37 * 441, 2370}, {1000, 22}, {44099, 999}};
  SoundSetOutput(SoundOutput::Virtual);
  ASSERT_TRUE(SoundInit());
  for (const auto& c : cases) {
    const std::string path = Mp3Fixture("length.mp3", Tone(c.frames, {{1000, 0.5}}));
    ASSERT_TRUE(SoundStreamOpen(path.c_str(), false)) << SoundLastError();
    EXPECT_EQ(SoundStreamLengthMs(), c.ms) << c.frames << " frames";
  }
}

class StreamClockTest : public SoundTest, public ::testing::WithParamInterface<SoundOutput> {};

// The position follows the wall clock (the dummy driver runs about 0.2 % slow) and never goes back.
TEST_P(StreamClockTest, AdvancesAtRealSpeedWithoutGoingBack) {
  Start(GetParam(), TenSeconds(), false);
  EXPECT_EQ(SoundStreamTimeMs(), 0);
  const double played = WallMs();
  ASSERT_TRUE(SoundStreamPlay());
  EXPECT_TRUE(SoundStreamIsPlaying());
  SleepMs(300);
  const double wall0 = WallMs();
  const int32_t pos0 = SoundStreamTimeMs();
  EXPECT_NEAR(pos0, wall0 - played, kStarvedMs);
  int32_t last = pos0, backSteps = 0;
  while (WallMs() - wall0 < 2000) {
    const int32_t pos = SoundStreamTimeMs();
    backSteps += pos < last;
    last = pos;
    std::this_thread::yield();
  }
  const double wallMs = WallMs() - wall0;
  const int32_t advanced = SoundStreamTimeMs() - pos0;
  EXPECT_EQ(backSteps, 0);
  const double drift = wallMs * 0.02 + 2 * kBufferMs;
  EXPECT_LE(advanced, wallMs + drift);
  EXPECT_GE(advanced, wallMs - drift - kLateMs);
}

INSTANTIATE_TEST_SUITE_P(Outputs, StreamClockTest,
                         ::testing::Values(SoundOutput::Default, SoundOutput::None));

// A seek jumps the position at once, forwards or back, and the clock runs on from the target.
TEST_F(SoundTest, SeekLandsWithinOneBuffer) {
  Start(SoundOutput::Default, TenSeconds(), false);
  ASSERT_TRUE(SoundStreamPlay());
  SleepMs(100);
  for (int32_t target : {6000, 2000, 0, 4000, 7000, 1000, 9500}) {
    const double wall0 = WallMs();
    SoundStreamSetTimeMs(target);
    const int32_t first = SoundStreamTimeMs();
    EXPECT_GE(first, target);
    EXPECT_LE(first, target + 5);
    SleepMs(400);
    const double elapsed = WallMs() - wall0;
    const int32_t pos = SoundStreamTimeMs();
    EXPECT_GE(pos, target + elapsed - kBufferMs - kLateMs) << target;
    // What is audible can never be ahead of the time since the seek: the buffer just handed to
    // the device has not been heard yet.
    EXPECT_LE(pos, target + elapsed + 3) << target;
  }
}

// Held, the stream is silent and its position stands exactly where it was or where a seek put
// it; let go, it plays on from there.
TEST_P(StreamClockTest, AHeldStreamIsSilentAndStandsStill) {
  Start(GetParam(), TenSeconds(), true);
  SoundSetSpectrumActive(true);
  ASSERT_TRUE(SoundStreamPlay());
  SleepMs(300);
  const auto loudest = [] { return *std::max_element(SoundSpectrum(), SoundSpectrum() + kSpectrumBands); };
  ASSERT_GT(loudest(), 0.01f);
  SoundStreamHold(true);
  const int32_t held = SoundStreamTimeMs();
  SleepMs(300);
  EXPECT_EQ(SoundStreamTimeMs(), held);
  EXPECT_EQ(loudest(), 0.0f);
  EXPECT_TRUE(SoundStreamIsPlaying());
  SoundStreamSetTimeMs(4000);
  SleepMs(200);
  EXPECT_EQ(SoundStreamTimeMs(), 4000);
  EXPECT_EQ(loudest(), 0.0f);
  const double wall0 = WallMs();
  SoundStreamHold(false);
  SleepMs(300);
  const double elapsed = WallMs() - wall0;
  const int32_t pos = SoundStreamTimeMs();
  EXPECT_GE(pos, 4000 + elapsed - kBufferMs - kLateMs);
  EXPECT_LE(pos, 4000 + elapsed + 3);
  EXPECT_GT(loudest(), 0.01f);
}

TEST_F(SoundTest, StreamWithoutLoopStopsAtItsEnd) {
  Start(SoundOutput::Default, ShortClip(), false);
  ASSERT_EQ(SoundStreamLengthMs(), 400);
  ASSERT_TRUE(SoundStreamPlay());
  const double took = WaitForEnd(3000);
  EXPECT_FALSE(SoundStreamIsPlaying());
  EXPECT_GT(took, 300);
  EXPECT_LT(took, 400 + 2 * kBufferMs + kLateMs);
  EXPECT_EQ(SoundStreamTimeMs(), 400);
  // Playing an ended stream starts it again from the top.
  ASSERT_TRUE(SoundStreamPlay());
  EXPECT_TRUE(SoundStreamIsPlaying());
  EXPECT_LT(SoundStreamTimeMs(), 50);
}

TEST_F(SoundTest, LoopingStreamWrapsAround) {
  Start(SoundOutput::Default, ShortClip(), true);
  ASSERT_TRUE(SoundStreamPlay());
  const double played = WallMs();
  for (int i = 0; i < 8; ++i) {
    SleepMs(130);
    const int32_t pos = SoundStreamTimeMs();
    EXPECT_TRUE(SoundStreamIsPlaying());
    EXPECT_GE(pos, 0);
    EXPECT_LT(pos, 400);
    // Where the wall clock says it should be, modulo the 400 ms lap (away from the wrap point).
    const double expected = std::fmod(WallMs() - played, 400.0);
    if (expected > 125 && expected < 275) {
      EXPECT_NEAR(pos, expected, kStarvedMs) << i;
    }
  }
}

TEST_F(SoundTest, SeekPastTheEndEndsTheStream) {
  Start(SoundOutput::Default, TenSeconds(), false);
  ASSERT_TRUE(SoundStreamPlay());
  SoundStreamSetTimeMs(60000);
  WaitForEnd(1000);
  EXPECT_FALSE(SoundStreamIsPlaying());
  EXPECT_EQ(SoundStreamTimeMs(), 10000);
}

TEST_F(SoundTest, BrokenFilesFailWithAReason) {
  const std::filesystem::path dir = ScratchDir("sound-broken");
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string cases[] = {
      (dir / "missing.mp3").string(),
      write("empty.mp3", ""),
      write("text.mp3", "this is not an mp3 file, only words\n"),
      write("zeros.mp3", std::string(20000, '\0')),
  };
  SoundSetOutput(SoundOutput::Default);
  ASSERT_TRUE(SoundInit());
  for (const std::string& path : cases) {
    EXPECT_FALSE(SoundStreamOpen(path.c_str(), false)) << path;
    EXPECT_NE(std::string(SoundLastError()).find(path), std::string::npos) << SoundLastError();
    EXPECT_GT(std::string(SoundLastError()).size(), path.size() + 2) << SoundLastError();
    EXPECT_EQ(SoundStreamLengthMs(), 0);
    EXPECT_FALSE(SoundStreamPlay());
    EXPECT_FALSE(SoundStreamIsPlaying());
  }
}

// A file cut short plays what it holds and then stops; nothing waits for the missing rest.
TEST_F(SoundTest, TruncatedFilePlaysToWhereItStops) {
  const std::vector<uint8_t> whole = EncodeMp3(Tone(44100, {{500, 0.5}}), 160);
  const std::filesystem::path path = ScratchDir("sound-cut") / "cut.mp3";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 2));
  Start(SoundOutput::Default, path.string(), false);
  EXPECT_GT(SoundStreamLengthMs(), 300);
  EXPECT_LT(SoundStreamLengthMs(), 700);
  ASSERT_TRUE(SoundStreamPlay());
  WaitForEnd(2000);
  EXPECT_FALSE(SoundStreamIsPlaying());
}

TEST_F(SoundTest, OutputFailureReportsTheDriversReason) {
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  SoundSetOutput(SoundOutput::Default);
  const bool opened = SoundInit();
  const std::string reason = SoundLastError();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(reason.empty());
  // The layer is usable again afterwards.
  EXPECT_TRUE(SoundInit()) << SoundLastError();
}

// The named drivers need a sound server or card: either they open, or they say why not.
TEST_F(SoundTest, NamedDriversOpenOrSayWhyNot) {
  for (SoundOutput output : {SoundOutput::PulseAudio, SoundOutput::Alsa}) {
    SoundSetOutput(output);
    if (!SoundInit()) {
      EXPECT_STRNE(SoundLastError(), "") << int(output);
    }
    SoundClose();
  }
}

// An output number the launcher does not know means the default device, which plays in real time.
TEST_F(SoundTest, UnknownOutputMeansTheDefaultDevice) {
  Start(SoundOutput(7), ShortClip(), false);
  ASSERT_TRUE(SoundStreamPlay());
  SleepMs(300);
  EXPECT_GT(SoundStreamTimeMs(), 0);
}

TEST_F(SoundTest, PlayNeedsAnOpenOutput) {
  ASSERT_TRUE(SoundStreamOpen(ShortClip().c_str(), false)) << SoundLastError();
  EXPECT_FALSE(SoundStreamPlay());
  EXPECT_FALSE(std::string(SoundLastError()).empty());
}
