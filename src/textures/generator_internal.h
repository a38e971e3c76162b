// Helpers shared by the generator's operation files: pixel access with wrap-around, the clamping
// and truncating conversions, and the operation functions the dispatcher calls.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/constants.h"
#include "textures/texture_generator.h"

namespace generator {

// NextRandom's recurrence: state := state x kRandomMultiplier (modulo 2^32).
constexpr uint32_t kRandomMultiplier = 22695477u;

inline uint8_t* Pixel(int layer, int32_t x, int32_t y) {
  const size_t index = static_cast<size_t>(y & generatorState.canvas.maskY) * generatorState.canvas.width +
                       (x & generatorState.canvas.maskX);
  return generatorState.canvas.layers[layer].data() + index * 3;
}

inline Rgb GetPixel(int layer, int32_t x, int32_t y) {
  const uint8_t* p = Pixel(layer, x, y);
  return {p[0], p[1], p[2]};
}

inline void PutPixel(int layer, int32_t x, int32_t y, Rgb c) {
  uint8_t* p = Pixel(layer, x, y);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

inline size_t PixelCount() {
  return static_cast<size_t>(generatorState.canvas.width) * generatorState.canvas.height;
}

// Truncation toward zero that saturates instead of overflowing; NaN gives 0. Parameters come from
// untrusted program files, so every float-to-int conversion goes through here.
inline int32_t TruncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// At or above 255 gives 255, at or below 0 gives 0, anything between is truncated.
inline uint8_t Clamp255(double value) {
  if (value >= 255.0) return 255;
  if (value > 0.0) return static_cast<uint8_t>(value);
  return 0;
}

inline uint8_t ClampInt(int64_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline uint8_t LowByte(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

inline bool ValidLayer(int32_t layer) { return layer >= 0 && layer < kCanvasLayers; }

// CosineInterpolate in two halves, so callers that reuse a fraction compute its cosine once.
float CosineWeight(float f);
Rgb CosineMix(Rgb c00, Rgb c10, Rgb c01, Rgb c11, float wx, float wy);

// The cosine-interpolated texel between (ix, iy) and its right and lower neighbours.
Rgb SampleCorners(int layer, int32_t ix, int32_t iy, float fx, float fy);

void CopyLayer(int from, int to);
void FillLayer(int layer, Rgb colour);

// Sources (opcodes 0 to 8).
void Noise(int layer, int32_t step, int32_t seed, int32_t range, bool colour);
void SinePlasma(int layer, float fx, float fy, float amp);
void FractalNoise(int layer, int32_t step, int32_t seed, int32_t amp, int32_t persistence, int32_t octaves,
                  bool colour);
void RadialGradient(int layer, float k);
void Checkerboard(int layer, int32_t cw, int32_t ch, Rgb first, Rgb second);
void Blobs(int layer, int32_t seed, int32_t count, bool colour);
void Mandelbrot(int layer, float xmin, float ymin, float xmax, float ymax);
void CellularRule(int layer, int32_t seed, int32_t rule);
int EscapeCount(float cx, float cy);

// Two-layer combinations (opcodes 10 to 17); op is the opcode.
void CombineLayers(int32_t op, int a, int b, int d, float ka, float kb);
void RandomMix(int a, int b, int d, float fa, float fb);

// Colour operations (opcodes 20 to 26, 30, 32).
void ColourOp(int32_t op, int s, int d, const float* params);

// Neighbourhood filters on the scratch copy (opcodes 31, 33 to 39, 48, 50, 51).
void FilterOp(int32_t op, int s, int d, const float* params);

// Warps and resampling (opcodes 40 to 47, 49).
void WarpOp(int32_t op, const float* params);

}  // namespace generator
