/*
 * Stores keys in a fixed-capacity vector and evaluates them as a cubic Hermite curve or piecewise
 * linearly. Callers size the track with InitTrack, append keys with AddKey, and call
 * ComputeTangents once all keys are in, then evaluate at any time. Times at or before the first
 * key, or at or after the last, hold that key's value. The segment search scans linearly and
 * assumes ascending key times.
 */
#include "base/spline_track.h"

namespace {

void Output(const float* value, float& x, float& y, float& z) {
  x = value[0];
  y = value[1];
  z = value[2];
}

// Where t lies between two key times, 0 to 1. The differences are taken in 64 bits: key times
// from a file may lie at the far ends of the 32-bit range.
float SegmentFraction(int32_t t, int32_t from, int32_t to) {
  // Example: t = 15 between keys at 10 and 30 gives 5 / 20 = 0.25. Callers only pass segments with
  // from <= t < to or from < t <= to, so the divisor is never zero.
  return static_cast<float>(static_cast<int64_t>(t) - from) /
         static_cast<float>(static_cast<int64_t>(to) - from);
}

void Lerp(const SplineKey& a, const SplineKey& b, int32_t t, float& x, float& y, float& z) {
  const float s = SegmentFraction(t, a.time, b.time);
  float out[3];
  for (int c = 0; c < 3; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * s;
  Output(out, x, y, z);
}

// First segment i with keys[i].time <= t < keys[i+1].time, or -1.
int32_t FindSegment(const SplineTrack& track, int32_t t) {
  // Two keys with equal times form an empty segment that no t can fall in, so it is skipped.
  for (int32_t i = 0; i + 1 < track.count; ++i) {
    if (track.keys[i].time <= t && t < track.keys[i + 1].time) return i;
  }
  return -1;
}

}  // namespace

void InitTrack(SplineTrack& track, int32_t capacity) {
  // A negative capacity gives an empty track on which AddKey does nothing.
  if (capacity < 0) capacity = 0;
  track.capacity = static_cast<uint32_t>(capacity);
  track.count = 0;
  // Every slot holds a default key, so count, not keys.size(), says how many keys are real.
  track.keys.assign(track.capacity, SplineKey{});
}

void AddKey(SplineTrack& track, int32_t time, float tension, float x, float y, float z) {
  if (track.count < 0 || static_cast<uint32_t>(track.count) >= track.capacity) return;
  SplineKey& key = track.keys[track.count++];
  key.time = time;
  key.tension = tension;
  key.value[0] = x;
  key.value[1] = y;
  key.value[2] = z;
}

void ComputeTangents(SplineTrack& track) {
  // With two or fewer keys there is no inner key, and the evaluators lerp instead, so tangents are
  // left untouched.
  if (track.count <= 2) return;
  for (int32_t i = 1; i + 1 < track.count; ++i) {
    SplineKey& key = track.keys[i];
    for (int c = 0; c < 3; ++c) {
      // Neighbour difference times tension: values 0 and 4 around a key of tension 0.5 give a
      // tangent of 2.
      key.tangent[c] = (track.keys[i + 1].value[c] - track.keys[i - 1].value[c]) * key.tension;
    }
  }
  // The end tangents are zero, so the curve leaves the first key and reaches the last with zero
  // slope.
  for (int c = 0; c < 3; ++c) {
    track.keys[0].tangent[c] = 0.0f;
    track.keys[track.count - 1].tangent[c] = 0.0f;
  }
}

void EvaluateTrack(const SplineTrack& track, int32_t t, float& x, float& y, float& z) {
  if (track.count <= 0) return;
  const SplineKey& first = track.keys[0];
  if (track.count == 1 || t <= first.time) return Output(first.value, x, y, z);
  // Two keys have no inner tangent, so they are joined by a straight line.
  if (track.count == 2) {
    if (t <= track.keys[1].time) return Lerp(first, track.keys[1], t, x, y, z);
    return Output(track.keys[1].value, x, y, z);
  }
  const int32_t i = FindSegment(track, t);
  // No segment holds t, which is past the first key here, so t is at or after the last key's time.
  if (i < 0) return Output(track.keys[track.count - 1].value, x, y, z);
  const SplineKey& k0 = track.keys[i];
  const SplineKey& k1 = track.keys[i + 1];
  const float s = SegmentFraction(t, k0.time, k1.time);
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Hermite basis. h1 and h2 weight the end values and h3 and h4 the tangents; at s = 0.5 they are
  // 0.5, 0.5, 0.125 and -0.125. The tangents are not scaled by the segment's duration.
  const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h2 = -2.0f * s3 + 3.0f * s2;
  const float h3 = s3 - 2.0f * s2 + s;
  const float h4 = s3 - s2;
  float out[3];
  for (int c = 0; c < 3; ++c) {
    out[c] = h1 * k0.value[c] + h2 * k1.value[c] + h3 * k0.tangent[c] + h4 * k1.tangent[c];
  }
  Output(out, x, y, z);
}

void EvaluateTrackLinear(const SplineTrack& track, int32_t t, float& x, float& y, float& z) {
  // For two or fewer keys EvaluateTrack is already linear, and with no keys it leaves the outputs
  // alone.
  if (track.count <= 2) return EvaluateTrack(track, t, x, y, z);
  if (t <= track.keys[0].time) return Output(track.keys[0].value, x, y, z);
  const int32_t i = FindSegment(track, t);
  if (i < 0) return Output(track.keys[track.count - 1].value, x, y, z);
  Lerp(track.keys[i], track.keys[i + 1], t, x, y, z);
}
