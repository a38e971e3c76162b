// Per-frame drawing counters: the renderer adds to them, the statistics overlay shows and clears them.
#pragma once

#include <cstdint>

struct RenderStatistics {
  int32_t objectsDrawn = 0;
  int32_t polygonsDrawn = 0;
  int32_t particleSystemsDrawn = 0;
};

extern RenderStatistics renderStatistics;
