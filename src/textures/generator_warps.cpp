// Operations that move pixels: sine and twirl warps, displacement, tiling, jitter, shifts, mirrors
// and the tunnel and log-polar mappings.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "textures/generator_internal.h"

namespace generator {

namespace {

template <typename SourceAt>
void Resample(int d, SourceAt sourceAt) {
  for (int32_t y = 0; y < generatorState.canvas.height; ++y)
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) PutPixel(d, x, y, sourceAt(x, y));
}

// Builds layer 5 pixel by pixel from the source, then copies it to the destination.
template <typename SourceAt>
void ThroughScratch(int d, SourceAt sourceAt) {
  Resample(kScratchLayer, sourceAt);
  CopyLayer(kScratchLayer, d);
}

void Twirl(int d, float angle, float radius) {
  const int32_t w = generatorState.canvas.width, h = generatorState.canvas.height;
  const double k = 1.0 / (std::sqrt(2.0 * w * h) * radius);
  Resample(d, [&](int32_t x, int32_t y) {
    const float dx = static_cast<float>(x - w / 2), dy = static_cast<float>(y - h / 2);
    const double q = w / 2 - static_cast<double>(FastSqrt(dx * dx + dy * dy));
    double sx = x, sy = y;
    if (q > 0) {
      const double a = angle * q * q * k;
      sx = dx * std::cos(a) - dy * std::sin(a) + w / 2;
      sy = dy * std::cos(a) + dx * std::sin(a) + h / 2;
    }
    return SampleLayer(kScratchLayer, static_cast<float>(sx), static_cast<float>(sy));
  });
}

void Jitter(int s, int d, int32_t seed, int32_t bits) {
  generatorState.randomState = static_cast<uint32_t>(seed);
  // Shifts outside 0 to 31 are undefined; 0 to 16 bits covers every meaningful jitter.
  const int shift = 16 - (bits < 0 ? 0 : bits > 16 ? 16 : bits);
  ThroughScratch(d, [&](int32_t x, int32_t y) {
    const int32_t dx = (static_cast<int32_t>(NextRandom()) - 32767) >> shift;
    const int32_t dy = (static_cast<int32_t>(NextRandom()) - 32767) >> shift;
    return GetPixel(s, x + dx, y + dy);
  });
}

// Mirror step: 0 top-left -> top-right (left-right), 1 top-right -> bottom-right (top-bottom),
// 2 bottom-right -> bottom-left (left-right), 3 bottom-left -> top-left (top-bottom).
void MirrorQuarter(int d, int step) {
  const int32_t w = generatorState.canvas.width, h = generatorState.canvas.height, hw = w / 2, hh = h / 2;
  const int32_t x0 = (step == 1 || step == 2) ? hw : 0, y0 = step >= 2 ? hh : 0;
  for (int32_t y = y0; y < y0 + hh; ++y)
    for (int32_t x = x0; x < x0 + hw; ++x) {
      if (step % 2 == 0)
        PutPixel(d, w - 1 - x, y, GetPixel(d, x, y));
      else
        PutPixel(d, x, h - 1 - y, GetPixel(d, x, y));
    }
}

void Kaleidoscope(int s, int d, int32_t quadrant) {
  if (quadrant < 1 || quadrant > 4) return;
  const int q = quadrant - 1;
  const int32_t hw = generatorState.canvas.width / 2, hh = generatorState.canvas.height / 2;
  const int32_t ox = hw * (q % 2), oy = hh * (q / 2);
  if (s != d)
    for (int32_t y = oy; y < oy + hh; ++y)
      std::memmove(Pixel(d, ox, y), Pixel(s, ox, y), static_cast<size_t>(hw) * 3);
  // The cycle starts at the step that reads the copied quarter, so every quarter of the result
  // comes from the source and none from what the destination held before.
  static constexpr int kFirstStep[4] = {0, 1, 3, 2};
  for (int i = 0; i < 3; ++i) MirrorQuarter(d, (kFirstStep[q] + i) % 4);
}

void Tunnel(int d, float k) {
  const int32_t w = generatorState.canvas.width, h = generatorState.canvas.height;
  const double scale = w / 6.2831853072;
  // Single-precision coordinates, as in SampleLayer: a u of -7.99999999997 in double is -8 in
  // float, which reads the texel of column -8 instead of a blend from column -7.
  float u = 0, v = 0;
  Rgb c00 = GetPixel(kScratchLayer, 0, 0), c10 = c00, c01 = c00, c11 = c00;
  Resample(d, [&](int32_t x, int32_t y) {
    const int32_t dx = x - w / 2, dy = y - h / 2;
    if (dx != 0) {
      const double inv = 1.0 / dx, a = std::atan(dy * inv);
      u = static_cast<float>(inv <= 0 ? scale * a : scale * a + w / 2);
      v = static_cast<float>(std::fabs(std::cos(a) * k * inv));
      const int32_t iu = TruncToInt(u) & generatorState.canvas.maskX,
                    iv = TruncToInt(v) & generatorState.canvas.maskY;
      c00 = GetPixel(kScratchLayer, iu, iv), c10 = GetPixel(kScratchLayer, iu + 1, iv);
      c01 = GetPixel(kScratchLayer, iu, iv + 1), c11 = GetPixel(kScratchLayer, iu + 1, iv + 1);
    }
    const float fx = u - static_cast<float>(TruncToInt(u)), fy = v - static_cast<float>(TruncToInt(v));
    return CosineInterpolate(c00, c10, c01, c11, fx, fy);
  });
}

}  // namespace

