// The current GL matrices and viewport, read once to project many points to window coordinates
// (culling, flares, particles, terrain, refraction).
#pragma once

#include <GL/gl.h>

#include "base/vec_math.h"

struct WindowProjection {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
};
WindowProjection ReadWindowProjection();
// gluProject of p into x, y (window pixels) and z (depth 0 to 1); false when it cannot be projected.
bool ProjectToWindow(const WindowProjection& view, Vec3 p, GLdouble& x, GLdouble& y, GLdouble& z);
