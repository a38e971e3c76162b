/*
 * Derives unit viewing, side and up axes from an eye point and a target point.
 */
#include "base/camera_view.h"

CameraAxes CameraAxesOf(Vec3 eye, Vec3 target) {
  CameraAxes axes;
  axes.dir = target - eye;
  Normalize(axes.dir);
  axes.side = Cross(axes.dir, {0, 0, -1});
  Normalize(axes.side);
  axes.up = Cross(axes.dir, axes.side);
  Normalize(axes.up);
  return axes;
}
