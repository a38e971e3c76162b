// Rotation tracks against quaternions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "base/constants.h"
#include "render/transforms.h"
#include "scene/rotation_track.h"

namespace {

void ExpectQuat(Quat actual, Quat expected) {
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

const float kC45 = std::cos(kPiFloat / 4);
const float kC225 = std::cos(kPiFloat / 8);
const float kS225 = std::sin(kPiFloat / 8);

TEST(RotationTrack, TwoKeysInterpolateAndHoldOutside) {
  RotationTrack track;
  InitRotationTrack(track, 2);
  AddRotationKey(track, 10, Quat{1, 0, 0, 0});
  AddRotationKey(track, 20, Quat{kC45, 0, 0, kC45});  // a quarter turn about z
  const struct {
    int32_t time;
    Quat expected;
  } cases[] = {{0, {1, 0, 0, 0}}, {10, {1, 0, 0, 0}}, {15, {kC225, 0, 0, kS225}}, {25, {kC45, 0, 0, kC45}}};
  for (const auto& c : cases) {
    Quat q{0, 0, 0, 0};
    EvaluateRotationTrack(track, c.time, q);
    SCOPED_TRACE(c.time);
    ExpectQuat(q, c.expected);
  }
  Quat untouched{0, 0, 0, 0};
  EvaluateRotationTrack(RotationTrack{}, 5, untouched);
  ExpectQuat(untouched, {0, 0, 0, 0});
}

TEST(RotationTrack, NoSignFlipTakesTheLongWayRound) {
  // Dot product -cos 45: a shortest-arc slerp would flip b and give (cos 22.5, 0, 0, sin 22.5);
  // without the flip the halfway point is the other one.
  const Quat b{-kC45, 0, 0, -kC45};
  ExpectQuat(Slerp(Quat{1, 0, 0, 0}, b, 0, 0.5f), {kS225, 0, 0, -kC225});
}

TEST(RotationTrack, ThreeKeysPassThroughEveryKey) {
  RotationTrack track;
  InitRotationTrack(track, 3);
  AddRotationKey(track, 0, Quat{1, 0, 0, 0});
  AddRotationKey(track, 30, Quat{kC45, kC45, 0, 0});
  AddRotationKey(track, 60, Quat{0, 1, 0, 0});
  ComputeRotationControls(track);
  for (int32_t k = 0; k < 3; ++k) {
    Quat q{0, 0, 0, 0};
    EvaluateRotationTrack(track, track.keys[k].time, q);
    SCOPED_TRACE(k);
    ExpectQuat(q, track.keys[k].rotation);
  }
  // Keys on one axis at equal steps: the middle of the first segment is the eighth turn about x.
  Quat q{0, 0, 0, 0};
  EvaluateRotationTrack(track, 15, q);
  ExpectQuat(q, {kC225, kS225, 0, 0});
}

TEST(RotationTrack, QuaternionMatrixIsTheRotation) {
  // Element 1 is 2(xy - wz): the 3DS keys' quarter turn about z sends x to -y.
  const Matrix4 m = QuatMatrix({kC45, 0, 0, kC45});
  EXPECT_NEAR(m[0], 0, 1e-6f);
  EXPECT_NEAR(m[1], -1, 1e-6f);
  EXPECT_NEAR(m[4], 1, 1e-6f);
  EXPECT_EQ(QuatMatrix({0, 0, 0, 0}), IdentityMatrix());
}

}  // namespace
