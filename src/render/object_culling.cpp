#include <GL/gl.h>

#include "render/draw_object.h"
#include "render/shadow_volumes.h"
#include "render/transforms.h"

namespace {

enum Plane { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8, kFar = 16, kNear = 32, kAllPlanes = 63 };

// The view planes (one bit each) that a projected point lies beyond, with its window position
// relative to the viewport's corner; a point that cannot be projected lies beyond all six.
int PlanesBeyond(const WindowProjection& view, Vec3 corner, GLdouble& x, GLdouble& y, GLdouble& depth) {
  x = y = depth = 0;
  if (!ProjectToWindow(view, corner, x, y, depth)) return kAllPlanes;
  x -= view.viewport[0];
  y -= view.viewport[1];
  return (x < 0 ? kLeft : 0) | (x >= view.viewport[2] ? kRight : 0) | (y < 0 ? kBelow : 0) |
         (y >= view.viewport[3] ? kAbove : 0) | (depth > 1 ? kFar : 0) | (depth < 0 ? kNear : 0);
}

}  // namespace

bool BoxOutsideView(const WindowProjection& view, const std::array<Vec3, 8>& corners) {
  int common = kAllPlanes;
  GLdouble x = 0, y = 0, depth = 0;
  for (const Vec3& corner : corners) common &= PlanesBeyond(view, corner, x, y, depth);
  return common != 0;
}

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
    const int beyond = PlanesBeyond(view, object.boxCorners[k], x, y, z);
    if (beyond != kAllPlanes) {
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
