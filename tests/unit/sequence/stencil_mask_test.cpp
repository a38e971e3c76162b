#include "sequence/stencil_mask.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

constexpr PixelRect kWindow{0, 0, 640, 480};
constexpr PixelRect kBand{0, 150, 640, 100};
constexpr PixelRect kCorner{500, 400, 100, 50};

// One thing the timeline does in a frame, as the player reports it to the record.
struct Step {
  enum Kind { kClear, kUse, kDrawn } kind;
  StencilUse use = StencilUse::Off;
  CommandDrawing drawing = CommandDrawing::None;
  PixelRect viewport = kWindow;
};

Step Clear() { return {Step::kClear}; }
Step Use(StencilUse use) { return {Step::kUse, use}; }
Step Drawn(CommandDrawing drawing, PixelRect viewport = kWindow) { return {Step::kDrawn, StencilUse::Off, drawing, viewport}; }

constexpr StencilUse kWriting = StencilUse::Writing;
constexpr StencilUse kTesting = StencilUse::Testing;
constexpr StencilUse kOff = StencilUse::Off;
constexpr CommandDrawing kViewport = CommandDrawing::Viewport;
constexpr CommandDrawing kOverlay = CommandDrawing::Overlay;
constexpr CommandDrawing kScene = CommandDrawing::Scene;

TEST(StencilMask, ScissorsDrawingOnlyWhereTheMaskIsKnown) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::optional<PixelRect> scissor;  // for a sprite drawn next
  } cases[] = {
      {"the intro's band", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Use(kTesting)}, kBand},
      {"two quads make one bound", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Drawn(kViewport, kCorner), Use(kTesting)},
       PixelRect{0, 150, 640, 300}},
      {"the frame before left the stencil", {Use(kWriting), Drawn(kViewport, kBand), Use(kTesting)}, std::nullopt},
      {"a sprite writes the mask", {Clear(), Use(kWriting), Drawn(kOverlay, kBand), Use(kTesting)}, std::nullopt},
      {"a scene writes the mask", {Clear(), Use(kWriting), Drawn(kScene, kBand), Use(kTesting)}, std::nullopt},
      {"shadows without a mask leave counts", {Clear(), Drawn(kScene), Use(kWriting), Drawn(kViewport, kBand), Use(kTesting)},
       std::nullopt},
      {"sprites without a mask write nothing", {Clear(), Drawn(kOverlay), Use(kWriting), Drawn(kViewport, kBand), Use(kTesting)},
       kBand},
      {"a masked scene puts the mask back", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Use(kTesting), Drawn(kScene)}, kBand},
      {"masking off", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Use(kOff)}, std::nullopt},
      {"masking on again", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Use(kOff), Use(kTesting)}, kBand},
      {"cleared inside the mask", {Clear(), Use(kWriting), Drawn(kViewport, kBand), Use(kTesting), Clear()}, PixelRect{}},
      {"a mask never written shows nothing", {Clear(), Use(kTesting)}, PixelRect{}},
      {"still writing", {Clear(), Use(kWriting), Drawn(kViewport, kBand)}, std::nullopt},
  };
  for (const auto& c : cases) {
    StencilMask mask;
    mask.bounded = true;  // what a frame before left must not count
    StartMaskFrame(mask);
    for (const Step& step : c.steps) {
      if (step.kind == Step::kClear) MaskCleared(mask);
      if (step.kind == Step::kUse) MaskUseSet(mask, step.use);
      if (step.kind == Step::kDrawn) MaskCommandDrawn(mask, step.drawing, step.viewport);
    }
    EXPECT_EQ(MaskScissor(mask, kOverlay), c.scissor) << c.what;
    EXPECT_EQ(MaskScissor(mask, kScene), c.scissor) << c.what;
    // Commands that draw nothing (a clear among them) are never scissored.
    EXPECT_EQ(MaskScissor(mask, CommandDrawing::None), std::nullopt) << c.what;
  }
}

TEST(StencilMask, RectanglesAtTheEndsOfTheRange) {
  const PixelRect huge{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX};
  EXPECT_EQ(Intersection(huge, kWindow), PixelRect{});
  EXPECT_EQ(Intersection(kBand, kCorner), PixelRect{});
  EXPECT_EQ(Intersection(kWindow, kCorner), kCorner);
  EXPECT_EQ(BoundingRect(PixelRect{}, kCorner), kCorner);
  EXPECT_EQ(BoundingRect(PixelRect{INT32_MIN, 0, 10, 10}, huge), std::nullopt);
  // A mask whose bounds cannot be held is a mask of unknown extent, never a smaller one.
  StencilMask mask;
  MaskCleared(mask);
  MaskUseSet(mask, StencilUse::Writing);
  MaskCommandDrawn(mask, kViewport, PixelRect{INT32_MIN, 0, 10, 10});
  MaskCommandDrawn(mask, kViewport, huge);
  MaskUseSet(mask, StencilUse::Testing);
  EXPECT_EQ(MaskScissor(mask, kOverlay), std::nullopt);
}

}  // namespace
