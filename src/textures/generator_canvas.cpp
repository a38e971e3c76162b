/*
 * Sizes and frees the generator's power-of-two canvas and supplies the low-level pieces the
 * operation files share: the multiplicative random generator, wrapped cosine sampling, two square
 * roots, HSV conversion, and whole-layer copy and fill. BeginCanvas must run before any layer is
 * touched, because every wrapped index uses the masks and layer sizes it sets. EndCanvas frees the
 * layers and zeroes those sizes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "textures/generator_internal.h"

GeneratorState generatorState;

// Rounds down to a power of two after clamping. For example, 300 gives 256, and 0 or a negative
// size gives 1.
int32_t CanvasSide(int32_t size) {
  size = std::clamp(size, 1, kMaxCanvasSize);
  int32_t power = 1;
  while (power * 2 <= size) power *= 2;
  return power;
}

void BeginCanvas(int32_t width, int32_t height) {
  generatorState.canvas.width = CanvasSide(width);
  generatorState.canvas.height = CanvasSide(height);
  // Since each side is a power of two, x & mask is x modulo the side, negatives included: -1 & 255
  // is 255.
  generatorState.canvas.maskX = generatorState.canvas.width - 1;
  generatorState.canvas.maskY = generatorState.canvas.height - 1;
  // Each pixel takes three bytes, red, green and blue.
  const size_t bytes = generator::PixelCount() * 3;
  for (int layer = 0; layer < kCanvasLayers; ++layer) generatorState.canvas.layers[layer].assign(bytes, 0);
  for (auto& section : generatorState.canvas.program.sections) section.count = 0;
}

void EndCanvas() {
  // Swapping with an empty layer releases the memory, which clear would keep.
  for (auto& layer : generatorState.canvas.layers) CanvasLayer().swap(layer);
  generatorState.canvas.width = generatorState.canvas.height = 0;
  generatorState.canvas.maskX = generatorState.canvas.maskY = 0;
}

uint32_t NextRandom() {
  generatorState.randomState *= generator::kRandomMultiplier;
  // Only the top 16 bits are returned, because the low bits of a multiplicative generator repeat
  // after short periods.
  return generatorState.randomState >> 16;
}

Rgb CosineInterpolate(Rgb c00, Rgb c10, Rgb c01, Rgb c11, float fx, float fy) {
  return generator::CosineMix(c00, c10, c01, c11, generator::CosineWeight(fx), generator::CosineWeight(fy));
}

namespace generator {

// Maps 0, 0.5 and 1 to themselves, with a flat slope at both ends.
float CosineWeight(float f) { return static_cast<float>((1.0 - std::cos(f * kPi)) * 0.5); }

Rgb CosineMix(Rgb c00, Rgb c10, Rgb c01, Rgb c11, float wx, float wy) {
  // Extended precision keeps the weighted sum of equal corners exactly at the corner value, so
  // flat areas do not lose one step to the truncation.
  const long double w00 = (1.0L - wx) * (1.0L - wy), w10 = static_cast<long double>(wx) * (1.0L - wy);
  const long double w01 = (1.0L - wx) * wy, w11 = static_cast<long double>(wx) * wy;
  auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const long double value = a * w00 + b * w10 + c * w01 + d * w11;
    return Clamp255(static_cast<double>(value));
  };
  return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b)};
}

}  // namespace generator

Rgb SampleLayer(int layer, float x, float y) {
  const int32_t ix = generator::TruncToInt(x), iy = generator::TruncToInt(y);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // Wrapping before the +1 keeps saturated coordinates from overflowing.
  return generator::SampleCorners(layer, ix, iy, fx, fy);
}

namespace generator {

Rgb SampleCorners(int layer, int32_t ix, int32_t iy, float fx, float fy) {
  // The corners are masked first, and GetPixel masks ix + 1 again, so the right neighbour of the
  // last column is column 0.
  ix &= generatorState.canvas.maskX;
  iy &= generatorState.canvas.maskY;
  return CosineInterpolate(GetPixel(layer, ix, iy), GetPixel(layer, ix + 1, iy), GetPixel(layer, ix, iy + 1),
                           GetPixel(layer, ix + 1, iy + 1), fx, fy);
}

}  // namespace generator

float FastSqrt(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Halving the exponent-biased pattern halves the exponent: the classic cheap square root.
  const int32_t unbiased = static_cast<int32_t>(bits - 0x3F800000u);
  bits = static_cast<uint32_t>(unbiased >> 1) + 0x3F800000u;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

// Newton's iteration, starting from the value itself. For 10, r goes 5, 3, 3 and 3 is returned. On
// the first pass prev is 0, so d wraps to a huge number and cannot end the loop early.
uint32_t IntegerSqrt(uint32_t value) {
  if (value == 0) return 0;
  uint64_t prev = 0, r = value;
  while (true) {
    r = (value / r + r) / 2;
    const uint32_t d = static_cast<uint32_t>(prev - r);
    prev = r;
    if (d <= 1) break;
  }
  return static_cast<uint32_t>(r);
}

namespace {

float WrapHue(float h) {
  // Non-finite hues become 0. The loops after fmod fold its signed remainder into [0, 360), so -30
  // becomes 330.
  if (!std::isfinite(h)) return 0.0f;
  // Below 2^27 every step of 360 is exact, so the remainder is what repeated steps would reach,
  // in one step however large the hue; hues from 2^33 up would never get there by steps.
  h = std::fmod(h, 360.0f);
  while (h < 0.0f) h += 360.0f;
  while (h >= 360.0f) h -= 360.0f;
  return h;
}

}  // namespace

Hsv RgbToHsv(float r, float g, float b) {
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsv out;
  out.v = mx;
  out.s = mx == 0.0f ? 0.0f : (mx - mn) / mx;
  // A grey input has no hue, so it is marked -1. HsvToRgb ignores the hue whenever s is 0.
  if (out.s == 0.0f) {
    out.h = -1.0f;
    return out;
  }
  const float d = mx - mn;
  float h;
  if (mx == r)
    h = (g - b) / d;
  else if (mx == g)
    h = 2.0f + (b - r) / d;
  else
    h = 4.0f + (r - g) / d;
  // For (0, 0, 255), h = 4 + 255 / 255 = 5, which becomes 300 degrees.
  out.h = WrapHue(h * 60.0f);
  return out;
}

void HsvToRgb(Hsv hsv, float& r, float& g, float& b) {
  const float h = WrapHue(hsv.h), s = hsv.s, v = hsv.v;
  if (s == 0.0f) {
    r = g = b = v;
    return;
  }
  // Dividing by 60 gives the sector and the fraction within it. For h = 90, i = 1 and f = 0.5, so
  // the colour is (q, v, p).
  const float hh = h * 0.016666667f;
  const int i = generator::TruncToInt(hh);
  const float f = hh - static_cast<float>(i);
  const float p = (1.0f - s) * v, q = (1.0f - s * f) * v, t = (1.0f - (1.0f - f) * s) * v;
  // Hues just below 360 give i = 6, which continues the cycle at 0.
  switch (i % 6) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
  }
}

namespace generator {

void CopyLayer(int from, int to) {
  // Copying a layer onto itself is skipped.
  if (from != to) generatorState.canvas.layers[to] = generatorState.canvas.layers[from];
}

void FillLayer(int layer, Rgb colour) {
  uint8_t* p = generatorState.canvas.layers[layer].data();
  for (size_t i = 0, n = PixelCount(); i < n; ++i, p += 3) {
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
  }
}

}  // namespace generator
