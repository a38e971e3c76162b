/*
 * Rectangle overlap and bounding rectangles are computed with 64-bit edges, and the GL viewport
 * and scissor box are read or set as PixelRects.
 */
#include "gl/pixel_rect.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  // Any empty input gives the all-zero rectangle, never a partial one.
  if (a.Empty() || b.Empty()) return {};
  const int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  // Edges are summed in 64 bits: x INT32_MAX - 1 with width 10 reaches 2147483656 without
  // wrapping.
  const int64_t x1 = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  // Rectangles that only touch are disjoint: {0,0,10,10} and {10,0,5,5} give x0 = x1 = 10, so the
  // result is empty.
  if (x1 <= x0 || y1 <= y0) return {};
  // The overlap lies inside both inputs, so its sides always fit 32 bits.
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

std::optional<PixelRect> BoundingRect(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int64_t x1 = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  // For example, x INT32_MIN width 1 and x INT32_MAX - 1 width 1 span about 2^32 pixels, so the
  // result is nothing.
  if (x1 - x0 > INT32_MAX || y1 - y0 > INT32_MAX) return std::nullopt;
  return PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                   static_cast<int32_t>(y1 - y0)};
}

PixelRect CurrentViewport() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return {viewport[0], viewport[1], viewport[2], viewport[3]};
}

PixelRect DrawableRect() {
  const PixelRect viewport = CurrentViewport();
  // With the scissor test off, the scissor box is ignored whatever it holds.
  if (!glIsEnabled(GL_SCISSOR_TEST)) return viewport;
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  return Intersection(viewport, {box[0], box[1], box[2], box[3]});
}

void ScissorTo(const PixelRect& rect) { glScissor(rect.x, rect.y, rect.width, rect.height); }
