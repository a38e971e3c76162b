#include "sequence/stencil_mask.h"

#include <algorithm>
#include <climits>

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  // In 64 bits: a viewport from the timeline may reach the end of the 32-bit range.
  const int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
  const int64_t x1 = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

std::optional<ScreenRect> BoundingRect(const ScreenRect& a, const ScreenRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int64_t x1 = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (x1 - x0 > INT32_MAX || y1 - y0 > INT32_MAX) return std::nullopt;
  return ScreenRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                    static_cast<int32_t>(y1 - y0)};
}

void StartMaskFrame(StencilMask& mask) { mask = StencilMask{}; }

void MaskCleared(StencilMask& mask) {
  mask.bounded = true;
  mask.bounds = {};
}

void MaskUseSet(StencilMask& mask, StencilUse use) { mask.use = use; }

void MaskCommandDrawn(StencilMask& mask, CommandDrawing drawing, const ScreenRect& viewport) {
  if (drawing == CommandDrawing::None) return;
  if (mask.use == StencilUse::Writing) {
    const std::optional<ScreenRect> bounds =
        drawing == CommandDrawing::Viewport ? BoundingRect(mask.bounds, viewport) : std::nullopt;
    if (bounds)
      mask.bounds = *bounds;
    else
      mask.bounded = false;
    return;
  }
  if (drawing == CommandDrawing::Scene && mask.use == StencilUse::Off) mask.bounded = false;
}

std::optional<ScreenRect> MaskScissor(const StencilMask& mask, CommandDrawing drawing) {
  if (drawing == CommandDrawing::None || mask.use != StencilUse::Testing || !mask.bounded) return std::nullopt;
  return mask.bounds;
}
