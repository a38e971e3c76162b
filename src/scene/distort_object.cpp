/*
 * Deforms an object's mesh each call from key shape 0, which DistortObject first captures from the
 * current vertices and normals when no key shape exists yet. RestShape clips the work to the
 * vertex count that the rest shape and the mesh view share, and it adds normals only when both
 * normal arrays are long enough. Wave, TaperTwist and Bend write the deformed vertices, and
 * TaperTwist and Bend also write normals. Each works on the rest point offset by the pivot and
 * subtracts the pivot again. Afterwards the bounding box is recomputed, and face normals are
 * recomputed only for shadow casters.
 */
#include "scene/distort_object.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "scene/mesh_preparation.h"
#include "scene/mesh_view.h"
#include "scene/object_geometry.h"

namespace {

// The rest shape, its normals (when kept) and the arrays written, all clipped to the shortest so
// that key shapes of another vertex count are never read past their end.
struct DistortArrays {
  const std::vector<Vec3>& rest;
  const std::vector<Vec3>* restNormals;
  size_t count;
};

DistortArrays RestShape(const SceneObject& object) {
  const std::vector<Vec3>& rest = object.vertexFrames[0];
  // MeshView's vertex count bounds the write into object.vertices, and the rest frame's size
  // bounds the read.
  const size_t count = std::min(rest.size(), MeshView(object).vertices);
  const std::vector<Vec3>* normals = nullptr;
  if (!object.normalFrames.empty() && object.normalFrames[0].size() >= count && object.normals.size() >= count)
    normals = &object.normalFrames[0];
  return {rest, normals, count};
}

void Wave(SceneObject& object, const DistortArrays& d, Vec3 a, Vec3 n, float amount) {
  const Vec3 pivot = object.pivot;
  for (size_t i = 0; i < d.count; ++i) {
    const Vec3 q = d.rest[i] + pivot;
    // Each cosine lies in [-1, 1], so the bracket lies in [0, 6]. With the caller's amount of 0.3,
    // f runs from 1 to 2.8, and points only ever move outward along their ray.
    const float f = 1.0f + (3.0f - std::cos(std::atan2(q.x, q.y) * n.z + a.x) -
                            std::cos(std::atan2(q.x, q.z) * n.y + a.y) -
                            std::cos(std::atan2(q.y, q.z) * n.x + a.z)) * amount;
    object.vertices[i] = q * f - pivot;
  }
}

// Twists about z, then y, then x; the angles come from the point p and are reused for the normal.
struct TwistAngles {
  float z, y, x;
};

// Rotates about z by an angle from p.z, then about y by one from the rotated y, then about x by
// one from the new x. With given set, the stored angles replace these so that a normal turns
// exactly as its vertex did.
Vec3 Twist(Vec3 p, Vec3 r, TwistAngles* angles, const TwistAngles* given) {
  const float az = given ? given->z : r.z * p.z;
  const float x1 = p.x * std::cos(az) - p.y * std::sin(az);
  const float y1 = p.y * std::cos(az) + p.x * std::sin(az);
  const float ay = given ? given->y : r.y * y1;
  const float x2 = p.z * std::sin(ay) + x1 * std::cos(ay);
  const float z2 = p.z * std::cos(ay) - x1 * std::sin(ay);
  const float ax = given ? given->x : r.x * x2;
  if (angles) *angles = {az, ay, ax};
  return {x2, y1 * std::cos(ax) - z2 * std::sin(ax), z2 * std::cos(ax) + y1 * std::sin(ax)};
}

void TaperTwist(SceneObject& object, const DistortArrays& d, Vec3 r, Vec3 g) {
  const Vec3 pivot = object.pivot;
  for (size_t i = 0; i < d.count; ++i) {
    const Vec3 q = d.rest[i] + pivot;
    const float fx = std::fabs(q.x) * g.x + 1.0f;
    const float fy = std::fabs(q.y) * g.y + 1.0f;
    const float fz = std::fabs(q.z) * g.z + 1.0f;
    // Each axis is stretched by the product of the other two axes' factors. For g = (0.5, 0, 0)
    // and q = (2, 1, 1), fx = 2 and fy = fz = 1, so the scale is (1, 2, 2).
    const Vec3 scale{fy * fz, fz * fx, fy * fx};
    TwistAngles angles{};
    object.vertices[i] = Twist({q.x * scale.x, q.y * scale.y, q.z * scale.z}, r, &angles, nullptr) - pivot;
    if (d.restNormals) {
      const Vec3 m = (*d.restNormals)[i];
      // The normal gets the vertex's scale and angles rather than angles computed from its own
      // coordinates.
      object.normals[i] = Twist({m.x * scale.x, m.y * scale.y, m.z * scale.z}, r, nullptr, &angles);
    }
  }
}

// Any magnitude below 1e-6 becomes +1e-6, so the reciprocals in Bend stay finite (at most 1e6).
float AtLeastTiny(float k) { return std::fabs(k) < 0.000001f ? 0.000001f : k; }

void Bend(SceneObject& object, const DistortArrays& d, Vec3 k) {
  k = {AtLeastTiny(k.x), AtLeastTiny(k.y), AtLeastTiny(k.z)};
  const float ia = 1.0f / k.x;
  const float ib = 1.0f / k.y;
  const float ic = 1.0f / k.z;
  const Vec3 pivot = object.pivot;
  for (size_t i = 0; i < d.count; ++i) {
    const Vec3 q = d.rest[i] + pivot;
    const float a1 = k.z * q.y;
    // Bends y and z on a circle of radius 1/k.z about the line z = ic; the next two steps bend
    // about ib and ia in the same way.
    const float y1 = -std::sin(a1) * (q.z - ic);
    const float z1 = std::cos(a1) * (q.z - ic) + ic;
    const float a2 = k.y * z1;
    const float x2 = std::cos(a2) * (q.x - ib) + ib;
    const float z2 = -std::sin(a2) * (q.x - ib);
    const float a3 = k.x * x2;
    object.vertices[i] = Vec3{-std::sin(a3) * (y1 - ia), std::cos(a3) * (y1 - ia) + ia, z2} - pivot;
    if (d.restNormals) {
      const Vec3 m = (*d.restNormals)[i];
      const float m1 = -std::sin(a1) * (m.z - ic);
      const float m2 = -std::sin(a2) * (m.x - ib);
      // The stored normal is the mean of the rest normal and the bent one, and it reuses the
      // vertex's angles a1 to a3.
      object.normals[i] = (m + Vec3{-std::sin(a3) * (m1 - ia), std::cos(a3) * (m1 - ia) + ia, m2}) * 0.5f;
    }
  }
}

void RestoreRestShape(SceneObject& object, const DistortArrays& d) {
  // Copies only d.count entries, so vertices past the rest shape's length keep their current
  // values.
  std::copy_n(d.rest.begin(), d.count, object.vertices.begin());
  if (d.restNormals) std::copy_n(d.restNormals->begin(), d.count, object.normals.begin());
}

}  // namespace

