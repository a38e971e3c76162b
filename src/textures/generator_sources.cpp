// Operations that fill a layer from nothing: noise, plasma, gradients, patterns, fractals.
#include <algorithm>
#include <cmath>
#include <vector>

#include "textures/generator_internal.h"

namespace generator {

namespace {

// One random grid value, the low 8 bits of (range - 1) AND the draw.
uint8_t NoiseValue(int32_t range) { return LowByte((static_cast<uint32_t>(range) - 1u) & NextRandom()); }

void InterpolateGrid(int layer, int32_t step) {
  const float inv = 1.0f / static_cast<float>(step);
  // A step beyond the canvas writes the pixels of a block again and again, wrapped, and only the
  // last write stays: only the block's last width columns and last height rows need drawing.
  const int32_t firstI = std::max(step - generatorState.canvas.width, 0),
                firstJ = std::max(step - generatorState.canvas.height, 0);
  // Every block uses the same fractions: their cosine weights once, not once per pixel.
  auto weights = [&](int32_t first) {
    std::vector<float> w(static_cast<size_t>(step - first));
    for (int32_t i = first; i < step; ++i) w[i - first] = CosineWeight(static_cast<float>(i) * inv);
    return w;
  };
  const std::vector<float> wx = weights(firstI), wy = weights(firstJ);
  for (int32_t y = 0; y < generatorState.canvas.height; y += step)
    for (int32_t x = 0; x < generatorState.canvas.width; x += step) {
      const Rgb c00 = GetPixel(layer, x, y), c10 = GetPixel(layer, x + step, y);
      const Rgb c01 = GetPixel(layer, x, y + step), c11 = GetPixel(layer, x + step, y + step);
      for (int32_t j = firstJ; j < step; ++j)
        for (int32_t i = firstI; i < step; ++i)
          PutPixel(layer, x + i, y + j, CosineMix(c00, c10, c01, c11, wx[i - firstI], wy[j - firstJ]));
    }
}

}  // namespace

void Noise(int layer, int32_t step, int32_t seed, int32_t range, bool colour) {
  FillLayer(layer, {});
  if (seed != 0) generatorState.randomState = static_cast<uint32_t>(seed);
  if (step < 1) step = 1;  // a step of 0 or less would never reach the end of a row
  for (int32_t y = 0; y < generatorState.canvas.height; y += step)
    for (int32_t x = 0; x < generatorState.canvas.width; x += step) {
      Rgb c;
      c.r = NoiseValue(range);
      c.g = colour ? NoiseValue(range) : c.r;
      c.b = colour ? NoiseValue(range) : c.r;
      PutPixel(layer, x, y, c);
    }
  if (step > 1) InterpolateGrid(layer, step);
}

void SinePlasma(int layer, float fx, float fy, float amp) {
  const double gain = amp * 0.00390625;
  for (int32_t y = 0; y < generatorState.canvas.height; ++y) {
    const double a = 127.0 + 63.5 * std::sin(y * static_cast<double>(fy));
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      const uint8_t v = LowByte(TruncToInt((63.5 * std::sin(x * static_cast<double>(fx)) + a) * gain));
      PutPixel(layer, x, y, {v, v, v});
    }
  }
}

void FractalNoise(int layer, int32_t step, int32_t seed, int32_t amp, int32_t persistence, int32_t octaves,
                  bool colour) {
  Noise(layer, step, seed, 1, colour);
  uint8_t* target = generatorState.canvas.layers[layer].data();
  for (int32_t octave = 1; octave < octaves; ++octave) {
    amp = static_cast<int32_t>((static_cast<uint32_t>(amp) * static_cast<uint32_t>(persistence)) >> 8);
    if (amp <= 0) break;
    step >>= 1;
    if (step <= 0) break;
    Noise(kScratchLayer, step, 0, amp, colour);
    const uint8_t* add = generatorState.canvas.layers[kScratchLayer].data();
    for (size_t i = 0, n = PixelCount() * 3; i < n; ++i) target[i] = ClampInt(target[i] + add[i]);
  }
}

void RadialGradient(int layer, float k) {
  const float hw = static_cast<float>(generatorState.canvas.width / 2),
              hh = static_cast<float>(generatorState.canvas.height / 2);
  for (int32_t y = 0; y < generatorState.canvas.height; ++y)
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      const float dx = (static_cast<float>(x) - hw) / hw, dy = (static_cast<float>(y) - hh) / hh;
      const uint8_t v = Clamp255(255.0 - k * static_cast<double>(FastSqrt(dx * dx + dy * dy)));
      PutPixel(layer, x, y, {v, v, v});
    }
}

