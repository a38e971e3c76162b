/*
 * Implements the float vector, quaternion and matrix helpers, keeping every step in 32-bit floats.
 * Slerp works from the raw dot product of the two quaternions and falls back to linear weights
 * when they are nearly parallel or opposite. AffineInverse builds the inverse from the transposed
 * 3 x 3 part instead of a general inversion.
 */
#include "base/vec_math.h"

#include <cmath>

void Normalize(Vec3& v) {
  const float length = Length(v);
  // Multiplying by 1 / 0 would turn the components into NaNs or infinities.
  if (length == 0.0f) return;
  const float inverse = 1.0f / length;
  v.x *= inverse;
  v.y *= inverse;
  v.z *= inverse;
}

Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

Vec3 Reflect(Vec3 n, Vec3 v) { return v - n * (2.0f * Dot(n, v)); }

Quat QuatFromAxisAngle(float angle, float x, float y, float z) {
  const float s = std::sin(0.5f * angle);
  return {std::cos(0.5f * angle), x * s, y * s, z * s};
}

Quat QuatMultiply(Quat a, Quat b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + b.w * a.x + a.y * b.z - b.y * a.z,
          a.w * b.y + b.w * a.y + b.x * a.z - a.x * b.z,
          a.w * b.z + b.w * a.z + a.x * b.y - b.x * a.y};
}

Quat Slerp(Quat a, Quat b, float spin, float t) {
  const float c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  float wa;
  float wb;
  // When |c| is near 1, sin(theta) is near 0, so the linear weights avoid dividing by it. Opposite
  // quaternions (c near -1) also land here, because no sign flip is done.
  if (1.0f - std::fabs(c) < 0.000001f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(c);
    const float s = 1.0f / std::sin(theta);
    // spin adds that many half turns of pi to the swept angle. With spin 0 and t = 1, wa = 0 and
    // wb = 1.
    const float phi = theta + spin * kPiFloat;
    wa = s * std::sin(theta - t * phi);
    wb = s * std::sin(t * phi);
  }
  return {wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

Matrix4 IdentityMatrix() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

Matrix4 AffineInverse(const Matrix4& m) {
  auto at = [&m](int r, int c) { return m[r + 4 * c]; };
  const Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
  Matrix4 result{};
  for (int i = 0; i < 3; ++i) {
    // l is the squared length of row i, and dividing the transposed entries by it undoes a uniform
    // scale. For example, a scale of 2 gives rows of length 2 and l = 4, so each entry becomes 2 /
    // 4 = 0.5.
    const float l = at(i, 0) * at(i, 0) + at(i, 1) * at(i, 1) + at(i, 2) * at(i, 2);
    for (int j = 0; j < 3; ++j) result[i + 4 * j] = at(j, i) / l;
    // The inverse's translation is minus the inverted 3 x 3 part times t, taken from row i of the
    // new entries.
    result[i + 12] = -(result[i] * t.x + result[i + 4] * t.y + result[i + 8] * t.z);
  }
  result[15] = 1.0f;
  return result;
}
