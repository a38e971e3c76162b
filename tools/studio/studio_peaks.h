// The soundtrack as the page draws it, from one decoding pass with the engine's own decoder
// set-up and spectrum analyser: the waveform (the loudest sample of each slice of time) and the
// spectrum strip under it (each slice's spectrum in a few bands, low notes first).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Bounds: a soundtrack of at most kMaxSoundtrackSeconds is drawn (a longer one up to there), so
// the spectrum holds at most kMaxSoundtrackSeconds x kSpectrumColumnsPerSecond x kSpectrumStripBands
// values (about 1 MB).
constexpr int kMaxSoundtrackSeconds = 30 * 60;
constexpr int kPeaksPerSecond = 100;
constexpr int kSpectrumColumnsPerSecond = 20;
constexpr int kSpectrumStripBands = 32;

struct SoundtrackPicture {
  std::vector<uint8_t> peaks;  // kPeaksPerSecond a second, 0..255 of full scale
  // kSpectrumStripBands values a column, kSpectrumColumnsPerSecond columns a second; each the
  // loudest of its band's analyser bands, 0 for -60 dB of full scale or less up to 255 for 0 dB.
  std::vector<uint8_t> spectrum;
};

// Decodes the MP3 at path. False with why when the file holds no audio, or when stop was set.
bool AnalyseSoundtrack(const std::string& path, SoundtrackPicture& picture, std::string& why,
                       const std::atomic<bool>* stop = nullptr);
