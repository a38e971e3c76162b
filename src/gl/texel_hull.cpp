#include "gl/texel_hull.h"

#include <algorithm>
#include <unordered_map>

TexelHull FindTexelHull(const uint8_t* rgba, int32_t width, int32_t height) {
  TexelHull hull;
  hull.width = width;
  hull.height = height;
  if (rgba == nullptr) return hull;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* texel = row + static_cast<size_t>(x) * 4;
      if ((texel[0] | texel[1] | texel[2]) == 0) continue;
      if (hull.empty) {
        hull.empty = false;
        hull.minX = hull.maxX = x;
        hull.minY = hull.maxY = y;
        hull.minSum = hull.maxSum = x + y;
        hull.minDiff = hull.maxDiff = x - y;
        continue;
      }
      hull.minX = std::min(hull.minX, x);
      hull.maxX = std::max(hull.maxX, x);
      hull.minY = std::min(hull.minY, y);
      hull.maxY = std::max(hull.maxY, y);
      hull.minSum = std::min(hull.minSum, x + y);
      hull.maxSum = std::max(hull.maxSum, x + y);
      hull.minDiff = std::min(hull.minDiff, x - y);
      hull.maxDiff = std::max(hull.maxDiff, x - y);
    }
  }
  return hull;
}

namespace {

struct Point {
  double x, y;
};

// Keeps the part of a convex polygon where a x + b y <= c.
int ClipPolygon(const Point* in, int count, double a, double b, double c, Point* out) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const Point p = in[i], q = in[(i + 1) % count];
    const double dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
    if (dp <= 0) out[kept++] = p;
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
      const double t = dp / (dp - dq);
      out[kept++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
    }
  }
  return kept;
}

}  // namespace

int HullCorners(const TexelHull& hull, float corners[kHullMaxCorners][2]) {
  if (hull.empty || hull.width <= 0 || hull.height <= 0) return 0;
  // Texel (i, j) covers [i, i + 1] x [j, j + 1]; a texel of margin widens that to
  // [i - 1, i + 2] x [j - 1, j + 2], so x + y reaches from i + j - 2 to i + j + 4 and x - y from
  // i - j - 3 to i - j + 3.
  const double w = hull.width, h = hull.height;
  const double x0 = std::max(0.0, hull.minX - 1.0), x1 = std::min(w, hull.maxX + 2.0);
  const double y0 = std::max(0.0, hull.minY - 1.0), y1 = std::min(h, hull.maxY + 2.0);
  Point a[kHullMaxCorners + 4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  Point b[kHullMaxCorners + 4];
  int count = 4;
  count = ClipPolygon(a, count, -1, -1, -(hull.minSum - 2.0), b);
  count = ClipPolygon(b, count, 1, 1, hull.maxSum + 4.0, a);
  count = ClipPolygon(a, count, -1, 1, -(hull.minDiff - 3.0), b);
  count = ClipPolygon(b, count, 1, -1, hull.maxDiff + 3.0, a);
  // Four cuts of a rectangle leave at most eight corners; anything more would be rounding.
  count = std::min(count, kHullMaxCorners);
  for (int i = 0; i < count; ++i) {
    corners[i][0] = static_cast<float>(a[i].x / w);
    corners[i][1] = static_cast<float>(a[i].y / h);
  }
  return count;
}

namespace {

std::unordered_map<GLuint, TexelHull>& Hulls() {
  static std::unordered_map<GLuint, TexelHull> hulls;
  return hulls;
}

}  // namespace

void RecordTexelHull(GLuint texture, const TexelHull& hull) { Hulls()[texture] = hull; }

void ForgetTexelHull(GLuint texture) { Hulls().erase(texture); }

const TexelHull* KnownTexelHull(GLuint texture) {
  const auto found = Hulls().find(texture);
  return found == Hulls().end() ? nullptr : &found->second;
}