void Checkerboard(int layer, int32_t cw, int32_t ch, Rgb first, Rgb second) {
  // A cell of 0 would divide by zero; negative cells are used as they come (the remainders of
  // truncating division make them act like their size).
  if (cw == 0) cw = 1;
  if (ch == 0) ch = 1;
  Rgb a = first, b = second, current = first;
  auto swap = [&] {
    current = a;
    std::swap(a, b);
  };
  const bool flip = (generatorState.canvas.width / cw) % 2 == 0 && generatorState.canvas.width % cw != 0;
  for (int32_t y = 0; y < generatorState.canvas.height; ++y) {
    if (y % ch == 0) swap();
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      if (x % cw == 0) swap();
      PutPixel(layer, x, y, current);
    }
    if (flip) swap();
  }
}

void Blobs(int layer, int32_t seed, int32_t count, bool colour) {
  constexpr int kMaxBlobs = 16;
  generatorState.randomState = static_cast<uint32_t>(seed);
  count = std::clamp(count, 0, kMaxBlobs);
  struct Blob {
    int32_t x, y;
    double strength[3];
  } blobs[kMaxBlobs];
  auto strength = [] { return 150.0 * (0.1 + 0.00392156862745 * (NextRandom() & 0xFF)); };
  for (int32_t i = 0; i < count; ++i) {
    Blob& blob = blobs[i];
    blob.x = static_cast<int32_t>((NextRandom() * static_cast<uint32_t>(generatorState.canvas.width)) >> 8) &
             generatorState.canvas.maskX;
    blob.y = static_cast<int32_t>((NextRandom() * static_cast<uint32_t>(generatorState.canvas.height)) >> 8) &
             generatorState.canvas.maskY;
    blob.strength[0] = strength();
    blob.strength[1] = colour ? strength() : blob.strength[0];
    blob.strength[2] = colour ? strength() : blob.strength[0];
  }
  const double scale = 1.0 / (0.333333 * generatorState.canvas.width * generatorState.canvas.height);
  for (int32_t y = 0; y < generatorState.canvas.height; ++y)
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      double sum[3] = {0, 0, 0};
      for (int32_t i = 0; i < count; ++i) {
        const double dx = x - blobs[i].x, dy = y - blobs[i].y;
        const double d = (dx * dx + dy * dy) * scale;
        const double f = 1.0 + (1.888888 * d * d + (-0.444444) * d * d * d) - 2.444444 * d;
        for (int c = 0; c < 3; ++c) sum[c] += blobs[i].strength[c] * f;
      }
      PutPixel(layer, x, y, {Clamp255(sum[0]), Clamp255(sum[1]), Clamp255(sum[2])});
    }
}

int EscapeCount(float cx, float cy) {
  float x = cx, y = cy;
  for (int n = 0; n < 255; ++n) {
    if (x * x + y * y > 16.0f) return n;
    const float previousY = y;
    y = 2.0f * x * y + cy;
    x = x * x - previousY * previousY + cx;
  }
  return 255;
}

void Mandelbrot(int layer, float xmin, float ymin, float xmax, float ymax) {
  const float dx = (xmax - xmin) / static_cast<float>(generatorState.canvas.width);
  const float dy = (ymax - ymin) / static_cast<float>(generatorState.canvas.height);
  float cy = ymin;
  for (int32_t y = 0; y < generatorState.canvas.height; ++y, cy += dy) {
    float cx = xmin;
    for (int32_t x = 0; x < generatorState.canvas.width; ++x, cx += dx) {
      const uint8_t n = static_cast<uint8_t>(EscapeCount(cx, cy));
      PutPixel(layer, x, y, {n, static_cast<uint8_t>(255 - n), static_cast<uint8_t>(255 - n)});
    }
  }
}

void CellularRule(int layer, int32_t seed, int32_t rule) {
  generatorState.randomState = static_cast<uint32_t>(seed);
  FillLayer(layer, {});
  const Rgb white{255, 255, 255};
  for (int32_t x = 0; x < generatorState.canvas.width; ++x)
    if ((NextRandom() >> 10) == 0) PutPixel(layer, x, 0, white);
  for (int32_t y = 1; y < generatorState.canvas.height; ++y)
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      const int pattern = (Pixel(layer, x - 1, y - 1)[0] != 0) + 2 * (Pixel(layer, x, y - 1)[0] != 0) +
                          4 * (Pixel(layer, x + 1, y - 1)[0] != 0);
      if ((static_cast<uint32_t>(rule) >> pattern) & 1u) PutPixel(layer, x, y, white);
    }
}

}  // namespace generator
