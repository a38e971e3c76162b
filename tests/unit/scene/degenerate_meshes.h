// Meshes whose faces crowd around one position or lie on top of each other: the shapes that once
// made the mesh passes quadratic (tests and benchmarks).
#pragma once

#include <cmath>
#include <vector>

#include "scene/scene_records.h"

inline SceneObject MakeObject(std::vector<Vec3> vertices, std::vector<Face> faces) {
  SceneObject object;
  object.vertexCount = static_cast<int32_t>(vertices.size());
  object.faceCount = static_cast<int32_t>(faces.size());
  object.vertices = std::move(vertices);
  object.faces = std::move(faces);
  return object;
}

// A disc of faceCount triangles around one centre vertex (a pole of a sphere, a cone's tip).
inline SceneObject FanMesh(int faceCount) {
  std::vector<Vec3> vertices{{0, 0, 0}};
  for (int i = 0; i <= faceCount; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(faceCount + 1);
    vertices.push_back({std::cos(angle), std::sin(angle), 0.0f});
  }
  std::vector<Face> faces;
  for (int i = 1; i <= faceCount; ++i) faces.push_back({0, i, i + 1});
  return MakeObject(vertices, faces);
}

// faceCount copies of one triangle.
inline SceneObject IdenticalFacesMesh(int faceCount) {
  return MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Face>(faceCount, Face{0, 1, 2}));
}
