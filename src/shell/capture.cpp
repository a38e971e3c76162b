#include "shell/capture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/display_config.h"
#include "data/png_io.h"
#include "shell/frame_range.h"
#include "shell/shell_state.h"

namespace {

std::string FramePath(const std::string& folder, int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string CaptureSizeProblem(int width, int height) {
  if (width <= kMaxCaptureSide && height <= kMaxCaptureSide) return "";
  return "frames of " + std::to_string(width) + "x" + std::to_string(height) +
         " exceed the capture limit of " + std::to_string(kMaxCaptureSide) + " pixels a side";
}

std::string CaptureSizeProblemForContext(int width, int height, const int maxViewport[2], int maxRenderbuffer) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width > maxViewport[0] || height > maxViewport[1])
    return "frames of " + size + " exceed the OpenGL viewport limit of " +
           std::to_string(maxViewport[0]) + "x" + std::to_string(maxViewport[1]);
  // Contexts older than OpenGL 3 report no renderbuffer limit (0): the viewport limit then rules.
  if (maxRenderbuffer > 0 && (width > maxRenderbuffer || height > maxRenderbuffer))
    return "frames of " + size + " exceed the OpenGL renderbuffer limit of " +
           std::to_string(maxRenderbuffer);
  return "";
}

std::string CaptureSizeProblemForCurrentContext(int width, int height) {
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  GLint renderbuffer = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  while (glGetError() != GL_NO_ERROR) {
  }
  const int limits[2] = {viewport[0], viewport[1]};
  return CaptureSizeProblemForContext(width, height, limits, renderbuffer);
}

bool WriteBackBufferPng(const std::string& path, int width, int height) {
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> rgb(rowBytes * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // GL rows run from the bottom up, PNG rows from the top down.
  PngImage image{width, height, 3, std::vector<uint8_t>(rgb.size())};
  for (int y = 0; y < height; ++y)
    std::copy_n(rgb.begin() + static_cast<long>((height - 1 - y) * rowBytes), rowBytes,
                image.pixels.begin() + static_cast<long>(y * rowBytes));
  std::string error;
  if (!WritePng(path, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

int RunCapture(const CaptureRequest& request) {
  std::error_code error;
  std::filesystem::create_directories(request.folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", request.folder.c_str(), error.message().c_str());
    return 1;
  }
  FinishLoadingNow();
  const int width = displayConfig.windowWidth;
  const int height = displayConfig.windowHeight;
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds);
  if (!ReportFrameRange(range, "capture")) return 1;
  Progress progress = StartProgress(FrameCount(range));
  int written = 0;
  const bool complete = RenderFrameRange(range, [&](int32_t frame) {
    if ((frame - range.first) % request.step != 0) return true;
    const std::string path = FramePath(request.folder, frame);
    if (!WriteBackBufferPng(path, width, height)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    ++written;
    return true;
  }, progress);
  if (!complete) {
    FinishProgress(progress, "");
    return 1;
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "captured %d frames (%d to %d, every %d) at %dx%d into ",
                written, range.first, range.last, request.step, width, height);
  FinishProgress(progress, summary + request.folder);
  return 0;
}