void WarpOp(int32_t op, const float* p) {
  const int s = TruncToInt(p[0]), d = TruncToInt(p[op == kOpDisplace ? 2 : 1]);
  switch (op) {
    case kOpSineWarp:
      CopyLayer(s, kScratchLayer);
      Resample(d, [&](int32_t x, int32_t y) {
        return SampleLayer(kScratchLayer,
                           static_cast<float>(x + std::sin(y * static_cast<double>(p[2])) * p[3]),
                           static_cast<float>(std::sin(x * static_cast<double>(p[4])) * p[5] + y));
      });
      break;
    case kOpTwirl:
      CopyLayer(s, kScratchLayer), Twirl(d, p[2], p[3]);
      break;
    case kOpDisplace: {
      const int m = TruncToInt(p[1]);
      ThroughScratch(d, [&](int32_t x, int32_t y) {
        const Rgb c = GetPixel(m, x, y);
        const int v = std::max({c.r, c.g, c.b});
        // The byte times the float parameter, and the sum, in single precision.
        return SampleLayer(s, static_cast<float>(x) + static_cast<float>(v) * p[3],
                           static_cast<float>(y) + static_cast<float>(v) * p[4]);
      });
      break;
    }
    case kOpHalfTile:
      ThroughScratch(d, [&](int32_t x, int32_t y) {
        const int32_t i = 2 * x, j = 2 * y;
        const Rgb a = GetPixel(s, i, j), b = GetPixel(s, i + 1, j), c = GetPixel(s, i, j + 1),
                  e = GetPixel(s, i + 1, j + 1);
        return Rgb{static_cast<uint8_t>((a.r + b.r + c.r + e.r) / 4),
                   static_cast<uint8_t>((a.g + b.g + c.g + e.g) / 4),
                   static_cast<uint8_t>((a.b + b.b + c.b + e.b) / 4)};
      });
      break;
    case kOpJitter:
      Jitter(s, d, TruncToInt(p[2]), TruncToInt(p[3]));
      break;
    case kOpShift: {
      const int32_t dx = TruncToInt(p[2]), dy = TruncToInt(p[3]);
      ThroughScratch(d, [&](int32_t x, int32_t y) {
        return GetPixel(s, x + (dx & generatorState.canvas.maskX), y + (dy & generatorState.canvas.maskY));
      });
      break;
    }
    case kOpKaleidoscope:
      Kaleidoscope(s, d, TruncToInt(p[2]));
      break;
    case kOpTunnel:
      CopyLayer(s, kScratchLayer), Tunnel(d, p[2]);
      break;
    default: {  // kOpLogPolar
      const double k = 2 * kPi / generatorState.canvas.height;
      ThroughScratch(d, [&](int32_t x, int32_t y) {
        const double r = std::exp(y * k), a = x * k;
        return SampleLayer(s, static_cast<float>(std::cos(a) * r + generatorState.canvas.width / 2),
                           static_cast<float>(std::sin(a) * r + generatorState.canvas.height / 2));
      });
      break;
    }
  }
}

}  // namespace generator
