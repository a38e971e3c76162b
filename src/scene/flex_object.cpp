/*
 * Turns an object's closed triangle mesh into the control mesh of a flexible object and sizes the
 * object's own arrays as the curved display mesh built from it. SetUpFlexibleObject checks the
 * FLEX values and then the mesh, and on any problem it warns and leaves the object rigid.
 * Otherwise it copies the control mesh into block 0 and resizes the display arrays. It then builds
 * the box, the curves and the texture coordinates in that order, and finally the per-edge rest
 * lengths. FlexEdgeEnds gives every user the same two end vertices per edge, so curves, texture
 * coordinates and rest lengths run the same way.
 */
#include "scene/flex_object.h"

#include <algorithm>
#include <cmath>

#include "base/report.h"
#include "base/spline_track.h"
#include "data/convert.h"
#include "scene/mesh_preparation.h"

namespace {

// A display mesh beyond this would take gigabytes; no real curve needs that many points.
constexpr int64_t kMaxDisplayElements = 4000000;
constexpr float kMaxEdgePointsValue = 1000000.0f;
constexpr float kCollisionRangeFactor = 0.3333f;

void Refuse(const SceneObject& object, const std::string& why) {
  Warn("scene", "flexible object \"" + object.name + "\" is drawn rigid: " + why);
}

bool FaceNamesVertices(const Face& face, int32_t vertexCount) {
  for (int32_t index : face)
    if (index < 0 || index >= vertexCount) return false;
  return true;
}

// Why the mesh cannot be a control mesh, or an empty text. Every edge must join two faces and
// every face must receive exactly three edge curves, or the patches would read missing curves.
std::string ControlMeshProblem(const SceneObject& object) {
  // Counts that are negative or larger than the arrays are rejected first, because every later
  // loop indexes by them.
  if (object.vertices.size() < static_cast<size_t>(object.vertexCount) ||
      object.faces.size() < static_cast<size_t>(object.faceCount) || object.vertexCount < 0 || object.faceCount < 0)
    return "its mesh arrays are incomplete";
  if (object.edgeCount <= 0 || object.edges.size() < static_cast<size_t>(object.edgeCount))
    return "its mesh has no edges";
  for (int32_t f = 0; f < object.faceCount; ++f)
    if (!FaceNamesVertices(object.faces[f], object.vertexCount)) return "a face names a missing vertex";
  std::vector<int32_t> curves(object.faceCount, 0);
  for (int32_t e = 0; e < object.edgeCount; ++e) {
    const EdgeRecord edge = object.edges[e];
    // Any border record counts as an open mesh, because a patch needs a curve on each of its three
    // sides.
    if (edge.faceB >= kBorderEdge) return "its mesh is open (it has border edges)";
    if (edge.faceA >= object.faceCount || edge.faceB >= object.faceCount) return "an edge names a missing face";
    ++curves[edge.faceA];
    ++curves[edge.faceB];
  }
  // Each edge gives one curve to both its faces, so a face with other than 3 would leave a patch
  // reading a curve that is missing or duplicated.
  for (int32_t count : curves)
    if (count != 3) return "its mesh is not closed (a face does not have three neighbours)";
  const int64_t n = FlexEdgePoints(object.flexValues[10]);
  const int64_t h = n / 2;
  // Each edge becomes n display vertices, and each face becomes one centre triangle plus three
  // corner strips of 2h - 1. With n = 5 and h = 2, that is 10 triangles per face. The int64 n
  // keeps both products from overflowing.
  if (object.edgeCount * n > kMaxDisplayElements || object.faceCount * (6 * h - 2) > kMaxDisplayElements)
    return "its curved mesh would be too large";
  return {};
}

void CopyControlMesh(SceneObject& object, FlexBlock& block) {
  block.controlVertexCount = object.vertexCount;
  block.controlFaceCount = object.faceCount;
  block.controlEdgeCount = object.edgeCount;
  block.controlVertices.assign(object.vertices.begin(), object.vertices.begin() + object.vertexCount);
  // Normals shorter than the vertex count are padded with default vectors, and longer ones are
  // cut.
  block.controlNormals = object.normals;
  block.controlNormals.resize(object.vertexCount);
  block.controlFaces.assign(object.faces.begin(), object.faces.begin() + object.faceCount);
  block.controlFaceNormals = object.faceNormals;
  block.controlFaceNormals.resize(object.faceCount);
  block.controlEdges.assign(object.edges.begin(), object.edges.begin() + object.edgeCount);
  block.particleState.assign(object.vertexCount, ParticleState{});
  block.restLengths.assign(object.edgeCount, 0.0f);
  // The object's edge list is emptied so that it can later describe the display mesh.
  object.edges.clear();
  object.edgeCount = 0;
}

void StoreParameters(FlexBlock& block, const std::array<float, 11>& v) {
  block.springStiffness = v[0];
  block.springDamping = v[1];
  block.collisionRange = v[2] * kCollisionRangeFactor;
  // A mass of zero or below is stored as 0 with inverse mass 0, which avoids dividing by it.
  block.mass = v[3] > 0 ? v[3] : 0.0f;
  block.inverseMass = v[3] > 0 ? 1.0f / v[3] : 0.0f;
  block.drag = v[4];
  block.gravity = {v[5], v[6], v[7]};
  block.thickness = v[8];
  block.thicknessSquared = v[8] * v[8];
  block.curvature = v[9];
  block.edgePoints = FlexEdgePoints(v[10]);
}

void ResizeDisplayMesh(SceneObject& object, int32_t n) {
  const FlexBlock& block = object.flexBlocks[0];
  object.vertexCount = block.controlEdgeCount * n;
  // Same per-face count as the size check in ControlMeshProblem; RebuildFlexMesh rejects arrays
  // not sized exactly this way.
  object.faceCount = block.controlFaceCount * (6 * (n / 2) - 2);
  object.vertices.resize(object.vertexCount);
  object.texCoords.resize(object.vertexCount);
  object.normals.resize(object.vertexCount);
  object.faces.resize(object.faceCount);
  object.faceNormals.resize(object.faceCount);
  object.faceFlags.resize(object.faceCount);
}

// Texture coordinates run along each curve from its first end vertex's to its second's.
void InterpolateTexCoords(SceneObject& object, const std::vector<TexCoord>& control) {
  const FlexBlock& block = object.flexBlocks[0];
  const int32_t n = block.edgePoints;
  // n is at least 3 after the checks, so the step never divides by zero; d = 0 gets the first
  // end's coordinate and d = n - 1 the second's.
  const float step = 1.0f / static_cast<float>(n - 1);
  for (int32_t e = 0; e < block.controlEdgeCount; ++e) {
    int32_t e1 = 0, e2 = 0;
    FlexEdgeEnds(block, e, block.controlVertices, e1, e2);
    const TexCoord t1 = control[e1], t2 = control[e2];
    for (int32_t d = 0; d < n; ++d) {
      const float x = static_cast<float>(d) * step;
      object.texCoords[e * n + d] = {t1.u * (1 - x) + t2.u * x, t1.v * (1 - x) + t2.v * x};
    }
  }
}

}  // namespace