void DistortObject(SceneObject& object, int32_t style, Vec3 rate, Vec3 amount, int32_t time) {
  // The first call captures the current mesh as the rest shape, and every later call deforms from
  // that capture rather than from the previous result.
  if (object.vertexFrameCount <= 0) {
    if (object.vertexFrames.empty()) object.vertexFrames.resize(1);
    if (object.normalFrames.empty()) object.normalFrames.resize(1);
    object.vertexFrames[0] = object.vertices;
    object.normalFrames[0] = object.normals;
    object.vertexFrameCount = 1;
  }
  const DistortArrays d = RestShape(object);
  const float t = static_cast<float>(time);
  // The y slot of every mode takes AZ with SY and the z slot AY with SZ.
  const Vec3 phase{kPiFloat * t * rate.x, kPiFloat * t * rate.z, kPiFloat * t * rate.y};
  // Restoring runs even for dummy or invisible objects; the styles below skip them.
  if (style == kDistortRestore) {
    RestoreRestShape(object, d);
  } else if (object.dummy || !object.visible) {
    return;
  } else if (style == kDistortWave) {
    // The wave's frequency on each axis swings around 1 by the amount: sin of a tenth of the
    // phase, times amount, plus 1.
    const Vec3 n{std::sin(0.1f * phase.x) * amount.x + 1.0f, std::sin(0.1f * phase.y) * amount.y + 1.0f,
                 std::sin(0.1f * phase.z) * amount.z + 1.0f};
    Wave(object, d, phase, n, 0.3f);
  } else if (style == kDistortTaperTwist) {
    // At phase.x = 0.5π, sin is 1 and cos is 0, so r.x = π · amount.x and g.x = amount.x / 2.
    const Vec3 r{std::sin(phase.x) * kPiFloat * amount.x, std::sin(phase.y) * kPiFloat * amount.y,
                 std::sin(phase.z) * kPiFloat * amount.z};
    const Vec3 g{(std::cos(phase.x) + 1.0f) * amount.x * 0.5f, (std::cos(phase.y) + 1.0f) * amount.y * 0.5f,
                 (std::cos(phase.z) + 1.0f) * amount.z * 0.5f};
    TaperTwist(object, d, r, g);
  } else if (style == kDistortBend) {
    Bend(object, d, {std::sin(phase.x) * amount.x, std::sin(phase.y) * amount.y, std::sin(phase.z) * amount.z});
  } else {
    // An unknown style leaves the mesh, the bounding box and the face normals untouched.
    return;
  }
  ComputeBoundingBox(object);
  if (object.castsShadow) RecomputeFaceNormals(object);
}
