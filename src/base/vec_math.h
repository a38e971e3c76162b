// Vectors, quaternions and 4 x 4 matrices shared by the scene loader, mesh preparation and the
// renderer. All arithmetic is in 32-bit floats so that results match the stored data bit for bit.
#pragma once

#include <array>
#include <cstdint>

#include "base/constants.h"

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { a = a + b; return a; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Multiplies by 1 / length; a zero vector stays zero.
void Normalize(Vec3& v);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
float Length(Vec3 a);
// v - 2 Dot(n, v) n
Vec3 Reflect(Vec3 n, Vec3 v);
inline bool IsOdd(int32_t k) { return (k & 1) != 0; }

// Components in the order w, x, y, z.
struct Quat {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The axis is used as given, not normalised.
Quat QuatFromAxisAngle(float angle, float x, float y, float z);
// Hamilton product a b.
Quat QuatMultiply(Quat a, Quat b);
// Spherical interpolation without the shorter-arc sign flip, so that stored key sequences replay
// exactly as authored; spin adds extra half turns.
Quat Slerp(Quat a, Quat b, float spin, float t);

// OpenGL column order: element (row r, column c) at index r + 4 c.
using Matrix4 = std::array<float, 16>;
Matrix4 IdentityMatrix();
// Exact inverse when the rows of the 3 x 3 part are orthogonal and of equal length.
Matrix4 AffineInverse(const Matrix4& m);
