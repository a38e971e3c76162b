// Soundtrack fixtures for the sound tests: tones encoded to mp3 at test time, and a fixture class
// that leaves the sound layer closed after every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "mp3_writer.h"
#include "platform/sound.h"
#include "support/fixtures.h"

struct ToneSpec {
  double frequency;
  double amplitude;
};

// Stereo samples of a sum of sines, the same on both channels.
inline std::vector<float> Tone(int64_t frames, std::initializer_list<ToneSpec> tones) {
  std::vector<float> stereo(size_t(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    double value = 0;
    for (const ToneSpec& tone : tones) {
      value += tone.amplitude * std::sin(2 * M_PI * tone.frequency * double(i) / 44100.0);
    }
    stereo[2 * i] = stereo[2 * i + 1] = float(value);
  }
  return stereo;
}

// Writes an mp3 of `stereo` into the test scratch folder and returns its path.
inline std::string Mp3Fixture(const std::string& name, const std::vector<float>& stereo) {
  static const std::filesystem::path dir = ScratchDir("sound");
  const std::filesystem::path path = dir / name;
  std::string error;
  EXPECT_TRUE(WriteMp3(path, stereo, 160, error)) << error;
  return path.string();
}

// Each device buffer is 1024 frames, about 23 ms; the clock may lag by one buffer.
constexpr double kBufferMs = 1024 * 1000.0 / 44100;
// The dummy driver's thread falls behind when the machine is starved, so bounds that a late audio
// thread could break are loose; bounds that only a wrong clock could break stay tight.
constexpr double kStarvedMs = 120;
// How far a late thread may leave the position behind: only a bound it can break alone (the
// position lagging, an end coming late) takes this; a two-sided bound stays at kStarvedMs. Other
// tests and builds sharing two cores have made the thread 190 ms late.
constexpr double kLateMs = 300;

// Frequency of the centre of spectrum band `band`.
inline double BandFrequency(int band) { return band * 44100.0 / 1024.0; }

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline double WallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SoundTest : public ::testing::Test {
 protected:
  void TearDown() override { SoundClose(); }

  // Opens the output and the stream; a failure ends the test.
  void Start(SoundOutput output, const std::string& path, bool loop) {
    SoundSetOutput(output);
    ASSERT_TRUE(SoundInit()) << SoundLastError();
    ASSERT_TRUE(SoundStreamOpen(path.c_str(), loop)) << SoundLastError();
  }
};
