// Frame capture: renders frames of the production to numbered PNG files on a virtual music clock,
// through the same display path as playback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/letterbox.h"

struct CaptureRequest {
  std::string folder;
  double fromSeconds = 0;
  double toSeconds = -1;  // negative: up to the end of the timeline
  int step = 1;
  bool overwrite = false;  // frames of an earlier capture in the folder are removed first
  FrameShape shape = FrameShape::kCrop;
  FramePlan plan;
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
// frame of the range. A folder that holds such frames already is refused unless request.overwrite
// is set, when they are removed first: the folder then holds exactly the frames of this run.
// Returns the process exit code.
int RunCapture(const CaptureRequest& request);
// The names of the frame files in folder (frame_NNNNNN.png), sorted; empty for a missing folder.
std::vector<std::string> CapturedFrameFiles(const std::string& folder);
// A frame as the read-back gives it (the plan's output size, RGB rows from the bottom up) as a PNG
// file; false on failure.
bool WriteFramePng(const std::string& path, const FramePlan& plan, const uint8_t* rgb);
