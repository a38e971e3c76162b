// The view every 3D picture is drawn with: one fixed 4:3 perspective whatever the window's shape,
// and the camera's axes that billboards (particles, light glows) are spanned by.
#pragma once

#include "base/vec_math.h"

constexpr double kFieldOfView = 45.0;  // degrees, vertical
// The 3D views and the sprite screen (kAspectRatio x 1) share this width to height ratio.
constexpr double kAspectRatio = 1.3333;
constexpr double kNearPlane = 1.0;
constexpr float kFarPlane = 50.0f;

struct CameraAxes {
  Vec3 dir;   // from the eye toward the target, unit length
  Vec3 side;  // dir x (0, 0, -1)
  Vec3 up;    // dir x side
};

// A camera looking straight up or down (along z) has no side: side and up are then zero.
CameraAxes CameraAxesOf(Vec3 eye, Vec3 target);
