#include "scene/object_geometry.h"

#include <algorithm>

#include "scene/mesh_view.h"

void RecomputeFaceNormals(SceneObject& object) {
  const MeshView mesh(object);
  if (object.faceNormals.size() < mesh.faces) object.faceNormals.resize(mesh.faces);
  for (size_t f = 0; f < mesh.faces; ++f) {
    if (!mesh.FaceInside(f)) continue;
    const Vec3 a = mesh.Corner(f, 0);
    object.faceNormals[f] = Cross(mesh.Corner(f, 1) - a, mesh.Corner(f, 2) - a);
  }
}

void MorphKeyShapes(SceneObject& object, int32_t time) {
  const int32_t frames = std::min(object.vertexFrameCount, static_cast<int32_t>(object.vertexFrames.size()));
  if (frames <= 1 || object.morphFrameTime <= 0) return;
  const int64_t cycle = static_cast<int64_t>(frames) * object.morphFrameTime;
  // A floored modulo: a negative time runs the loop backwards instead of indexing before it.
  const int64_t p = ((static_cast<int64_t>(time) % cycle) + cycle) % cycle;
  const int32_t k = static_cast<int32_t>(p / object.morphFrameTime);
  const int32_t k2 = k + 1 > frames - 1 ? 0 : k + 1;
  const float f = static_cast<float>(p % object.morphFrameTime) / static_cast<float>(object.morphFrameTime);
  const std::vector<Vec3>& a = object.vertexFrames[k];
  const std::vector<Vec3>& b = object.vertexFrames[k2];
  const size_t n = std::min({a.size(), b.size(), MeshView(object).vertices});
  for (size_t i = 0; i < n; ++i) object.vertices[i] = b[i] * f + a[i] * (1.0f - f);
  if (object.castsShadow) RecomputeFaceNormals(object);
}
