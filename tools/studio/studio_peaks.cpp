#include "studio_peaks.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/sound_internal.h"

namespace {

// OpenDecoder fixes the output to the engine's own rate and channels.
constexpr int kPeakSlice = kSoundRate / kPeaksPerSecond;
constexpr int kSpectrumSlice = kSoundRate / kSpectrumColumnsPerSecond;
constexpr double kFloorDb = -60;

// The first analyser band of each strip band, and the end of the last: spaced evenly in pitch
// from the band above the constant part, each strip band at least one analyser band wide.
std::array<int, kSpectrumStripBands + 1> StripBandEdges() {
  std::array<int, kSpectrumStripBands + 1> edges{};
  edges[0] = 1;
  for (int b = 1; b <= kSpectrumStripBands; ++b) {
    const double edge = std::pow(double(kSpectrumBands), double(b) / kSpectrumStripBands);
    edges[b] = std::clamp(static_cast<int>(edge), edges[b - 1] + 1, kSpectrumBands);
  }
  edges[kSpectrumStripBands] = kSpectrumBands;
  return edges;
}

uint8_t Level(float magnitude) {
  const double db = 20 * std::log10(std::max(double(magnitude), 1e-9));
  return static_cast<uint8_t>(std::lround(std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0) * 255));
}

// The analyser, made and freed with the engine's own calls.
struct Analyser {
  SpectrumAnalyser spectrum;
  Analyser() { SpectrumCreate(spectrum); }
  ~Analyser() { SpectrumDestroy(spectrum); }
};

}  // namespace

bool AnalyseSoundtrack(const std::string& path, SoundtrackPicture& picture, std::string& why,
                       const std::atomic<bool>* stop) {
  picture = {};
  int64_t length = 0;
  mpg123_handle* decoder = OpenDecoder(path.c_str(), length, why);
  if (decoder == nullptr) return false;
  const std::array<int, kSpectrumStripBands + 1> edges = StripBandEdges();
  Analyser analyser;
  std::vector<float> buffer(16384);
  int64_t frame = 0;
  float loudest = 0;
  bool stopped = false;
  while (frame < int64_t{kMaxSoundtrackSeconds} * kSoundRate) {
    if (stop != nullptr && stop->load()) {
      stopped = true;
      break;
    }
    size_t done = 0;
    const int result = mpg123_read(decoder, reinterpret_cast<unsigned char*>(buffer.data()),
                                   buffer.size() * sizeof(float), &done);
    const size_t samples = done / sizeof(float);
    for (size_t i = 0; i + 1 < samples; i += kSoundChannels) {
      loudest = std::max({loudest, std::abs(buffer[i]), std::abs(buffer[i + 1])});
      // The analyser hears what the engine's does: the mono mix of the two channels.
      const float mono = (buffer[i] + buffer[i + 1]) * 0.5f;
      SpectrumPushHistory(analyser.spectrum, &mono, 1);
      ++frame;
      if (frame % kPeakSlice == 0) {
        picture.peaks.push_back(static_cast<uint8_t>(std::lround(std::min(loudest, 1.0f) * 255)));
        loudest = 0;
      }
      if (frame % kSpectrumSlice == 0) {
        SpectrumAnalyseHistory(analyser.spectrum);
        const float* bands = SpectrumNewest(analyser.spectrum);
        for (int b = 0; b < kSpectrumStripBands; ++b)
          picture.spectrum.push_back(Level(*std::max_element(bands + edges[b], bands + edges[b + 1])));
      }
    }
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(decoder);
  if (stopped) {
    why = path + ": decoding stopped";
    return false;
  }
  if (picture.peaks.empty()) {
    why = path + ": no audio decoded";
    return false;
  }
  return true;
}
