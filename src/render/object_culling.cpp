#include <GL/gl.h>

#include "render/draw_object.h"
#include "render/transforms.h"

namespace {

enum Plane { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8, kFar = 16, kNear = 32, kAllPlanes = 63 };

}  // namespace

int PlanesBeyond(const WindowProjection& view, Vec3 corner, GLdouble& depth) {
  GLdouble x = 0, y = 0;
  depth = 0;
  if (!ProjectToWindow(view, corner, x, y, depth)) return kAllPlanes;
  // Window coordinates relative to the viewport's corner.
  x -= view.viewport[0];
  y -= view.viewport[1];
  return (x < 0 ? kLeft : 0) | (x >= view.viewport[2] ? kRight : 0) | (y < 0 ? kBelow : 0) |
         (y >= view.viewport[3] ? kAbove : 0) | (depth > 1 ? kFar : 0) | (depth < 0 ? kNear : 0);
}

bool BoxOutsideView(const WindowProjection& view, const std::array<Vec3, 8>& corners) {
  int common = kAllPlanes;
  GLdouble depth = 0;
  for (const Vec3& corner : corners) common &= PlanesBeyond(view, corner, depth);
  return common != 0;
}

void CullObject(SceneObject& object) {
  object.visible = 1;
  if (!object.drawn) return;
  const WindowProjection view = ReadWindowProjection();
  float lod = 1;
  int common = kAllPlanes;
  for (const Vec3& corner : object.boxCorners) {
    GLdouble z = 0;
    const int beyond = PlanesBeyond(view, corner, z);
    if (beyond != kAllPlanes && z >= 0 && z <= 1) lod *= static_cast<float>(z);
    common &= beyond;
  }
  object.furLodFactor = 1 - 0.75f * lod;
  if (common != 0) object.visible = 0;
}
