// The window pixels a piece of geometry can touch, as a rectangle for glScissor. The software
// renderer pays for every pixel a primitive covers, also where the stencil test or a zero
// texel leaves it unchanged; a scissor around what can change keeps that fill away. The extent
// is conservative (a pixel of margin on every side), so scissoring to it changes no pixel.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "base/vec_math.h"
#include "gl/window_projection.h"

// Window pixels x .. x + width - 1, y .. y + height - 1; empty when width or height is not
// positive.
struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};
bool operator==(const PixelRect& a, const PixelRect& b);

PixelRect ViewportRect(const WindowProjection& view);
PixelRect Intersection(const PixelRect& a, const PixelRect& b);
// The bounding rectangle of both; an empty one adds nothing.
PixelRect BoundingUnion(const PixelRect& a, const PixelRect& b);

// The pixels of view.viewport that the triangles (three points each, in the space of
// view.modelview; a trailing partial triangle is ignored) can cover. Each triangle is clipped to
// the near and far planes first, so a point behind the eye adds only the part of its triangle in
// front. Where that leaves a point the projection cannot divide (w not above 0: no ordinary
// frustum) or a value is not finite, the whole viewport.
PixelRect TrianglesExtent(const WindowProjection& view, const Vec3* points, size_t count);

// The current viewport, intersected with the scissor box when the scissor test is on.
PixelRect DrawableRect();
void ScissorTo(const PixelRect& rect);
