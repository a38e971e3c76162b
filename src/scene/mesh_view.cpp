#include "scene/mesh_view.h"

bool MeshWhole(const SceneObject& object) {
  const MeshView mesh(object);
  if (!mesh.Drawable() || !mesh.BumpArraysHold() || mesh.faceNormals != mesh.faces || mesh.faceFlags != mesh.faces)
    return false;
  for (size_t f = 0; f < mesh.faces; ++f)
    if (!mesh.FaceInside(f)) return false;
  return true;
}
