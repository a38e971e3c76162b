// When a camera sees a landscape wholly beyond the far plane (and so nothing of it is drawn).
#include <gtest/gtest.h>

#include <vector>

#include "scene/terrain_definitions.h"

namespace {

struct CameraKey {
  int32_t time;
  Vec3 eye, target;
};

SceneCamera MakeCamera(const std::vector<CameraKey>& keys, float zScale = 1.0f) {
  SceneCamera camera;
  camera.zScale = zScale;
  InitTrack(camera.eyeTrack, static_cast<int32_t>(keys.size()));
  InitTrack(camera.targetTrack, static_cast<int32_t>(keys.size()));
  for (const CameraKey& key : keys) {
    AddKey(camera.eyeTrack, key.time, 0.5f, key.eye.x, key.eye.y, key.eye.z);
    AddKey(camera.targetTrack, key.time, 0.5f, key.target.x, key.target.y, key.target.z);
  }
  ComputeTangents(camera.eyeTrack);
  ComputeTangents(camera.targetTrack);
  return camera;
}

TEST(LandscapeSight, FirstKeyAtWhichTheWholeLandscapeIsBeyondTheFarPlane) {
  struct Case {
    const char* what;
    std::vector<CameraKey> keys;
    std::array<float, 3> extent;
    float zScale;
    int32_t expected;
  };
  const Vec3 origin{0, 0, 0};
  const Case cases[] = {
      {"gliding over it", {{0, {0, -24, 17}, {0, -2, 0}}}, {30, 30, 7}, 1, -1},
      {"far off, looking at it", {{0, {0, -200, 10}, origin}}, {30, 30, 1}, 1, 0},
      {"far off, looking away: behind, not beyond", {{0, {0, -200, 10}, {0, -300, 10}}}, {30, 30, 1}, 1, -1},
      // Larger than the far plane, but its near part is in sight.
      {"wider than the far plane", {{0, {0, -80, 10}, origin}}, {120, 120, 14}, 1, -1},
      // Its near edge 80 units ahead: beyond 50, unless the depth is squashed to half.
      {"squashed depth", {{0, {0, -95, 0}, origin}}, {30, 30, 0}, 0.5f, -1},
      {"unsquashed depth", {{0, {0, -95, 0}, origin}}, {30, 30, 0}, 1, 0},
      // Only the height reaches within the far plane: the box counts, not its floor.
      {"a high landscape seen from above", {{0, {0, 0, 90}, origin}}, {30, 30, 45}, 1, -1},
      {"a flat one seen from as high", {{0, {0, 0, 90}, origin}}, {30, 30, 0}, 1, 0},
      {"flying away", {{0, {0, -30, 10}, origin}, {300, {0, -150, 10}, origin}, {600, {0, -40, 10}, origin}},
       {30, 30, 2}, 1, 300},
      {"eye on its target is passed over", {{0, {5, 5, 5}, {5, 5, 5}}}, {30, 30, 2}, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstKeyBeyondFarPlane(MakeCamera(c.keys, c.zScale), c.extent, 50.0f), c.expected) << c.what;
  }
}

TEST(LandscapeSight, CameraWithoutKeysIsJudgedWhereItStands) {
  SceneCamera camera;
  camera.eye = {0, -200, 10};
  camera.target = {0, 0, 0};
  EXPECT_EQ(FirstKeyBeyondFarPlane(camera, {30, 30, 1}, 50.0f), 0);
  camera.eye = {0, -40, 10};
  EXPECT_EQ(FirstKeyBeyondFarPlane(camera, {30, 30, 1}, 50.0f), -1);
}

}  // namespace
