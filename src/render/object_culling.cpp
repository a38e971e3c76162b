#include <GL/gl.h>

#include "render/draw_object.h"
#include "render/transforms.h"

void CullObject(SceneObject& object) {
  object.visible = 1;
  if (!object.drawn) return;
  const WindowProjection view = ReadWindowProjection();
  float lod = 1;
  int common = kAllWindowPlanes;
  for (const Vec3& corner : object.boxCorners) {
    GLdouble z = 0;
    common &= WindowPlanesBeyond(view, corner, z);
    if (z >= 0 && z <= 1) lod *= static_cast<float>(z);
  }
  object.furLodFactor = 1 - 0.75f * lod;
  if (common != 0) object.visible = 0;
}
