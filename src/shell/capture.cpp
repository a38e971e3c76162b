#include "shell/capture.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/display_config.h"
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

}  // namespace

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
  const int width = displayConfig.windowWidth;
  const int height = displayConfig.windowHeight;
  // Frame 0 has no music position the clock would accept; the timeline ends at endFrame.
  const int32_t first = std::max(1, RoundHalfEven(request.fromSeconds * 60));
  const int32_t last = request.toSeconds < 0
                           ? sequence.endFrame
                           : std::min(sequence.endFrame, RoundHalfEven(request.toSeconds * 60));
  int written = 0;
  for (int32_t frame = first; frame <= last; frame += request.step) {
    SoundSetVirtualTime(MsFromFrame(frame));
    DrawDisplayFrame();
    const std::string path = FramePath(request.folder, frame);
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
