// The one keyframe type of the engine: keys with an integer time and a three-component value,
// evaluated as a cubic Hermite curve (tangents built once after loading) or piecewise linearly.
// The 3DS loader fills object, light and camera tracks; the timeline and sprites use it too.
#pragma once

#include <cstdint>
#include <vector>

struct SplineKey {
  int32_t time = 0;
  float tension = 0.0f;
  float value[3] = {0.0f, 0.0f, 0.0f};
  float tangent[3] = {0.0f, 0.0f, 0.0f};
};

struct SplineTrack {
  uint32_t capacity = 0;
  int32_t count = 0;
  std::vector<SplineKey> keys;  // capacity slots
};

void InitTrack(SplineTrack& track, int32_t capacity);
// Dropped without notice once count has reached capacity.
void AddKey(SplineTrack& track, int32_t time, float tension, float x, float y, float z);
void ComputeTangents(SplineTrack& track);
// With no keys the outputs keep what the caller put there.
void EvaluateTrack(const SplineTrack& track, int32_t t, float& x, float& y, float& z);
void EvaluateTrackLinear(const SplineTrack& track, int32_t t, float& x, float& y, float& z);
