// Neighbourhood filters. Each copies its source into the scratch layer first and reads only from
// there, so source and destination may be the same layer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "textures/generator_internal.h"

namespace generator {

namespace {

// The 3 x 3 block around a pixel of the scratch layer, one channel, wrapped: n[row][column].
struct Block {
  int n[3][3];
};

Block Neighbourhood(int32_t x, int32_t y, int c) {
  Block b;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) b.n[j][i] = Pixel(kScratchLayer, x + i - 1, y + j - 1)[c];
  return b;
}

uint8_t DoubledEdge(int g) {
  const int v = 2 * std::abs(g);
  return static_cast<uint8_t>(v >= 256 ? 255 : v);
}

uint8_t GradientDirection(const Block& b) {
  const int gx = (b.n[0][0] + 2 * b.n[1][0] + b.n[2][0]) - (b.n[0][2] + 2 * b.n[1][2] + b.n[2][2]);
  const int gy = (b.n[0][0] + 2 * b.n[0][1] + b.n[0][2]) - (b.n[2][0] + 2 * b.n[2][1] + b.n[2][2]);
  if (gx == 0) return gy > 0 ? 196 : gy == 0 ? 128 : 64;
  const double a = std::atan(static_cast<double>(gy) / gx);
  // The left half-plane's negative angles wrap into the top of the byte range.
  return LowByte(TruncToInt(gx < 0 ? 40.584510488301454 * a : 127.5 + 40.584510488301454 * a));
}

uint8_t BlockFilter(int32_t op, const Block& b) {
  const int(&n)[3][3] = b.n;
  switch (op) {
    case kOpEdgeMagnitude: {
      const int gx = 128 + (n[0][2] + n[1][2] + n[2][2]) - (n[0][0] + n[1][0] + n[2][0]);
      const int gy = 128 + (n[2][0] + n[2][1] + n[2][2]) - (n[0][0] + n[0][1] + n[0][2]);
      return static_cast<uint8_t>(std::min<uint32_t>(IntegerSqrt(gx * gx + gy * gy), 255));
    }
    case kOpBlur:
      return static_cast<uint8_t>((n[0][0] + 2 * n[0][1] + n[0][2] + 2 * n[1][0] + 4 * n[1][1] + 2 * n[1][2] +
                                   n[2][0] + 2 * n[2][1] + n[2][2]) >>
                                  4);
    case kOpSharpen:
      return ClampInt(5 * n[1][1] / 2 - (n[0][0] + n[0][2] + n[2][0] + n[2][2]) / 8 -
                      (n[0][1] + n[1][0] + n[1][2] + n[2][1]) / 4);
    case kOpEdgeVertical:
      return DoubledEdge((n[0][0] + 2 * n[0][1] + n[0][2]) - (n[2][0] + 2 * n[2][1] + n[2][2]));
    case kOpEdgeHorizontal:
      return DoubledEdge((n[0][0] + 2 * n[1][0] + n[2][0]) - (n[0][2] + 2 * n[1][2] + n[2][2]));
    case kOpGradientDirection:
      return GradientDirection(b);
    default: {
      int values[9];
      std::copy(&n[0][0], &n[0][0] + 9, values);
      std::sort(values, values + 9);
      return static_cast<uint8_t>(op == kOpMedian ? values[4] : op == kOpErode ? values[0] : values[8]);
    }
  }
}

// The sum of the len values of a wrapped row from start on (0 <= start < w, 0 <= len < w), from
// the row's prefix sums (prefix[i] = sum of the first i values).
uint32_t WrappedRun(const std::vector<uint32_t>& prefix, int32_t start, int32_t len) {
  const int32_t w = static_cast<int32_t>(prefix.size()) - 1, end = start + len;
  return end <= w ? prefix[end] - prefix[start] : prefix[w] - prefix[start] + prefix[end - w];
}

// The triangle weights r + 1 - |i| are two boxes of L = r + 1 pixels one after the other: the
// sum is box(x - r) + ... + box(x) with box(y) = S(y) + ... + S(y + r). On a wrapped row of
// total T, with L = turns x w + part, a box is turns x T plus the part-pixel run from y, and the
// sum works out to turns x T x (L + part) plus the part-long run of those runs ending at x. The
// first term is the same for the whole row, so it is divided once (it can reach 2^71); the
// per-pixel rest stays small. The cost depends on the width alone, however large the radius.
void HorizontalBlur(int d, int32_t r) {
  // Radius -1 would divide by zero: it acts as 0, a copy. Below -1 the sum has no terms: black.
  if (r == -1) r = 0;
  if (r < 0) return FillLayer(d, {});
  const int32_t w = generatorState.canvas.width;
  const uint64_t length = uint64_t{static_cast<uint32_t>(r)} + 1, turns = length / w;
  const uint64_t divisor = length * length;  // at most 2^62
  const int32_t part = static_cast<int32_t>(length % w);
  std::vector<uint32_t> rowPrefix(w + 1), runPrefix(w + 1);  // at most 255 w and 255 w^2
  for (int32_t y = 0; y < generatorState.canvas.height; ++y)
    for (int c = 0; c < 3; ++c) {
      const uint8_t* row = Pixel(kScratchLayer, 0, y) + c;
      for (int32_t x = 0; x < w; ++x) rowPrefix[x + 1] = rowPrefix[x] + row[3 * x];
      for (int32_t x = 0; x < w; ++x) runPrefix[x + 1] = runPrefix[x] + WrappedRun(rowPrefix, x, part);
      const unsigned __int128 whole =
          static_cast<unsigned __int128>(turns * rowPrefix[w]) * (length + static_cast<uint64_t>(part));
      const uint64_t base = static_cast<uint64_t>(whole / divisor);
      const uint64_t rest = static_cast<uint64_t>(whole % divisor);
      uint8_t* out = Pixel(d, 0, y) + c;
      for (int32_t x = 0; x < w; ++x) {
        const int32_t first = x - part + 1 < 0 ? x - part + 1 + w : x - part + 1;
        out[3 * x] = static_cast<uint8_t>(base + (rest + WrappedRun(runPrefix, first, part)) / divisor);
      }
    }
}

void EdgeFold(int d, int32_t r) {
  const int32_t w = generatorState.canvas.width, h = generatorState.canvas.height;
  const double a = w / 2 - static_cast<double>(r), a2 = a * a;
  const double den = static_cast<double>(h / 2) * (w / 2) - a2;
  const double k = den == 0.0 ? 75000.0 : 0.75 / den;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = x - w / 2, dy = y - h / 2;
      const double e = dx * dx + dy * dy - a2;
      if (!(e > 0)) continue;
      const double t = e * k;
      const double own = t <= 0.75 ? 1.0 - t : 0.25, other = t <= 0.75 ? 0.333333 * t : 0.25;
      const uint8_t* s0 = Pixel(kScratchLayer, x, y);
      const uint8_t* s1 = Pixel(kScratchLayer, x, h - 1 - y);
      const uint8_t* s2 = Pixel(kScratchLayer, w - 1 - x, h - 1 - y);
      const uint8_t* s3 = Pixel(kScratchLayer, w - 1 - x, y);
      uint8_t* out = Pixel(d, x, y);
      for (int c = 0; c < 3; ++c) out[c] = LowByte(TruncToInt(own * s0[c] + other * (s1[c] + s2[c] + s3[c])));
    }
}

}  // namespace

void FilterOp(int32_t op, int s, int d, const float* p) {
  CopyLayer(s, kScratchLayer);
  if (op == kOpHorizontalBlur) return HorizontalBlur(d, TruncToInt(p[2]));
  if (op == kOpEdgeFold) return EdgeFold(d, TruncToInt(p[2]));
  for (int32_t y = 0; y < generatorState.canvas.height; ++y)
    for (int32_t x = 0; x < generatorState.canvas.width; ++x) {
      uint8_t* out = Pixel(d, x, y);
      for (int c = 0; c < 3; ++c) out[c] = BlockFilter(op, Neighbourhood(x, y, c));
    }
}

}  // namespace generator
