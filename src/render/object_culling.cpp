#include <GL/gl.h>

#include "render/draw_object.h"
#include "render/shadow_volumes.h"
#include "render/transforms.h"

CornerVectors CullObject(SceneObject& object) {
  CornerVectors vectors{};
  object.visible = 1;
  if (!object.drawn) {
    MarkShadowReceiversUnbounded();
    return vectors;
  }
  const WindowProjection view = ReadWindowProjection();
  const GLint* viewport = view.viewport;
  float lod = 1;
  int common = kAllWindowPlanes;
  for (size_t k = 0; k < object.boxCorners.size(); ++k) {
    GLdouble x = 0, y = 0, z = 0;
    const int beyond = WindowPlanesBeyond(view, object.boxCorners[k], x, y, z);
    common &= beyond;
    if (beyond == kAllWindowPlanes) {
      // A corner that cannot be projected keeps (0, 0, 0): its depth 0 takes the product with it,
      // so an object reaching into the eye's plane keeps all its fur layers.
      lod = 0;
      continue;
    }
    if (z >= 0 && z <= 1) lod *= static_cast<float>(z);
    vectors[k] = {static_cast<float>(x - 0.5 * viewport[2]), static_cast<float>(y - 0.5 * viewport[3]),
                  static_cast<float>(z)};
  }
  object.furLodFactor = 1 - 0.75f * lod;
  if (common != 0) object.visible = 0;
  if (object.visible) AddShadowReceiver(view, object.boxCorners);
  return vectors;
}
