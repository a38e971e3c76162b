// Where the timeline's stencil mask can hold anything but 0. Drawing inside the mask (GL STATE
// STENCIL 1: a fragment passes where the stencil is not 0, and nothing writes the stencil) shows
// nowhere else, so the player scissors it to the mask's bounds: the scissor drops exactly fragments
// the stencil test would reject, and the rasteriser never visits the rest of the window (a masked
// scene's flares and fur are full-screen quads that show in a narrow band).
//
// A pure record that the commands report to, one per frame (a GRAB's nested frame reports into the
// same one: it draws into the same stencil). It is conservative: whatever may write the stencil
// where the record cannot say leaves the mask unbounded, and an unbounded mask is never scissored.
//   - A frame starts unbounded: the stencil holds whatever the frame before left.
//   - A clear of the stencil bounds it to nothing (a clear covers at least the drawable part of the
//     window; outside it nothing is drawn, so it needs no bounds).
//   - While the mask is written (STENCIL 0) every fragment writes 1: a full-viewport quad adds its
//     viewport; any other drawing makes the mask unbounded.
//   - Scenes count their shadows in the stencil. Inside a mask they count only where it is set and
//     put it back; without one they may leave counts anywhere, which makes the mask unbounded.
//   - Sprites never write the stencil outside mask writing (their stencil operations keep).
#pragma once

#include <cstdint>
#include <optional>

#include "gl/pixel_rect.h"
#include "sequence/sequence.h"

// What the timeline's STENCIL state asks of the drawing that follows (values -1, 0 and 1).
enum class StencilUse { Off, Writing, Testing };

struct StencilMask {
  StencilUse use = StencilUse::Off;
  bool bounded = false;  // the stencil is 0 outside bounds
  PixelRect bounds;
};

// A top-level frame begins.
void StartMaskFrame(StencilMask& mask);
void MaskCleared(StencilMask& mask);
void MaskUseSet(StencilMask& mask, StencilUse use);
// A command that draws as drawing says was played; viewport is the viewport it drew in.
void MaskCommandDrawn(StencilMask& mask, CommandDrawing drawing, const PixelRect& viewport);
// The rectangle to scissor a command to, or nothing when it may draw anywhere.
std::optional<PixelRect> MaskScissor(const StencilMask& mask, CommandDrawing drawing);
