// Camera, light and object transforms of the scene renderer, shared by every pass that draws in
// scene space. They multiply onto the current GL matrix (or read it) and write only the fields
// named: camera eye, target and roll; light position, velocity, onScreen and screenPosition.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "gl/window_projection.h"
#include "scene/scene_records.h"

// A camera whose tracks give no usable direction is tried at this many following frames before
// the view is left as it is.
constexpr int32_t kMaxCameraRetries = 600;
// Attractor lights integrate at most this many steps per call, however far time jumped.
constexpr int32_t kMaxLightSteps = 600;

// Light positions in one object's local space; slot j holds light j.
using ObjectLights = std::array<Vec3, kMaxSceneLights>;

// The sides of the viewport and depth range a point lies beyond, as bits, with its window position
// relative to the viewport's corner; a point that cannot be projected lies beyond all of them (and
// gets depth -1).
enum WindowPlane { kLeftPlane = 1, kRightPlane = 2, kBelowPlane = 4, kAbovePlane = 8, kFarPlaneBit = 16,
                   kNearPlaneBit = 32, kAllWindowPlanes = 63 };
int WindowPlanesBeyond(const WindowProjection& view, Vec3 p, GLdouble& x, GLdouble& y, GLdouble& depth);
// True when all eight corners of a box lie beyond one and the same side.
bool BoxOutsideView(const WindowProjection& view, const std::array<Vec3, 8>& corners);

// The rotation of a quaternion (w, x, y, z) as the 16 column-major floats for glMultMatrixf.
Matrix4 QuatMatrix(Quat q);
// Keys as loaded, with spherical cubic segments between them; no keys leaves result untouched.
void EvaluateRotationTrack(const RotationTrack& track, int32_t time, Quat& result);
// Returns false (the view left as it was) when no frame within the retry bound gives a direction.
bool SetupCamera(Scene& scene, int32_t time);
void UpdateLights(Scene& scene, int32_t time, int32_t steps);
// An object's own mesh is placed with its pivot and mesh matrix; the parents above it without.
enum class PivotUse { WithPivot, WithoutPivot };
// ObjectToScene multiplies the object's placement onto the matrix; SceneToObject its inverse.
enum class TransformDirection { ObjectToScene, SceneToObject };
void ObjectTransform(const SceneObject& object, int32_t time, PivotUse pivot, TransformDirection direction);
// The bend of a fur shell about centre: scale by 1 + offset, turn by 60 |offset| degrees about offset.
void BendFurShell(Vec3 centre, Vec3 offset);
// Includes the chain of parents (parentIndex, resolved when the scene was finished); a chain
// longer than the scene has objects is a cycle and is cut there.
void ApplyObjectTransform(const Scene& scene, int32_t objectIndex, int32_t time, PivotUse pivot,
                          TransformDirection direction);
// The scene's lights in the local space of object i drawn at clone offset.
void ComputeObjectSpaceLights(const Scene& scene, int32_t objectIndex, int32_t time, Vec3 offset,
                              ObjectLights& lights);
