#include "sequence/stencil_mask.h"

void StartMaskFrame(StencilMask& mask) { mask = StencilMask{}; }

void MaskCleared(StencilMask& mask) {
  mask.bounded = true;
  mask.bounds = {};
}

void MaskUseSet(StencilMask& mask, StencilUse use) { mask.use = use; }

void MaskCommandDrawn(StencilMask& mask, CommandDrawing drawing, const PixelRect& viewport) {
  if (drawing == CommandDrawing::None) return;
  if (mask.use == StencilUse::Writing) {
    const std::optional<PixelRect> bounds =
        drawing == CommandDrawing::Viewport ? BoundingRect(mask.bounds, viewport) : std::nullopt;
    if (bounds)
      mask.bounds = *bounds;
    else
      mask.bounded = false;
    return;
  }
  if (drawing == CommandDrawing::Scene && mask.use == StencilUse::Off) mask.bounded = false;
}

std::optional<PixelRect> MaskScissor(const StencilMask& mask, CommandDrawing drawing) {
  if (drawing == CommandDrawing::None || mask.use != StencilUse::Testing || !mask.bounded) return std::nullopt;
  return mask.bounds;
}
