#include <algorithm>
#include <vector>

#include "scene/terrain_definitions.h"

namespace {

// The depth of the landscape's nearest corner seen from eye towards target, or nothing when the
// two coincide (the renderer then looks at the following frame).
bool NearestDepth(Vec3 eye, Vec3 target, float zScale, const std::array<float, 3>& extent, float& depth) {
  Vec3 view = target - eye;
  if (Length(view) == 0.0f) return false;
  Normalize(view);
  depth = 0.0f;
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 point{(corner & 1 ? 0.5f : -0.5f) * extent[0], (corner & 2 ? 0.5f : -0.5f) * extent[1],
                     corner & 4 ? extent[2] : 0.0f};
    const float d = zScale * Dot(point - eye, view);
    depth = first ? d : std::min(depth, d);
    first = false;
  }
  return true;
}

}  // namespace

int32_t FirstKeyBeyondFarPlane(const SceneCamera& camera, const std::array<float, 3>& extent, float farPlane) {
  std::vector<int32_t> times;
  for (const SplineTrack* track : {&camera.eyeTrack, &camera.targetTrack})
    for (int32_t k = 0; k < track->count && k < static_cast<int32_t>(track->keys.size()); ++k)
      times.push_back(track->keys[k].time);
  if (times.empty()) times.push_back(0);  // a camera without keys stays where the file put it
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (const int32_t time : times) {
    Vec3 eye = camera.eye, target = camera.target;
    EvaluateTrack(camera.eyeTrack, time, eye.x, eye.y, eye.z);
    EvaluateTrack(camera.targetTrack, time, target.x, target.y, target.z);
    float depth = 0.0f;
    if (NearestDepth(eye, target, camera.zScale, extent, depth) && depth > farPlane) return time;
  }
  return -1;
}
