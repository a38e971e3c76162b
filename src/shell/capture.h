// Frame capture: renders frames of the production to numbered PNG files on a virtual music clock,
// through the same display path as playback.
#pragma once

#include <cstdint>
#include <string>

struct CaptureRequest {
  std::string folder;
  double fromSeconds = 0;
  double toSeconds = -1;  // negative: up to the end of the timeline
  int step = 1;
};

// Frames with a side above this take minutes each to render and hundreds of megabytes to hold.
constexpr int kMaxCaptureSide = 4096;

// Why frames of width x height are refused (empty when they are not): above kMaxCaptureSide, which
// is checked before the display opens, or above what the GL context can render.
std::string CaptureSizeProblem(int width, int height);
std::string CaptureSizeProblemForContext(int width, int height, const int maxViewport[2], int maxRenderbuffer);
// The same, asking the current GL context for its limits.
std::string CaptureSizeProblemForCurrentContext(int width, int height);

// Runs loading, then writes folder/frame_NNNNNN.png (NNNNNN the frame number) for every step-th
// frame of the range. Returns the process exit code.
int RunCapture(const CaptureRequest& request);
// Writes the back buffer's width x height RGB pixels as a PNG file; false on failure.
bool WriteBackBufferPng(const std::string& path, int width, int height);