int32_t FlexEdgePoints(float value11) {
  const int32_t n = RoundHalfEven(value11);
  // Rounds half to even and then makes the result odd, so each curve has a middle point at n / 2.
  // For example, 4 becomes 5, 3 stays 3, and 2.5 rounds to 2 and becomes 3.
  return IsOdd(n) ? n : n + 1;
}

std::string FlexValuesProblem(const std::array<float, 11>& values) {
  for (float value : values)
    if (!std::isfinite(value)) return "a FLEX value is not a finite number";
  if (RoundHalfEven(values[10]) < 3) return "FLEX value 11 (points per curve) is below 3";
  // Checked before rounding, so FlexEdgePoints in ControlMeshProblem only ever sees finite values
  // up to 1e6.
  if (values[10] > kMaxEdgePointsValue) return "FLEX value 11 (points per curve) is too large";
  return {};
}

void FlexEdgeEnds(const FlexBlock& block, int32_t edge, const std::vector<Vec3>& positions, int32_t& first,
                  int32_t& second) {
  const Face& a = block.controlFaces[block.controlEdges[edge].faceA];
  const Face& b = block.controlFaces[block.controlEdges[edge].faceB];
  auto onB = [&](int corner) {
    return SameVertex(positions, a[corner], b[0]) || SameVertex(positions, a[corner], b[1]) ||
           SameVertex(positions, a[corner], b[2]);
  };
  // Takes the first two corners of face A whose position matches any corner of B, in A's corner
  // order. If corners 0 and 2 are shared, s1 = 0, corner 1 fails and s2 = 2.
  const int s1 = onB(0) ? 0 : 1;
  const int s2 = (s1 == 0 && onB(1)) ? 1 : 2;
  first = a[s1];
  second = a[s2];
}

