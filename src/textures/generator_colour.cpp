// Per-pixel colour operations and the histogram-based level corrections.
#include <algorithm>
#include <array>
#include <cmath>

#include "data/convert.h"
#include "textures/generator_internal.h"

namespace generator {

namespace {

void HsvAdjust(int s, int d, const float* p, bool scale) {
  const uint8_t* src = generatorState.canvas.layers[s].data();
  uint8_t* dst = generatorState.canvas.layers[d].data();
  for (size_t i = 0, n = PixelCount(); i < n; ++i, src += 3, dst += 3) {
    Hsv hsv = RgbToHsv(src[0], src[1], src[2]);
    if (scale)
      hsv.h *= p[2], hsv.s *= p[3], hsv.v *= p[4];
    else
      hsv.h += p[2], hsv.s += p[3], hsv.v += p[4];
    hsv.s = std::fmin(std::fmax(hsv.s, 0.0f), 1.0f);
    hsv.v = std::fmin(std::fmax(hsv.v, 0.0f), 255.0f);
    float r, g, b;
    HsvToRgb(hsv, r, g, b);
    dst[0] = Clamp255(r), dst[1] = Clamp255(g), dst[2] = Clamp255(b);
  }
}

// Builds a per-channel lookup table from the histogram of layer s and applies it into d.
// Stretching starts the accumulator at the lowest present value and spreads up to the highest;
// equalizing spreads over the whole range.
void LevelsByHistogram(int s, int d, bool stretch) {
  const size_t count = PixelCount();
  const uint8_t* src = generatorState.canvas.layers[s].data();
  std::array<std::array<uint8_t, 256>, 3> table;
  for (int c = 0; c < 3; ++c) {
    std::array<uint32_t, 256> hist{};
    for (size_t i = 0; i < count; ++i) ++hist[src[i * 3 + c]];
    int lo = 255, hi = 0;
    for (int v = 0; v < 256; ++v)
      if (hist[v] != 0) lo = std::min(lo, v), hi = std::max(hi, v);
    const double spread = stretch ? hi - lo : 255;
    double acc = stretch ? lo : 0;
    for (int v = 0; v < 256; ++v) {
      acc += hist[v] * spread / static_cast<double>(count);
      table[c][v] = ClampInt(RoundHalfEven(acc));
    }
  }
  uint8_t* dst = generatorState.canvas.layers[d].data();
  for (size_t i = 0; i < count * 3; ++i) dst[i] = table[i % 3][src[i]];
}

uint8_t RotateByte(uint8_t v, int32_t n) {
  // Rotation repeats every eight bits; keeping n there keeps the shifts defined.
  n = ((n % 8) + 8) % 8;
  return LowByte((v >> (8 - n)) | (v << n));
}

}  // namespace

void ColourOp(int32_t op, int s, int d, const float* p) {
  if (op == kOpHsvScale || op == kOpHsvShift) return HsvAdjust(s, d, p, op == kOpHsvScale);
  if (op == kOpEqualize || op == kOpStretchLevels) return LevelsByHistogram(s, d, op == kOpStretchLevels);
  const uint8_t* src = generatorState.canvas.layers[s].data();
  uint8_t* dst = generatorState.canvas.layers[d].data();
  const int32_t offset[3] = {TruncToInt(p[2]), TruncToInt(p[3]), TruncToInt(p[4])};
  const int32_t bits = TruncToInt(p[2]);
  for (size_t i = 0, n = PixelCount() * 3; i < n; ++i) {
    const uint8_t v = src[i];
    const int c = static_cast<int>(i % 3);
    switch (op) {
      case kOpScaleChannels:  // a byte times a float parameter, in single precision
        dst[i] = Clamp255(static_cast<float>(v) * p[2 + c]);
        break;
      case kOpOffsetChannels:
        dst[i] = ClampInt(static_cast<int64_t>(v) + offset[c]);
        break;
      case kOpSineMap:  // the constant pi is a double, which makes this product a double one
        dst[i] = LowByte(TruncToInt(127.5 * (1.0 + std::sin(v * kPi * p[2 + c]))));
        break;
      case kOpNegate:
        dst[i] = static_cast<uint8_t>(255 - v);
        break;
      default:  // kOpRotateBits
        dst[i] = RotateByte(v, bits);
        break;
    }
  }
}

}  // namespace generator
