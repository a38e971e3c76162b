// What RENDER2PIC draws into a picture: the oscillating bitmap, then one pattern. Integer sums that
// contain the time wrap modulo 2^32 and count as unsigned before they become angles, so a pattern
// runs on smoothly when a sum goes negative.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/constants.h"
#include "data/convert.h"
#include "platform/spectrum.h"
#include "sprites/picture.h"

namespace {

// More rings or strokes than this cannot be told apart and would only stall the frame.
constexpr int64_t kMaxPatternHalf = 32;
constexpr int64_t kMaxSpectrumColumns = 512;

double Wrapped(int64_t sum) { return static_cast<double>(static_cast<uint32_t>(sum)); }

uint32_t Channel(double value) { return static_cast<uint32_t>(std::clamp(RoundHalfEven(value), 0, 255)); }

void DrawBitmap(const PixelCanvas& canvas, const Picture& p, uint32_t t, float speed) {
  if (p.image.empty()) return;
  const int64_t cx = p.imageWidth / 2 + RoundHalfEven(p.imageWidth * std::sin(t * kPi * speed * 0.5) * 0.5);
  const int64_t cy = p.imageHeight / 2 + RoundHalfEven(p.imageHeight * std::sin(t * kPi * speed * 0.8) * 0.5);
  BlitImage(canvas, p.image.data(), p.imageWidth, p.imageHeight, cx, cy, p.imageMode);
}

void DrawRings(const PixelCanvas& canvas, uint32_t t, int64_t a, float speed) {
  const int64_t w = canvas.width, h = canvas.height;
  for (int64_t s1 = -a; s1 <= a; ++s1) {
    for (int64_t s2 = -a; s2 <= a; ++s2) {
      const double u = Wrapped(100 * s1 * s2 + t) * kPi * speed;
      const uint32_t colour = PixelWord(Channel((std::cos(2 * u) + 1) * 127.5), Channel((std::sin(1.5 * u) + 1) * 127.5),
                                        Channel((std::cos(u) + 1) * 127.5));
      const int64_t radius = RoundHalfEven((std::sin(0.3 * u) + 1) * (w / 2) + std::cos(0.5 * u) * (h / 16));
      const int64_t cx = w / 2 + RoundHalfEven(std::sin(Wrapped(100 * s1 + t) * kPi * speed) * (w / 8));
      const int64_t cy = h / 2 + RoundHalfEven(std::cos(Wrapped(100 * s2 + t) * kPi * speed) * (h / 8));
      DrawJitterCircle(canvas, cx, cy, radius, colour);
    }
  }
}

void FillStrokeTrack(SplineTrack& track, uint32_t t, int64_t a, int64_t s1, int64_t s2, float speed,
                     int64_t w, int64_t h) {
  track.count = 0;
  for (int64_t k = 1; k <= 4 * a; ++k) {
    const int64_t T = 8 * k;
    const int32_t time =
        static_cast<int32_t>(16 * T + RoundHalfEven(4 * std::sin(Wrapped(64 * T * s1 * s2 + t) * kPi * speed)));
    const float tension = static_cast<float>(0.25 * std::cos(Wrapped(64 * T + t) * kPi * speed) + 0.6);
    const double x = 1.5 * (std::sin(Wrapped(128 * s1 + t) * kPi * speed) * (w / 4) +
                            std::cos(Wrapped(64 * T * s2 + t) * kPi * (speed + 0.002)) * w +
                            std::sin(Wrapped(30 * (T + s1 + s2) + t)) * kPi * (speed + 0.0025) * (w / 4) +
                            std::cos(Wrapped(40 * (T + s1) + t)) * kPi * (speed + 0.0015) * (w / 2)) +
                     w / 2;
    const double y = 1.5 * (std::cos(Wrapped(128 * s2 + t) * kPi * speed) * (h / 4) +
                            std::sin(Wrapped(64 * T * s1 + t) * kPi * (speed + 0.005)) * h +
                            std::sin(Wrapped(20 * (T + s1 + s2) + t)) * kPi * (speed + 0.005) * (h / 2) +
                            std::cos(Wrapped(50 * (T + s2) + t)) * kPi * (speed + 0.001) * (h / 4)) +
                     h / 2;
    AddKey(track, time, tension, static_cast<float>(x), static_cast<float>(y), 3.0f);
  }
  ComputeTangents(track);
}

void DrawStrokes(const PixelCanvas& canvas, uint32_t t, int64_t a, float speed) {
  SplineTrack track;
  InitTrack(track, static_cast<int32_t>(4 * a));
  for (int64_t s1 = -a; s1 <= a; ++s1) {
    for (int64_t s2 = -a; s2 <= a; ++s2) {
      FillStrokeTrack(track, t, a, s1, s2, speed, canvas.width, canvas.height);
      const int64_t m = s1 * s2;
      const uint32_t colour = PixelWord(Channel((std::cos(2 * Wrapped(100 * m + t) * kPi * speed) + 1) * 127.5),
                                        Channel((std::sin(1.5 * Wrapped(75 * m + t) * kPi * speed) + 1) * 127.5),
                                        Channel((std::cos(Wrapped(50 * m + t) * kPi * speed) + 1) * 127.5));
      SprayTrack(canvas, track, static_cast<float>(0.25 * std::cos(Wrapped(128 * m + t) * kPi * speed) + 0.75),
                 colour);
    }
  }
}

uint32_t SpectrumColour(uint32_t t, int64_t s, float speed, int32_t level) {
  const double q = level * 0.25;
  return PixelWord(Channel((std::cos(2 * (t + 0.11 * s) * kPi * speed) + 3) * q),
                   Channel((std::sin(1.5 * (t + 0.08 * s) * kPi * speed) + 3) * q),
                   Channel((std::cos((t + 0.23 * s) * kPi * speed) + 3) * q));
}

int32_t Level(double v, double lift, double gain) {
  return std::min(255, std::abs(std::max(RoundHalfEven((v + lift) * gain), -255)));
}

void DrawSpectrum(const PixelCanvas& canvas, uint32_t t, int64_t n, float speed, bool circles) {
  const int64_t w = canvas.width, h = canvas.height;
  for (int64_t s = 0; s < n; ++s) {
    const double v = smoothedSpectrum[RoundHalfEven(511.0 * s / (n - 1))];
    const int64_t x = RoundHalfEven(static_cast<double>(s * (w - 1)) / (n - 1));
    if (circles) {
      const uint32_t colour = SpectrumColour(t, s, speed, Level(v, 0.03333, 888));
      const int64_t cy = h / 16 + RoundHalfEven(3 * v * (h - 1));
      DrawJitterCircle(canvas, x, cy, w / 32 + std::llabs(RoundHalfEven(1.25 * v * (h - 1))), colour);
      continue;
    }
    const uint32_t colour = SpectrumColour(t, s, speed, Level(v, 0.025, 1888));
    BlendPixel(canvas, x, h / 4 + RoundHalfEven(v * (h - 1)), colour);
    BlendPixel(canvas, x, h / 6 + RoundHalfEven(3 * v * (h - 1)), colour);
    BlendPixel(canvas, x, h / 7 + RoundHalfEven(4 * v * (h - 1)), colour);
    BlendPixel(canvas, x, h / 9 + RoundHalfEven(6 * v * (h - 1)), colour);
    BlendPixel(canvas, x, h / 10 + RoundHalfEven(7 * v * (h - 1)), colour);
  }
}

}  // namespace

void DrawPictureEffect(Picture& p, uint32_t t, int32_t style, int64_t amount, float speed) {
  const PixelCanvas canvas{p.pixels.data(), p.width, p.height};
  if (p.pixels.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) || p.pixels.empty()) return;
  DrawBitmap(canvas, p, t, speed);
  if (amount < 0) return;
  const int64_t half = std::min(amount / 2, kMaxPatternHalf);
  switch (style) {
    case 0: DrawRings(canvas, t, half, speed); break;
    case 1: DrawStrokes(canvas, t, half, speed); break;
    case 10:
    case 11:
      // One column has no spread to divide by.
      if (amount >= 2) DrawSpectrum(canvas, t, std::min(amount, kMaxSpectrumColumns), speed, style == 11);
      break;
    default: break;
  }
}
