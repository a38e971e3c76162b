// Where a texture can add light. Flares are drawn additively (GL_SRC_ALPHA, GL_ONE) with the texture
// modulating their colour, so where every texel a sample filters has zero colour the quad adds
// nothing: a flare quad changes pixels only where it shows the texels inside this hull, and the
// software renderer is spared the rest of the quad by a scissor around it. Alpha does not decide:
// a linear filter between a coloured texel of alpha 0 and a black one of alpha 1 gives both.
// The hull is an octagon over texel indices (bounds on x, y, x + y and x - y), found once from the
// pixels when a texture is made. It stays known per GL texture name only while nothing writes into
// that texture: every writer forgets it, and an unknown hull means the whole texture.
#pragma once

#include <GL/gl.h>

#include <cstdint>

struct TexelHull {
  bool empty = true;  // no texel adds anything
  int32_t width = 0;  // of the texture, in texels
  int32_t height = 0;
  // Over the indices (x, y) of the texels that add something; row 0 is the first row uploaded.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  int32_t minSum = 0, maxSum = 0;    // x + y
  int32_t minDiff = 0, maxDiff = 0;  // x - y
  bool operator==(const TexelHull&) const = default;
};

// rgba: width x height texels of 4 bytes.
TexelHull FindTexelHull(const uint8_t* rgba, int32_t width, int32_t height);

constexpr int kHullMaxCorners = 8;
// The hull in texture coordinates (0 to 1 both ways, s along x, t along y), widened by a texel on
// every side so that a linear filter's reach stays inside, and cut to the texture: a convex polygon
// of up to kHullMaxCorners corners, counter-clockwise. Returns the number of corners (0 when empty).
int HullCorners(const TexelHull& hull, float corners[kHullMaxCorners][2]);

void RecordTexelHull(GLuint texture, const TexelHull& hull);
void ForgetTexelHull(GLuint texture);
// Null when the texture's hull is not known.
const TexelHull* KnownTexelHull(GLuint texture);