void SetUpFlexibleObject(SceneObject& object, const std::array<float, 11>& values) {
  if (object.dummy) return;
  object.flexValues = values;
  std::string problem = FlexValuesProblem(values);
  // The mesh is checked only when the values passed, because ControlMeshProblem reads value 11.
  if (problem.empty()) problem = ControlMeshProblem(object);
  if (!problem.empty()) {
    object.flexOn = 0;
    Refuse(object, problem);
    return;
  }
  object.flexBlocks.assign(kFlexBlockCount, FlexBlock{});
  FlexBlock& block = object.flexBlocks[0];
  // Texture coordinates are saved before ResizeDisplayMesh overwrites the array, and they are cut
  // or padded to one per control vertex.
  std::vector<TexCoord> controlTexCoords(object.texCoords.begin(),
                                         object.texCoords.begin() + std::min<size_t>(object.texCoords.size(),
                                                                                      object.vertexCount));
  controlTexCoords.resize(object.vertexCount);
  // The order matters here. The copy must read the object's arrays before the resize reuses them,
  // edgePoints must be stored before the resize, and the mesh must be rebuilt before the shadow
  // edge list reads the display faces.
  CopyControlMesh(object, block);
  StoreParameters(block, values);
  ResizeDisplayMesh(object, block.edgePoints);
  object.colliderBox = 0;
  ComputeFlexBox(object);
  RebuildFlexMesh(object);
  InterpolateTexCoords(object, controlTexCoords);
  if (object.castsShadow) BuildEdgeList(object);
  // Blocks other than 0 get only zeroed particle state and vertex slots, one per control vertex.
  for (int k = 1; k < kFlexBlockCount; ++k) {
    object.flexBlocks[k].particleState.assign(block.controlVertexCount, ParticleState{});
    object.flexBlocks[k].controlVertices.assign(block.controlVertexCount, Vec3{});
  }
  for (int32_t e = 0; e < block.controlEdgeCount; ++e) {
    int32_t e1 = 0, e2 = 0;
    FlexEdgeEnds(block, e, block.controlVertices, e1, e2);
    // Rest lengths use the control positions as loaded, measured between the same end vertices
    // that the curves use.
    block.restLengths[e] = Length(block.controlVertices[e1] - block.controlVertices[e2]);
  }
}

void ComputeFlexBox(SceneObject& object) {
  if (object.flexBlocks.empty()) return;
  const FlexBlock& block = object.flexBlocks[0];
  // The box starts inverted; without control vertices it stays inverted, apart from the thickness
  // margin.
  Vec3 lo{10000000.0f, 10000000.0f, 10000000.0f};
  Vec3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
  for (const Vec3& v : block.controlVertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  const float t = block.thickness;
  // Widened by the thickness on every side, matching the offset along the normals at which the
  // curves start.
  object.boxCorners = BoxCorners(lo - Vec3{t, t, t}, hi + Vec3{t, t, t});
}
