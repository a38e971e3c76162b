#include "shell/capture.h"

#include <GL/freeglut.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "data/convert.h"
#include "data/png_io.h"
#include "platform/sound.h"
#include "sequence/sequence.h"
#include "shell/callbacks.h"
#include "shell/frame_clock.h"
#include "shell/shell_state.h"

namespace {

std::string FramePath(const std::string& folder, int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return (std::filesystem::path(folder) / name).string();
}

std::string Seconds(int32_t frame) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", frame / 60.0);
  return text;
}

}  // namespace

CaptureRange ChooseCaptureRange(double fromSeconds, double toSeconds, int32_t endFrame,
                                int32_t musicLengthMs) {
  CaptureRange range;
  // Frame 0 has no music position the clock would accept.
  range.first = std::max(1, RoundHalfEven(fromSeconds * 60));
  const int32_t musicEnd = FrameFromMs(std::max(0, musicLengthMs));
  const int32_t end = std::min(endFrame, musicEnd);
  const char* endName = end == musicEnd ? "the soundtrack" : "the timeline";
  range.last = end;
  if (toSeconds >= 0) {
    const int32_t asked = RoundHalfEven(toSeconds * 60);
    if (asked <= end)
      range.last = asked;
    else
      range.note = "--to " + Seconds(asked) + " is past the end of " + endName + " at frame " +
                   std::to_string(end) + " (" + Seconds(end) + "): the capture stops there";
  }
  if (range.first > range.last)
    range.error = "no frame to capture: the range starts at frame " + std::to_string(range.first) +
                  " and ends at frame " + std::to_string(range.last) + " (" + endName + " ends at " +
                  Seconds(end) + ")";
  return range;
}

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
  // Let GLUT deliver the window's first configure event, which sets up projection and letterbox.
  glutMainLoopEvent();
  while (loadingActive) DrawDisplayFrame();
  const int width = glutGet(GLUT_WINDOW_WIDTH);
  const int height = glutGet(GLUT_WINDOW_HEIGHT);
  const CaptureRange range =
      ChooseCaptureRange(request.fromSeconds, request.toSeconds, sequence.endFrame, musicLengthMs);
  if (!range.error.empty()) {
    std::fprintf(stderr, "capture: %s\n", range.error.c_str());
    return 1;
  }
  if (!range.note.empty()) std::fprintf(stderr, "capture: %s\n", range.note.c_str());
  const int32_t first = range.first;
  const int32_t last = range.last;
  int written = 0;
  // 64 bits: the step past the last frame must not wrap around to a negative frame number.
  for (int64_t frame = first; frame <= last; frame += request.step) {
    const auto number = static_cast<int32_t>(frame);
    SoundSetVirtualTime(MsFromFrame(number));
    DrawDisplayFrame();
    const std::string path = FramePath(request.folder, number);
    if (!WriteBackBufferPng(path, width, height)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    glutSwapBuffers();
    ++written;
  }
  std::printf("captured %d frames (%d to %d, every %d) at %dx%d into %s\n", written, first, last,
              request.step, width, height, request.folder.c_str());
  return 0;
}
