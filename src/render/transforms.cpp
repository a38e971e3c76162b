#include "render/transforms.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegenerate = 0.01125f;

Vec3 TrackValue(const SplineTrack& track, int32_t time, Vec3 start = {}) {
  EvaluateTrack(track, time, start.x, start.y, start.z);
  return start;
}

// Time fraction between two key times, in 64 bits so that hostile key times cannot overflow.
float Fraction(int32_t time, int32_t from, int32_t to) {
  return static_cast<float>(static_cast<double>(static_cast<int64_t>(time) - from) /
                            static_cast<double>(static_cast<int64_t>(to) - from));
}

// Scale factors that would make the inverse infinite become 0: the flattened axis then maps
// every light onto the object's plane instead of to infinity.
float SafeInverse(float s) { return std::fabs(s) < 1e-12f ? 0.0f : 1.0f / s; }

void ApplyChain(const Scene& scene, int32_t i, int32_t time, PivotUse pivot, TransformDirection direction,
                size_t depth) {
  const SceneObject& object = scene.objects[i];
  const bool inverse = direction == TransformDirection::SceneToObject;
  if (inverse) ObjectTransform(object, time, pivot, direction);
  const int32_t parent = object.parentIndex;
  if (parent >= 0 && static_cast<size_t>(parent) < scene.objects.size() && depth < scene.objects.size())
    ApplyChain(scene, parent, time, PivotUse::WithoutPivot, direction, depth + 1);
  if (!inverse) ObjectTransform(object, time, pivot, direction);
}

}  // namespace

int WindowPlanesBeyond(const WindowProjection& view, Vec3 p, GLdouble& x, GLdouble& y, GLdouble& depth) {
  x = y = 0;
  if (!ProjectToWindow(view, p, x, y, depth)) {
    depth = -1;
    return kAllWindowPlanes;
  }
  x -= view.viewport[0];
  y -= view.viewport[1];
  return (x < 0 ? kLeftPlane : 0) | (x >= view.viewport[2] ? kRightPlane : 0) | (y < 0 ? kBelowPlane : 0) |
         (y >= view.viewport[3] ? kAbovePlane : 0) | (depth > 1 ? kFarPlaneBit : 0) | (depth < 0 ? kNearPlaneBit : 0);
}

bool BoxOutsideView(const WindowProjection& view, const std::array<Vec3, 8>& corners) {
  int common = kAllWindowPlanes;
  GLdouble x = 0, y = 0, depth = 0;
  for (const Vec3& corner : corners) common &= WindowPlanesBeyond(view, corner, x, y, depth);
  return common != 0;
}

Matrix4 QuatMatrix(Quat q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  Matrix4 m{};
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y - w * z);
  m[2] = 2 * (x * z + w * y);
  m[4] = 2 * (x * y + w * z);
  m[5] = 1 - 2 * (x * x + z * z);
  m[6] = 2 * (y * z - w * x);
  m[8] = 2 * (x * z - w * y);
  m[9] = 2 * (y * z + w * x);
  m[10] = 1 - 2 * (x * x + y * y);
  m[15] = 1;
  return m;
}

void EvaluateRotationTrack(const RotationTrack& track, int32_t time, Quat& result) {
  const int32_t count = std::min(track.count, static_cast<int32_t>(track.keys.size()));
  if (count <= 0) return;
  const std::vector<RotationKey>& k = track.keys;
  if (count == 1 || time <= k[0].time) {
    result = k[0].rotation;
    return;
  }
  if (count == 2) {
    result = time > k[1].time ? k[1].rotation : Slerp(k[0].rotation, k[1].rotation, 0, Fraction(time, k[0].time, k[1].time));
    return;
  }
  for (int32_t s = 0; s + 1 < count; ++s) {
    if (!(k[s].time <= time && time < k[s + 1].time)) continue;
    const float u = Fraction(time, k[s].time, k[s + 1].time);
    const Quat a = Slerp(k[s].rotation, k[s].outControl, 0, u);
    const Quat b = Slerp(k[s].outControl, k[s + 1].inControl, 0, u);
    const Quat c = Slerp(k[s + 1].inControl, k[s + 1].rotation, 0, u);
    result = Slerp(Slerp(a, b, 0, u), Slerp(b, c, 0, u), 0, u);
    return;
  }
  result = k[count - 1].rotation;
}

bool SetupCamera(Scene& scene, int32_t time) {
  if (scene.cameraIndex < 0 || scene.cameraIndex >= static_cast<int32_t>(scene.cameras.size())) return false;
  SceneCamera& camera = scene.cameras[scene.cameraIndex];
  int64_t t = time;
  Vec3 up;
  bool found = false;
  for (int32_t attempt = 0; attempt <= kMaxCameraRetries && !found; ++attempt) {
    up = {0, 0, -1};
    const int32_t at = static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX));
    camera.eye = TrackValue(camera.eyeTrack, at, camera.eye);
    camera.target = TrackValue(camera.targetTrack, at, camera.target);
    Vec3 dir = camera.target - camera.eye;
    Normalize(dir);
    ++t;
    if (std::fabs(dir.x) <= kDegenerate && std::fabs(dir.y) <= kDegenerate && std::fabs(dir.z) <= kDegenerate) continue;
    if (std::fabs(Dot(dir, up)) >= 1 - kDegenerate) continue;
    Vec3 side = Cross(dir, up);
    Normalize(side);
    up = Cross(dir, side);
    Normalize(up);
    found = std::fabs(Dot(dir, up)) < 1 - kDegenerate;
  }
  if (!found) return false;
  glScalef(1, 1, camera.zScale);
  const Vec3 roll = TrackValue(camera.rollTrack, static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX)),
                               {camera.roll, 0, 0});
  camera.roll = roll.x;
  glRotatef(camera.roll, 0, 0, 1);
  gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.target.x, camera.target.y, camera.target.z, up.x, up.y,
            up.z);
  return true;
}

