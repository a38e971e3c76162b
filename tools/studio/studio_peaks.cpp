#include "studio_peaks.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>

#include "platform/sound_internal.h"

namespace {
// OpenDecoder fixes the output to this.
constexpr int kRate = 44100, kChannels = 2;
// A soundtrack is minutes long; a file that decodes to hours is not one worth drawing.
constexpr int64_t kMaxSeconds = 30 * 60;
}  // namespace

bool SoundtrackPeaks(const std::string& path, int perSecond, std::vector<uint8_t>& peaks, std::string& why) {
  peaks.clear();
  int64_t length = 0;
  mpg123_handle* decoder = OpenDecoder(path.c_str(), length, why);
  if (decoder == nullptr) return false;
  const int64_t slice = std::max<int64_t>(1, kRate / std::clamp(perSecond, 1, kRate));
  std::vector<float> buffer(16384);
  int64_t frame = 0;
  float loudest = 0;
  while (frame < kMaxSeconds * kRate) {
    size_t done = 0;
    const int result = mpg123_read(decoder, reinterpret_cast<unsigned char*>(buffer.data()),
                                   buffer.size() * sizeof(float), &done);
    const size_t samples = done / sizeof(float);
    for (size_t i = 0; i + 1 < samples; i += kChannels) {
      loudest = std::max({loudest, std::abs(buffer[i]), std::abs(buffer[i + 1])});
      if (++frame % slice == 0) {
        peaks.push_back(static_cast<uint8_t>(std::lround(std::min(loudest, 1.0f) * 255)));
        loudest = 0;
      }
    }
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(decoder);
  if (peaks.empty()) {
    why = path + ": no audio decoded";
    return false;
  }
  return true;
}
