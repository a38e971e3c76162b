// Picture operations: creation, move-list building, the warp, the upload into a texture, and the
// drawing operations of the picture effects. Everything here except the upload works on memory
// only and needs no GL context.
#pragma once

#include <cstdint>
#include <vector>

#include "base/spline_track.h"
#include "sprites/sprites.h"

// The pictures' own generator (spriteState.pictureRandomState): a fixed recurrence.
uint32_t NextPictureRandom();  // 0 to 65535

void InitPicture(Picture& picture, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue);
// Rebuilds up to count entries of nextMoveList; the finished list becomes the primary one.
void BuildMoveList(Picture& picture, uint32_t count, float rotationAmount, float scaling, uint8_t radialMode);

// The feedback warp: samples pixels through the blend of the primary list and `second` into
// backPixels, then swaps the buffers. `second` must have one entry per pixel, each inside the picture.
void ApplyMoveLists(Picture& picture, const std::vector<MoveEntry>& second, int32_t blend);
// The same arithmetic, one byte at a time: the reference the packed version is checked against.
void ApplyMoveListsScalar(Picture& picture, const std::vector<MoveEntry>& second, int32_t blend);

// Copies the pixels into the lower-left corner of an existing texture, clipped to the texture.
void UploadPixelsToTexture(const uint32_t* pixels, int32_t width, int32_t height, GLuint texture);

// A W x H buffer of pixel words that the drawing operations clip against.
struct PixelCanvas {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
};

void BlendPixel(const PixelCanvas& canvas, int64_t x, int64_t y, uint32_t colour);
void PutPixel(const PixelCanvas& canvas, int64_t x, int64_t y, uint32_t colour);
void BlitImage(const PixelCanvas& canvas, const uint32_t* source, int32_t width, int32_t height, int64_t cx,
               int64_t cy, int32_t mode);
void DrawJitterCircle(const PixelCanvas& canvas, int64_t cx, int64_t cy, int64_t radius, uint32_t colour);
void SprayTrack(const PixelCanvas& canvas, const SplineTrack& track, float f, uint32_t colour);

// Draws the oscillating bitmap and the pattern of `style` (0 rings, 1 strokes, 10 spectrum dots,
// 11 spectrum circles) into the picture's pixels.
void DrawPictureEffect(Picture& picture, uint32_t t, int32_t style, int64_t amount, float speed);

inline uint32_t PixelWord(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0) {
  return red | green << 8 | blue << 16 | alpha << 24;
}
