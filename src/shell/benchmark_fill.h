// What the timedemo learns about fill: how fast the driver fills the window when it does nothing
// else (full-screen textured, blended quads, the kind of layer the production draws most), and
// how many pixels each frame fills, counted by an occlusion query around the frame where the
// driver has them. A query counts the samples that pass the depth and stencil tests: clears,
// screen copies and fragments those tests reject cost time too but are not counted.
// Threads: the GL thread only.
#pragma once

#include <cstdint>

struct RawFillRate {
  double pixelsPerSecond = 0;  // the median of the timed batches
  int64_t pixels = 0;          // filled in all timed batches
  double seconds = 0;          // their time in all
  int batches = 0;
  int quadsPerBatch = 0;
};

// Draws full-screen quads over the width x height viewport, each batch ended with glFinish, and
// leaves the GL state it changed as it was (the colour, depth and stencil buffers are cleared).
RawFillRate MeasureRawFillRate(int width, int height);

struct FillCounter {
  bool available = false;  // the driver has occlusion queries
  bool counting = false;
  unsigned query = 0;
};

// Makes the query when the driver has GL_ARB_occlusion_query; available stays false otherwise.
void OpenFillCounter(FillCounter& counter);
void StartFillCount(FillCounter& counter);
// The samples that passed since StartFillCount (waits for the driver); 0 when not available.
uint64_t EndFillCount(FillCounter& counter);
void CloseFillCounter(FillCounter& counter);
