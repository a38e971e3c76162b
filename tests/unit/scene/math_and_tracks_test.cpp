#include <gtest/gtest.h>

#include <cmath>

#include "base/spline_track.h"
#include "base/vec_math.h"

TEST(VecMath, QuaternionsAndSlerp) {
  const Quat a = QuatFromAxisAngle(0.5f, 0, 0, 1);
  const Quat b = QuatMultiply(a, a);
  EXPECT_FLOAT_EQ(b.w, std::cos(0.5f));
  EXPECT_FLOAT_EQ(b.z, std::sin(0.5f));
  // The axis is not normalised.
  EXPECT_FLOAT_EQ(QuatFromAxisAngle(1.0f, 0, 2, 0).y, 2 * std::sin(0.5f));
  const Quat half = Slerp(Quat{}, b, 0.0f, 0.5f);
  EXPECT_NEAR(half.w, a.w, 1e-6f);
  EXPECT_NEAR(half.z, a.z, 1e-6f);
  // Opposite-signed ends are not flipped onto the shorter arc.
  const Quat negated{-b.w, -b.x, -b.y, -b.z};
  EXPECT_LT(Slerp(Quat{}, negated, 0.0f, 0.5f).w, 0.5f);
  // Nearly equal ends fall back to linear weights.
  EXPECT_EQ(Slerp(Quat{}, Quat{}, 0.0f, 0.25f).w, 1.0f);
}

TEST(VecMath, AffineInverseOfScaledRotationWithTranslation) {
  // Rows orthogonal and of equal length 2: 90 degrees about z, scale 2, translation (1, 2, 3).
  Matrix4 m{};
  m[4] = -2;  // row 0, column 1
  m[1] = 2;   // row 1, column 0
  m[10] = 2;
  m[12] = 1;
  m[13] = 2;
  m[14] = 3;
  m[15] = 1;
  const Matrix4 inverse = AffineInverse(m);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[r + 4 * k] * inverse[k + 4 * c];
      EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
    }
  }
}

TEST(VecMath, NormalizeCrossReflect) {
  Vec3 zero;
  Normalize(zero);
  EXPECT_EQ(zero, Vec3{});
  EXPECT_EQ(Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ(Reflect({0, 1, 0}, {1, -1, 0}), (Vec3{1, 1, 0}));
}

TEST(SplineTrack, EvaluatesKeysAsTheTableGives) {
  struct Case {
    std::vector<std::pair<int, float>> keys;
    int t;
    float expected;
  };
  const Case cases[] = {
      {{{0, 7}}, -5, 7},       {{{0, 7}}, 50, 7},
      {{{0, 0}, {10, 1}}, 5, 0.5f}, {{{0, 0}, {10, 1}}, -3, 0},
      {{{0, 0}, {10, 1}}, 10, 1},   {{{0, 0}, {10, 1}}, 20, 1},
      {{{0, 0}, {10, 10}, {20, 0}}, 5, 5},
      {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 15, 15},
      {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 20, 20},
      {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 31, 30},
      {{{5, 1}, {5, 2}}, 6, 2},  // equal times never divide by zero
      {{{0, 0}, {5, 1}, {5, 2}}, 5, 2},
      // Key times at the ends of the 32-bit range must not overflow the segment arithmetic.
      {{{INT32_MIN, 0}, {INT32_MAX, 4}}, 0, 2},
      {{{INT32_MIN, 0}, {0, 4}, {INT32_MAX, 8}}, -1073741824, 1.5f},
      // Tangents are not scaled by the segment: 0.5 x 10 - 0.125 x 5 where a line gives 5.
      {{{0, 0}, {10, 10}, {20, 10}, {30, 0}}, 5, 4.375f},
  };
  for (const Case& c : cases) {
    SplineTrack track;
    InitTrack(track, static_cast<int32_t>(c.keys.size()));
    for (auto [time, value] : c.keys) AddKey(track, time, 0.5f, value, 0, 0);
    AddKey(track, 99, 0.5f, 99, 0, 0);  // beyond capacity: dropped
    ComputeTangents(track);
    float x = -1, y = -1, z = -1;
    EvaluateTrack(track, c.t, x, y, z);
    EXPECT_FLOAT_EQ(x, c.expected) << "t=" << c.t << " keys=" << c.keys.size();
  }
  SplineTrack empty;
  float x = 42, y = 0, z = 0;
  EvaluateTrack(empty, 3, x, y, z);
  EXPECT_EQ(x, 42);  // an empty track leaves the outputs alone
}

TEST(SplineTrack, LinearEvaluation) {
  SplineTrack track;
  InitTrack(track, 3);
  AddKey(track, 0, 0.5f, 0, 0, 0);
  AddKey(track, 10, 0.5f, 10, 0, 0);
  AddKey(track, 20, 0.5f, 0, 0, 0);
  ComputeTangents(track);
  float x = 0, y = 0, z = 0;
  EvaluateTrackLinear(track, 15, x, y, z);
  EXPECT_FLOAT_EQ(x, 5);
  EvaluateTrack(track, 15, x, y, z);
  EXPECT_FLOAT_EQ(x, 5);  // Hermite with zero tangents also meets the midpoint
  EvaluateTrack(track, 12, x, y, z);
  EXPECT_GT(x, 8.0f);      // but eases out of the key, unlike the straight line (8)
}