void UpdateLights(Scene& scene, int32_t time, int32_t steps) {
  if (scene.lights.empty()) return;
  const WindowProjection view = ReadWindowProjection();
  const GLint* viewport = view.viewport;
  const int32_t count = LightCount(scene);
  for (int32_t i = 0; i < count; ++i) {
    SceneLight& light = scene.lights[i];
    const size_t attractors = std::min(static_cast<size_t>(std::max(light.attractorCount, 0)), light.attractors.size());
    if (attractors == 0) {
      light.position = TrackValue(light.positionTrack, time, light.position);
    } else {
      for (int32_t step = 0; step < std::min(steps, kMaxLightSteps); ++step) {
        for (size_t a = 0; a < attractors; ++a) {
          const Attractor& attractor = light.attractors[a];
          const Vec3 d = Vec3{attractor.x, attractor.y, attractor.z} - light.position;
          const float r2 = Dot(d, d);
          if (r2 > 0.001f) light.velocity += d * (attractor.strength / r2);
        }
        light.position += light.velocity;
      }
    }
    const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1};
    glLightfv(GL_LIGHT0 + i, GL_POSITION, position);
    GLdouble x = 0, y = 0, z = 0;
    if (ProjectToWindow(view, light.position, x, y, z)) {
      // Relative to the viewport's corner, like the culled box corners the shadow tests meet it with.
      x -= viewport[0];
      y -= viewport[1];
      light.screenPosition = {static_cast<float>(x - 0.5 * viewport[2]), static_cast<float>(y - 0.5 * viewport[3]),
                              static_cast<float>(z)};
      light.onScreen = x >= 0 && x < viewport[2] && y >= 0 && y < viewport[3] && z >= 0 && z <= 1;
    } else {
      light.screenPosition = {};
      light.onScreen = 0;
    }
  }
}

void BendFurShell(Vec3 centre, Vec3 offset) {
  Vec3 axis = offset;
  Normalize(axis);
  glTranslatef(centre.x, centre.y, centre.z);
  glScalef(1 + offset.x, 1 + offset.y, 1 + offset.z);
  glRotatef(60 * Length(offset), axis.x, axis.y, axis.z);
  glTranslatef(-centre.x, -centre.y, -centre.z);
}

void ObjectTransform(const SceneObject& object, int32_t time, PivotUse pivot, TransformDirection direction) {
  const bool withPivot = pivot == PivotUse::WithPivot;
  const Vec3 position = TrackValue(object.positionTrack, time);
  // Objects without scale keys keep their size.
  const Vec3 scale = TrackValue(object.scaleTrack, time, {1, 1, 1});
  Quat rotation{0, 0, 0, 0};
  EvaluateRotationTrack(object.rotationTrack, time, rotation);
  if (direction == TransformDirection::ObjectToScene) {
    glTranslatef(position.x, position.y, position.z);
    // While a fur shell is drawn, the outer shells bend with the offset vector.
    if (!(object.furShellScale == Vec3{}) && !(object.furOffset == Vec3{}))
      BendFurShell((object.boxCorners[7] - object.boxCorners[0]) * 0.5f, object.furOffset);
    glMultMatrixf(QuatMatrix(rotation).data());
    const Vec3 s = object.furShellScale + scale;
    glScalef(s.x, s.y, s.z);
    if (withPivot) {
      glMultMatrixf(object.worldToLocal.data());
      glTranslatef(object.pivot.x, object.pivot.y, object.pivot.z);
    }
    return;
  }
  if (withPivot) {
    glTranslatef(-object.pivot.x, -object.pivot.y, -object.pivot.z);
    glMultMatrixf(object.localToWorld.data());
  }
  glScalef(SafeInverse(scale.x), SafeInverse(scale.y), SafeInverse(scale.z));
  glMultMatrixf(QuatMatrix({rotation.w, -rotation.x, -rotation.y, -rotation.z}).data());
  glTranslatef(-position.x, -position.y, -position.z);
}

void ApplyObjectTransform(const Scene& scene, int32_t objectIndex, int32_t time, PivotUse pivot,
                          TransformDirection direction) {
  if (objectIndex < 0 || objectIndex >= static_cast<int32_t>(scene.objects.size())) return;
  ApplyChain(scene, objectIndex, time, pivot, direction, 0);
}

void ComputeObjectSpaceLights(const Scene& scene, int32_t objectIndex, int32_t time, Vec3 offset,
                              ObjectLights& lights) {
  glPushMatrix();
  glLoadIdentity();
  ApplyObjectTransform(scene, objectIndex, time, PivotUse::WithPivot, TransformDirection::SceneToObject);
  glTranslatef(-offset.x, -offset.y, -offset.z);
  Matrix4 m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  glPopMatrix();
  auto at = [&m](int r, int c) { return m[r + 4 * c]; };
  const size_t count = std::min(scene.lights.size(), lights.size());
  for (size_t j = 0; j < count; ++j) {
    const Vec3 p = scene.lights[j].position;
    lights[j] = {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                 at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                 at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
}
