// The per-frame rebuild of a flexible object's curved display mesh from its control vertices.
#include <array>

#include "base/spline_track.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"

namespace {

constexpr int32_t kCurveEndTime = 1000000;

// One end of an edge curve: which curve (control edge) and whether it is the curve's start.
struct CurveEnd {
  int32_t edge = 0;
  bool atStart = true;
};

// Display vertex d steps along the curve from the given end.
int32_t PointFrom(CurveEnd end, int32_t d, int32_t n) { return end.edge * n + (end.atStart ? d : n - 1 - d); }

CurveEnd OtherEnd(CurveEnd end) { return {end.edge, !end.atStart}; }

void BuildEdgeCurves(SceneObject& object, SplineTrack& track) {
  const FlexBlock& block = object.flexBlocks[0];
  const std::vector<Vec3>& V = block.controlVertices;
  const std::vector<Vec3>& N = block.controlNormals;
  const float t = block.thickness, c = block.curvature;
  const int32_t n = block.edgePoints;
  for (int32_t e = 0; e < block.controlEdgeCount; ++e) {
    int32_t e1 = 0, e2 = 0;
    FlexEdgeEnds(block, e, V, e1, e2);
    const Vec3 p0 = V[e1] + N[e1] * t;
    const Vec3 p2 = V[e2] + N[e2] * t;
    const Vec3 pm = (V[e1] + V[e2]) * 0.35f + (p0 + p2) * 0.15f;
    track.count = 0;
    AddKey(track, 0, 0.0f, p0.x, p0.y, p0.z);
    AddKey(track, kCurveEndTime / 2, 0.5f, pm.x, pm.y, pm.z);
    AddKey(track, kCurveEndTime, 0.0f, p2.x, p2.y, p2.z);
    ComputeTangents(track);
    // The reflected end tangents make the curve leave each end along the surface, not the chord.
    const Vec3 t0 = (pm - (p0 + Reflect(N[e1], p0 - pm))) * c;
    const Vec3 t2 = ((p2 + Reflect(N[e2], p2 - pm)) - pm) * c;
    track.keys[0].tangent[0] = t0.x, track.keys[0].tangent[1] = t0.y, track.keys[0].tangent[2] = t0.z;
    track.keys[2].tangent[0] = t2.x, track.keys[2].tangent[1] = t2.y, track.keys[2].tangent[2] = t2.z;
    for (int32_t i = 0; i < n; ++i) {
      Vec3& out = object.vertices[e * n + i];
      EvaluateTrack(track, static_cast<int32_t>(static_cast<int64_t>(i) * kCurveEndTime / (n - 1)), out.x, out.y,
                    out.z);
    }
  }
}

// The curves of each control face, in the order the edges hand them out.
std::vector<std::array<int32_t, 3>> FaceCurves(const FlexBlock& block) {
  std::vector<std::array<int32_t, 3>> curves(block.controlFaceCount, {0, 0, 0});
  std::vector<int32_t> received(block.controlFaceCount, 0);
  for (int32_t e = 0; e < block.controlEdgeCount; ++e) {
    for (int32_t face : {block.controlEdges[e].faceA, block.controlEdges[e].faceB}) {
      if (received[face] < 3) curves[face][received[face]] = e;
      ++received[face];
    }
  }
  return curves;
}

// The end of curve `edge` lying at position p (its start checked first), or none.
bool EndAt(const SceneObject& object, int32_t edge, int32_t n, Vec3 p, CurveEnd& end) {
  if (object.vertices[edge * n] == p) {
    end = {edge, true};
    return true;
  }
  if (object.vertices[edge * n + n - 1] == p) {
    end = {edge, false};
    return true;
  }
  return false;
}

// The end of curve 1 or 2 (checked in that order) at p; curve `fallback`'s start when neither.
CurveEnd MeetingEnd(const SceneObject& object, const std::array<int32_t, 3>& c, int32_t n, Vec3 p, int fallback) {
  CurveEnd end{c[fallback], true};
  if (!EndAt(object, c[1], n, p, end)) EndAt(object, c[2], n, p, end);
  return end;
}

struct Emitter {
  SceneObject& object;
  int32_t next = 0;
  void operator()(int32_t a, int32_t b, int32_t c, Vec3 normal) {
    object.faces[next] = {a, b, c};
    object.faceNormals[next] = normal;
    ++next;
  }
};

// The strip of triangles between curves X and Y from their shared corner out to their midpoints.
void EmitCorner(Emitter& emit, CurveEnd x, CurveEnd y, Vec3 o, Vec3 faceNormal, int32_t n) {
  const std::vector<Vec3>& v = emit.object.vertices;
  const int32_t h = n / 2;
  int32_t a = PointFrom(x, h, n), b = PointFrom(y, h, n);
  for (int32_t d = h - 1; d >= 0; --d) {
    const Vec3 w = Cross(v[b] - o, v[a] - o);
    const bool front = Dot(w, faceNormal) >= 0;
    const int32_t xd = PointFrom(x, d, n), yd = PointFrom(y, d, n);
    if (d == 0) {
      front ? emit(a, b, yd, w) : emit(b, a, yd, w * -1.0f);
    } else if (front) {
      emit(a, b, xd, w);
      emit(yd, xd, b, w);
    } else {
      emit(b, a, yd, w * -1.0f);
      emit(xd, yd, a, w * -1.0f);
    }
    a = xd;
    b = yd;
  }
}

void EmitPatch(Emitter& emit, const std::array<int32_t, 3>& c, Vec3 faceNormal, int32_t n) {
  const std::vector<Vec3>& v = emit.object.vertices;
  const CurveEnd c0{c[0], true};
  const CurveEnd q = MeetingEnd(emit.object, c, n, v[PointFrom(c0, 0, n)], 1);
  const CurveEnd r = MeetingEnd(emit.object, c, n, v[PointFrom(c0, n - 1, n)], 2);
  const int32_t h = n / 2;
  const int32_t m0 = PointFrom(c0, h, n), mq = PointFrom(q, h, n), mr = PointFrom(r, h, n);
  const Vec3 m = Cross(v[mq] - v[m0], v[mr] - v[m0]);
  Dot(m, faceNormal) >= 0 ? emit(m0, mq, mr, m) : emit(m0, mr, mq, m * -1.0f);
  EmitCorner(emit, c0, q, v[mr], faceNormal, n);
  EmitCorner(emit, OtherEnd(c0), r, v[mq], faceNormal, n);
  EmitCorner(emit, OtherEnd(q), OtherEnd(r), v[m0], faceNormal, n);
}

bool DisplayMeshSized(const SceneObject& object) {
  const FlexBlock& block = object.flexBlocks[0];
  const int32_t n = block.edgePoints;
  return n >= 3 && object.vertexCount == block.controlEdgeCount * n &&
         object.faceCount == block.controlFaceCount * (6 * (n / 2) - 2) &&
         object.vertices.size() >= static_cast<size_t>(object.vertexCount) &&
         object.normals.size() >= static_cast<size_t>(object.vertexCount) &&
         object.faces.size() >= static_cast<size_t>(object.faceCount) &&
         object.faceNormals.size() >= static_cast<size_t>(object.faceCount);
}

}  // namespace

void RebuildFlexMesh(SceneObject& object) {
  if (object.flexBlocks.size() != kFlexBlockCount || !DisplayMeshSized(object)) return;
  FlexBlock& block = object.flexBlocks[0];
  ComputeMeshNormals(block.controlVertices, block.controlVertexCount, block.controlFaces, block.controlFaceCount,
                     block.controlNormals, block.controlFaceNormals);
  SplineTrack track;
  InitTrack(track, 3);
  BuildEdgeCurves(object, track);
  const int32_t n = block.edgePoints;
  const std::vector<std::array<int32_t, 3>> curves = FaceCurves(block);
  Emitter emit{object};
  for (int32_t f = 0; f < block.controlFaceCount; ++f) EmitPatch(emit, curves[f], block.controlFaceNormals[f], n);
  for (int32_t i = 0; i < object.vertexCount; ++i) object.normals[i] = Vec3{};
  for (int32_t f = 0; f < object.faceCount; ++f)
    for (int32_t corner : object.faces[f]) object.normals[corner] += object.faceNormals[f];
}
