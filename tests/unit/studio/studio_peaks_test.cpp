#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../sound/sound_fixtures.h"
#include "studio_peaks.h"

namespace {

// The loudest strip band of the spectrum column at seconds, and its level.
std::pair<int, int> Loudest(const SoundtrackPicture& picture, double seconds) {
  const size_t column = static_cast<size_t>(seconds * kSpectrumColumnsPerSecond);
  const auto first = picture.spectrum.begin() + static_cast<std::ptrdiff_t>(column * kSpectrumStripBands);
  const auto loudest = std::max_element(first, first + kSpectrumStripBands);
  return {static_cast<int>(loudest - first), *loudest};
}

// A low tone for a second, then a high one: the waveform and the strip follow them in time and
// in pitch, on the level scale the page colours by.
TEST(StudioSoundtrack, WaveformAndSpectrumFollowTheMusic) {
  std::vector<float> music = Tone(44100, {{440, 0.5}});
  const std::vector<float> high = Tone(44100, {{5000, 0.5}});
  music.insert(music.end(), high.begin(), high.end());
  SoundtrackPicture picture;
  std::string why;
  ASSERT_TRUE(AnalyseSoundtrack(Mp3Fixture("studio-two-tones.mp3", music), picture, why)) << why;

  ASSERT_NEAR(static_cast<double>(picture.peaks.size()), 2.0 * kPeaksPerSecond, 2);
  ASSERT_EQ(picture.spectrum.size() % kSpectrumStripBands, 0u);
  ASSERT_NEAR(static_cast<double>(picture.spectrum.size() / kSpectrumStripBands), 2.0 * kSpectrumColumnsPerSecond, 1);
  EXPECT_NEAR(picture.peaks[50], 0.5 * 255, 15);

  const auto [lowBand, lowLevel] = Loudest(picture, 0.5);
  const auto [highBand, highLevel] = Loudest(picture, 1.5);
  EXPECT_LT(lowBand, highBand);
  // Half of full scale is 6 dB down: near the top of the 60 dB the strip shows.
  EXPECT_GT(lowLevel, 200);
  EXPECT_GT(highLevel, 200);
  // The low tone is gone a column after the change.
  const size_t after = static_cast<size_t>(1.5 * kSpectrumColumnsPerSecond) * kSpectrumStripBands;
  EXPECT_LT(picture.spectrum[after + static_cast<size_t>(lowBand)], 100);
}

TEST(StudioSoundtrack, NoAudioOrAStopGivesNoPicture) {
  const std::filesystem::path notMusic = ScratchDir("studio") / "not-music.mp3";
  std::ofstream(notMusic) << "layer \"no music here\"\n";
  SoundtrackPicture picture;
  std::string why;
  EXPECT_FALSE(AnalyseSoundtrack(notMusic.string(), picture, why));
  EXPECT_NE(why.find("not-music.mp3"), std::string::npos) << why;
  EXPECT_TRUE(picture.peaks.empty() && picture.spectrum.empty());

  const std::atomic<bool> stop{true};
  why.clear();
  EXPECT_FALSE(AnalyseSoundtrack(Mp3Fixture("studio-stopped.mp3", Tone(44100, {{440, 0.5}})), picture, why, &stop));
  EXPECT_NE(why.find("stopped"), std::string::npos) << why;
}

}  // namespace
