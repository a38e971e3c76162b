#include <GL/gl.h>

#include "render/draw_object.h"
#include "render/shadow_volumes.h"
#include "render/transforms.h"

namespace {

enum Plane { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8, kFar = 16, kNear = 32, kAllPlanes = 63 };

}  // namespace

CornerVectors CullObject(SceneObject& object) {
  CornerVectors vectors{};
  object.visible = 1;
  if (!object.drawn) return vectors;
  const WindowProjection view = ReadWindowProjection();
  const GLint* viewport = view.viewport;
  float lod = 1;
  int common = kAllPlanes;
  for (size_t k = 0; k < object.boxCorners.size(); ++k) {
    GLdouble x = 0, y = 0, z = 0;
    int beyond = kAllPlanes;
    if (ProjectToWindow(view, object.boxCorners[k], x, y, z)) {
      // Window coordinates relative to the viewport's corner.
      x -= viewport[0];
      y -= viewport[1];
      beyond = (x < 0 ? kLeft : 0) | (x >= viewport[2] ? kRight : 0) | (y < 0 ? kBelow : 0) |
               (y >= viewport[3] ? kAbove : 0) | (z > 1 ? kFar : 0) | (z < 0 ? kNear : 0);
      if (z >= 0 && z <= 1) lod *= static_cast<float>(z);
      vectors[k] = {static_cast<float>(x - 0.5 * viewport[2]), static_cast<float>(y - 0.5 * viewport[3]),
                    static_cast<float>(z)};
    }
    common &= beyond;
  }
  object.furLodFactor = 1 - 0.75f * lod;
  if (common != 0) object.visible = 0;
  return vectors;
}
