#include "render/window_extent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Clip {
  double x, y, z, w;
};

Clip ToClip(const WindowProjection& view, Vec3 p) {
  const GLdouble* m = view.modelview;
  const double ex = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const double ey = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const double ez = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  const double ew = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  const GLdouble* q = view.projection;
  return {q[0] * ex + q[4] * ey + q[8] * ez + q[12] * ew, q[1] * ex + q[5] * ey + q[9] * ez + q[13] * ew,
          q[2] * ex + q[6] * ey + q[10] * ez + q[14] * ew, q[3] * ex + q[7] * ey + q[11] * ez + q[15] * ew};
}

// A triangle clipped by two planes has at most five corners.
using Polygon = std::array<Clip, 8>;

// Keeps the part where distance(c) >= 0 (Sutherland-Hodgman against one plane).
template <typename Distance>
int ClipPolygon(const Polygon& in, int n, Polygon& out, Distance distance) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Clip& a = in[i];
    const Clip& b = in[(i + 1) % n];
    const double da = distance(a);
    const double db = distance(b);
    if (da >= 0) out[m++] = a;
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
  }
  return m;
}

struct Bounds {
  double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
  bool whole = false;  // no usable projection: the whole viewport
};

// Widens bounds by the part of one triangle inside the frustum; a triangle wholly to one side of
// the viewport adds nothing.
void AddTriangle(const WindowProjection& view, const Vec3* corners, Bounds& bounds) {
  Polygon a{};
  Polygon b{};
  for (int k = 0; k < 3; ++k) a[k] = ToClip(view, corners[k]);
  int n = ClipPolygon(a, 3, b, [](const Clip& c) { return c.z + c.w; });
  n = ClipPolygon(b, n, a, [](const Clip& c) { return c.w - c.z; });
  Bounds own;
  for (int k = 0; k < n; ++k) {
    const Clip& c = a[k];
    if (!(c.w > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
      bounds.whole = true;
      return;
    }
    const double x = c.x / c.w;
    const double y = c.y / c.w;
    own.lowX = std::min(own.lowX, x);
    own.highX = std::max(own.highX, x);
    own.lowY = std::min(own.lowY, y);
    own.highY = std::max(own.highY, y);
  }
  if (!(own.lowX <= 1 && own.highX >= -1 && own.lowY <= 1 && own.highY >= -1)) return;
  bounds.lowX = std::min(bounds.lowX, std::max(own.lowX, -1.0));
  bounds.highX = std::max(bounds.highX, std::min(own.highX, 1.0));
  bounds.lowY = std::min(bounds.lowY, std::max(own.lowY, -1.0));
  bounds.highY = std::max(bounds.highY, std::min(own.highY, 1.0));
}

// A pixel is covered when its centre (i + 0.5) lies inside; the span from floor(low) - 1 to
// floor(high) + 1 keeps a pixel of margin either side for rounding here and in the driver.
// Clamped to [start, start + size), as start and size.
std::array<int32_t, 2> PixelSpan(double low, double high, int32_t start, int32_t size) {
  const double first = std::max<double>(start, std::floor(low) - 1);
  const double end = std::min<double>(static_cast<double>(start) + size, std::floor(high) + 2);
  if (!(end > first)) return {start, 0};
  return {static_cast<int32_t>(first), static_cast<int32_t>(end - first)};
}

}  // namespace

PixelRect ViewportRect(const WindowProjection& view) {
  return {view.viewport[0], view.viewport[1], std::max(0, view.viewport[2]), std::max(0, view.viewport[3])};
}

PixelRect TrianglesExtent(const WindowProjection& view, const Vec3* points, size_t count) {
  const PixelRect whole = ViewportRect(view);
  Bounds bounds;
  for (size_t t = 0; t + 3 <= count && !bounds.whole; t += 3) AddTriangle(view, points + t, bounds);
  if (bounds.whole) return whole;
  if (!(bounds.lowX <= bounds.highX) || !(bounds.lowY <= bounds.highY)) return {};
  // Normalised device coordinates -1 .. 1 to window pixels.
  auto windowX = [&](double x) { return whole.x + (x + 1) * 0.5 * whole.width; };
  auto windowY = [&](double y) { return whole.y + (y + 1) * 0.5 * whole.height; };
  const auto xs = PixelSpan(windowX(bounds.lowX), windowX(bounds.highX), whole.x, whole.width);
  const auto ys = PixelSpan(windowY(bounds.lowY), windowY(bounds.highY), whole.y, whole.height);
  return {xs[0], ys[0], xs[1], ys[1]};
}
