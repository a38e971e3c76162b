// The window pixels a piece of geometry can touch, as a rectangle for glScissor. The software
// renderer pays for every pixel a primitive covers, also where the stencil test or a zero
// texel leaves it unchanged; a scissor around what can change keeps that fill away. The extent
// is conservative (a pixel of margin on every side), so scissoring to it changes no pixel.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "base/vec_math.h"
#include "gl/pixel_rect.h"
#include "gl/window_projection.h"

PixelRect ViewportRect(const WindowProjection& view);

// The pixels of view.viewport that the triangles (three points each, in the space of
// view.modelview; a trailing partial triangle is ignored) can cover. Each triangle is clipped to
// the near and far planes first, so a point behind the eye adds only the part of its triangle in
// front. Where that leaves a point the projection cannot divide (w not above 0: no ordinary
// frustum) or a value is not finite, the whole viewport.
PixelRect TrianglesExtent(const WindowProjection& view, const Vec3* points, size_t count);
