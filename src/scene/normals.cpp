#include <cstddef>

#include "base/display_config.h"
#include "scene/mesh_preparation.h"
#include "scene/position_groups.h"

namespace {

constexpr Vec3 kFallbackNormal{kFallbackNormalComponent, kFallbackNormalComponent,
                               kFallbackNormalComponent};
constexpr Vec3 kZero{};

bool FaceIsValid(const Face& face, int32_t vertexCount) {
  for (int32_t index : face) {
    if (index < 0 || index >= vertexCount) return false;
  }
  return true;
}

}  // namespace

bool SameVertex(const std::vector<Vec3>& vertices, int32_t i, int32_t j) {
  return i == j || vertices[i] == vertices[j];
}

void ComputeMeshNormals(const std::vector<Vec3>& vertices, int32_t vertexCount, const std::vector<Face>& faces,
                        int32_t faceCount, std::vector<Vec3>& normals, std::vector<Vec3>& faceNormals) {
  if (normals.size() < static_cast<size_t>(vertexCount)) normals.resize(vertexCount);
  if (faceNormals.size() < static_cast<size_t>(faceCount)) faceNormals.resize(faceCount);
  std::vector<Vec3> sums(vertexCount);
  for (int32_t f = 0; f < faceCount; ++f) {
    const Face& face = faces[f];
    if (!FaceIsValid(face, vertexCount)) continue;
    const Vec3 a = vertices[face[0]];
    Vec3 n = Cross(vertices[face[1]] - a, vertices[face[2]] - a);
    if (n == kZero) n = kFallbackNormal;
    for (int32_t index : face) sums[index] += n;
    Normalize(n);
    faceNormals[f] = n;
  }
  // Each group of equal positions sums its members in index order, the first member holding the
  // running total, which is the order a pairwise walk over later duplicates adds them in.
  const std::vector<int32_t> first = FirstEqualPosition(vertices, vertexCount);
  for (int32_t i = 0; i < vertexCount; ++i) {
    if (first[i] != i) sums[first[i]] += sums[i];
  }
  for (int32_t i = 0; i < vertexCount; ++i) {
    Vec3 n = sums[first[i]];
    if (n == kZero) {
      n = kFallbackNormal;
    } else {
      Normalize(n);
    }
    normals[i] = n;
  }
}

void ComputeNormals(SceneObject& object) {
  ComputeMeshNormals(object.vertices, object.vertexCount, object.faces, object.faceCount, object.normals,
                     object.faceNormals);
}

std::array<Vec3, 8> BoxCorners(Vec3 lo, Vec3 hi) {
  return {Vec3{lo.x, lo.y, lo.z}, Vec3{lo.x, lo.y, hi.z}, Vec3{hi.x, lo.y, lo.z},
          Vec3{hi.x, lo.y, hi.z}, Vec3{lo.x, hi.y, lo.z}, Vec3{lo.x, hi.y, hi.z},
          Vec3{hi.x, hi.y, lo.z}, Vec3{hi.x, hi.y, hi.z}};
}

void ComputeBoundingBox(SceneObject& object) {
  Vec3 lo{10000000.0f, 10000000.0f, 10000000.0f};
  Vec3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int32_t i = 0; i < object.vertexCount; ++i) {
    const Vec3 v = object.vertices[i];
    if (v.x < lo.x) lo.x = v.x;
    if (v.y < lo.y) lo.y = v.y;
    if (v.z < lo.z) lo.z = v.z;
    if (v.x > hi.x) hi.x = v.x;
    if (v.y > hi.y) hi.y = v.y;
    if (v.z > hi.z) hi.z = v.z;
  }
  object.boxCorners = BoxCorners(lo, hi);
}

void BuildTangentFrames(SceneObject& object) {
  if (object.dummy || object.dot3On) return;
  Vec3 up{1.0f, 1.0f, 1.0f};
  Normalize(up);
  const size_t count = static_cast<size_t>(object.vertexCount);
  object.tangents.resize(count > object.tangents.size() ? count : object.tangents.size());
  object.binormals.resize(object.tangents.size());
  for (size_t i = 0; i < count && i < object.normals.size(); ++i) {
    Vec3 tangent = Cross(object.normals[i], up);
    Normalize(tangent);
    Vec3 binormal = Cross(object.normals[i], tangent);
    Normalize(binormal);
    object.tangents[i] = tangent;
    object.binormals[i] = binormal;
  }
}
