// Rectangles of window pixels as GL counts them (x from the left, y from the bottom row), for
// scissors and viewports: pixels x .. x + width - 1, y .. y + height - 1, empty when width or
// height is not positive. Sums are taken in 64 bits: a viewport from the timeline may reach the
// ends of the 32-bit range.
#pragma once

#include <cstdint>
#include <optional>

struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// The overlap (empty when there is none).
PixelRect Intersection(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one adds nothing); nothing when its sides do not
// fit 32 bits.
std::optional<PixelRect> BoundingRect(const PixelRect& a, const PixelRect& b);

PixelRect CurrentViewport();
// The current viewport, intersected with the scissor box when the scissor test is on.
PixelRect DrawableRect();
void ScissorTo(const PixelRect& rect);
