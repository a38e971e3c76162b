// The loading tune. The virtual output has no device, so the test drives the mixer itself and
// measures what the tune adds to the mix.
#include <fstream>

#include "mod_writer.h"
#include "platform/sound_internal.h"
#include "sound_fixtures.h"

namespace {

// A two-row song (the second row breaks back to the start) holding one looped square-wave note,
// so it sounds continuously however long it is rendered.
std::string TinyModule() {
  Module module;
  module.title = "tiny";
  ModSample square{"square", std::vector<int8_t>(64), 0, 64, 0, 64};
  for (size_t i = 0; i < square.data.size(); ++i) square.data[i] = i < 32 ? 100 : -100;
  module.samples.push_back(square);
  module.patterns.resize(1);
  module.patterns[0].At(0, 0) = {ModPeriod(24), 1, 0, 0};
  module.patterns[0].At(1, 0) = {0, 0, 0xD, 0};
  module.order = {0};
  const std::filesystem::path path = ScratchDir("sound-tune") / "tiny.mod";
  std::string error;
  EXPECT_TRUE(WriteMod(path, module, error)) << error;
  return path.string();
}

double MixRms(int frames) {
  std::vector<float> out(size_t(frames) * 2, 0.0f);
  MixSound(out.data(), frames);
  double sum = 0;
  for (float v : out) sum += double(v) * v;
  return std::sqrt(sum / double(out.size()));
}

}  // namespace

TEST_F(SoundTest, TuneMixesAtItsMasterVolumeAndLoops) {
  SoundSetOutput(SoundOutput::Virtual);
  ASSERT_TRUE(SoundInit());
  ASSERT_TRUE(SoundTuneLoad(TinyModule().c_str())) << SoundLastError();
  EXPECT_EQ(MixRms(4096), 0.0) << "loaded but not yet playing";
  SoundTunePlay();
  MixRms(4096);  // past the note's attack
  const double full = MixRms(4096);
  EXPECT_GT(full, 0.02);
  SoundTuneSetMasterVolume(128);
  MixRms(1024);
  EXPECT_NEAR(MixRms(4096) / full, 128.0 / 255, 0.03);
  SoundTuneSetMasterVolume(300);
  MixRms(1024);
  EXPECT_NEAR(MixRms(4096) / full, 1.0, 0.03);
  // The song is a quarter of a second long; two seconds on it still plays.
  for (int i = 0; i < 20; ++i) MixRms(4410);
  EXPECT_NEAR(MixRms(4096) / full, 1.0, 0.05);
  SoundTuneStopAll();
  EXPECT_EQ(MixRms(4096), 0.0);
  SoundTunePlay();
  EXPECT_GT(MixRms(4096), 0.0);
  SoundTuneFree();
  EXPECT_EQ(MixRms(4096), 0.0);
  SoundTunePlay();  // nothing loaded: nothing happens
  EXPECT_EQ(MixRms(4096), 0.0);
}

TEST_F(SoundTest, TuneThatCannotBeLoadedIsRefused) {
  const std::filesystem::path dir = ScratchDir("sound-bad-tune");
  std::ofstream(dir / "text.mod") << "not a module";
  std::ofstream(dir / "empty.mod");
  for (const std::filesystem::path& path :
       {dir / "missing.mod", dir / "text.mod", dir / "empty.mod"}) {
    EXPECT_FALSE(SoundTuneLoad(path.c_str())) << path;
    EXPECT_NE(std::string(SoundLastError()).find(path.string()), std::string::npos);
  }
  // A refused load leaves the tune calls harmless.
  SoundTuneSetMasterVolume(255);
  SoundTunePlay();
  SoundTuneStopAll();
  SoundTuneFree();
}

// The tune plays through a real device alongside the stream without disturbing the clock.
TEST_F(SoundTest, TuneAndStreamShareTheDevice) {
  Start(SoundOutput::Default, Mp3Fixture("beside_tune.mp3", Tone(44100, {{700, 0.3}})), false);
  ASSERT_TRUE(SoundTuneLoad(TinyModule().c_str())) << SoundLastError();
  SoundTunePlay();
  SleepMs(100);
  const double played = WallMs();
  ASSERT_TRUE(SoundStreamPlay());
  SleepMs(300);
  const double elapsed = WallMs() - played;
  const int32_t pos = SoundStreamTimeMs();
  EXPECT_LE(pos, elapsed + 3);
  EXPECT_GE(pos, elapsed - kBufferMs - kLateMs);
  SoundTuneStopAll();
  SoundTuneFree();
  EXPECT_TRUE(SoundStreamIsPlaying());
}
