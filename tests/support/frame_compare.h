// Comparing a rendered frame with a reference picture, with the tolerance llvmpipe's rounding
// needs: a pixel differs when one of its colour channels is off by more than kChannelTolerance, and
// a frame matches when fewer than kShareTolerance of its pixels differ.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/png_io.h"

constexpr int kChannelTolerance = 24;
constexpr double kShareTolerance = 0.005;

// Pixels whose largest colour-channel difference exceeds the tolerance; both images must have the
// same size and channels (the caller checks).
inline int DifferingPixels(const PngImage& a, const PngImage& b) {
  int count = 0;
  for (size_t p = 0; p + 2 < a.pixels.size() && p + 2 < b.pixels.size(); p += static_cast<size_t>(a.channels)) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.pixels[p + c] - b.pixels[p + c]));
    if (worst > kChannelTolerance) ++count;
  }
  return count;
}

inline bool FramesMatch(const PngImage& got, const PngImage& want) {
  if (got.width != want.width || got.height != want.height || got.channels != want.channels) return false;
  return DifferingPixels(got, want) < got.width * got.height * kShareTolerance;
}

// A picture of where two frames differ: differing pixels in full red over a dimmed grey copy of the
// reference, so a person sees at once where the change is.
inline PngImage DifferencePicture(const PngImage& got, const PngImage& want) {
  PngImage diff;
  diff.width = want.width;
  diff.height = want.height;
  diff.channels = 3;
  diff.pixels.assign(size_t(want.width) * size_t(want.height) * 3, 0);
  const bool sameShape = got.width == want.width && got.height == want.height && got.channels == want.channels;
  for (size_t i = 0; i < size_t(want.width) * size_t(want.height); ++i) {
    const size_t p = i * size_t(want.channels);
    if (want.channels < 3 || p + 2 >= want.pixels.size()) break;
    const int grey = (want.pixels[p] + want.pixels[p + 1] + want.pixels[p + 2]) / 9;
    int worst = 255;
    if (sameShape) {
      worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.pixels[p + c] - want.pixels[p + c]));
    }
    const bool differs = worst > kChannelTolerance;
    diff.pixels[i * 3] = uint8_t(differs ? 255 : grey);
    diff.pixels[i * 3 + 1] = uint8_t(differs ? 0 : grey);
    diff.pixels[i * 3 + 2] = uint8_t(differs ? 0 : grey);
  }
  return diff;
}
