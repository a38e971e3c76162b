// What the renderer keeps from one draw to the next: the per-frame drawing counters, the box of
// this frame's shadow receivers, the lock on the object arrays, a report given once, and work
// buffers kept so that every frame does not allocate them again. Assigning {} gives the state of
// program start (tests do it between cases).
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec_math.h"

// Per-frame drawing counters: the renderer adds to them, the statistics overlay shows and clears them.
struct RenderStatistics {
  int32_t objectsDrawn = 0;
  int32_t polygonsDrawn = 0;
  int32_t particleSystemsDrawn = 0;
};

// The eye-space box around everything that can take a shadow this frame (what the opaque pass
// drew): volumes need reach no further, and each pixel they cover past it costs fill for nothing.
// Unbounded until a frame starts collecting, and again once a shadow pass has used it.
struct ShadowReceivers {
  Vec3 lo;
  Vec3 hi;
  bool any = false;
  bool unbounded = true;
};

struct RenderState {
  RenderStatistics statistics;
  ShadowReceivers shadowReceivers;
  // GL refuses to unlock arrays that are not locked, so the lock is tracked.
  bool arraysLocked = false;
  // The shadow volumes of one caster, rebuilt for each caster.
  std::vector<Vec3> casterVolume;
  // The animated height pictures of a bump map, remade every frame at the same size.
  std::vector<uint32_t> bumpWork[3];
};

extern RenderState renderState;
