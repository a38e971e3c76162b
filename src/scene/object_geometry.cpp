#include "scene/object_geometry.h"

#include <algorithm>

void RecomputeFaceNormals(SceneObject& object) {
  const size_t faces = std::min(object.faces.size(), static_cast<size_t>(std::max(object.faceCount, 0)));
  if (object.faceNormals.size() < faces) object.faceNormals.resize(faces);
  const size_t n = std::min(object.vertices.size(), static_cast<size_t>(std::max(object.vertexCount, 0)));
  for (size_t f = 0; f < faces; ++f) {
    const Face& face = object.faces[f];
    if (face[0] < 0 || face[1] < 0 || face[2] < 0 || static_cast<size_t>(face[0]) >= n ||
        static_cast<size_t>(face[1]) >= n || static_cast<size_t>(face[2]) >= n)
      continue;
    const Vec3 a = object.vertices[face[0]];
    object.faceNormals[f] = Cross(object.vertices[face[1]] - a, object.vertices[face[2]] - a);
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
  const size_t n = std::min({a.size(), b.size(), object.vertices.size(),
                             static_cast<size_t>(std::max(object.vertexCount, 0))});
  for (size_t i = 0; i < n; ++i) object.vertices[i] = b[i] * f + a[i] * (1.0f - f);
  if (object.castsShadow) RecomputeFaceNormals(object);
}
