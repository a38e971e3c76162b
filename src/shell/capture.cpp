/*
 * Writes frames of the production as numbered PNG files. RunCapture creates the folder, refuses or
 * removes frame files from an earlier run, finishes loading, resolves the range and opens a
 * read-back. RenderFrameRange then draws every frame of the range in order, and its callback reads
 * back and writes only every step-th frame, through slot 0. Frame sizes are checked in two stages:
 * CaptureSizeProblem against the fixed kMaxCaptureSide, and the context variants against the
 * limits the GL context reports. CapturedFrameFiles decides which names count as frame files, both
 * for the clearing step and for callers.
 */
#include "shell/capture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/display_config.h"
#include "base/report.h"
#include "data/png_io.h"
#include "shell/frame_range.h"
#include "shell/frame_readback.h"
#include "shell/shell_state.h"

namespace {

// %06d pads the number to six digits, so frame 42 becomes frame_000042.png. That is the exact
// length CapturedFrameFiles accepts, and it makes the names sort in frame order.
std::string FramePath(const std::string& folder, int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string CaptureSizeProblem(int width, int height) {
  // An empty string means the size is accepted.
  if (width <= kMaxCaptureSide && height <= kMaxCaptureSide) return "";
  return "frames of " + std::to_string(width) + "x" + std::to_string(height) +
         " exceed the capture limit of " + std::to_string(kMaxCaptureSide) + " pixels a side";
}

// The viewport limit is checked first, each side against its own dimension. The renderbuffer limit
// is a single bound for both sides: 5000x300 against a 16384x16384 viewport and a renderbuffer
// limit of 4096 fails on the renderbuffer.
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
  // Drains every pending GL error, including any raised by the limit queries above, so that later
  // error checks do not pick them up.
  while (glGetError() != GL_NO_ERROR) {
  }
  const int limits[2] = {viewport[0], viewport[1]};
  return CaptureSizeProblemForContext(width, height, limits, renderbuffer);
}

bool WriteFramePng(const std::string& path, const FramePlan& plan, const uint8_t* rgb) {
  const size_t rowBytes = static_cast<size_t>(plan.outputWidth) * 3;
  const int height = plan.outputHeight;
  // GL rows run from the bottom up, PNG rows from the top down.
  PngImage image{plan.outputWidth, height, 3, std::vector<uint8_t>(FrameBytes(plan))};
  // PNG row y takes GL row height - 1 - y. At a height of 480, PNG row 0 comes from GL row 479.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgb + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes,
                image.pixels.begin() + static_cast<long>(y * rowBytes));
  std::string error;
  if (!WritePng(path, image, error)) {
    Warn("capture", error);
    return false;
  }
  return true;
}

std::vector<std::string> CapturedFrameFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Iteration stops at the first error. A missing folder fails when the iterator is constructed,
  // which leaves names empty.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    int frame = 0, consumed = 0;
    // %n records how many characters were read. A name is kept only when it is read to its end and
    // is exactly 16 characters long, so frame_000001.png.bak and frame_1.png are both skipped.
    if (std::sscanf(name.c_str(), "frame_%d.png%n", &frame, &consumed) == 1 &&
        consumed == static_cast<int>(name.size()) && name.size() == std::string("frame_000000.png").size())
      names.push_back(name);
  }
  // The names are zero-padded to one width, so sorting them as strings also puts them in frame
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// A folder with frames of an earlier run would mix them with this run's under one summary.
bool ClearEarlierFrames(const CaptureRequest& request) {
  const std::vector<std::string> earlier = CapturedFrameFiles(request.folder);
  if (earlier.empty()) return true;
  // Without --overwrite the folder is refused, and the warning names the first earlier frame.
  if (!request.overwrite) {
    Warn("capture", request.folder + " holds " + std::to_string(earlier.size()) + " frames already (" +
                        earlier.front() + " ...); give --overwrite to remove them first, or choose another folder");
    return false;
  }
  // Removal stops at the first failure. Files removed before that failure stay removed.
  for (const std::string& name : earlier) {
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(request.folder) / name, error);
    if (error) {
      Warn("capture", "cannot remove " + name + " from " + request.folder + ": " + error.message());
      return false;
    }
  }
  Note("capture", "removed " + std::to_string(earlier.size()) + " frames of an earlier capture from " + request.folder);
  return true;
}

}  // namespace

// Returns 0 on success. It returns 1 when the folder cannot be prepared, the range or read-back
// fails, rendering is incomplete, or ReportDroppedResources reports a problem.
int RunCapture(const CaptureRequest& request) {
  std::error_code error;
  std::filesystem::create_directories(request.folder, error);
  if (error) {
    Warn("capture", "cannot create " + request.folder + ": " + error.message());
    return 1;
  }
  if (!ClearEarlierFrames(request)) return 1;
  // Loading completes here, before the range is resolved or any frame is rendered.
  FinishLoadingNow();
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds);
  if (!ReportFrameRange(range, "capture")) return 1;
  FrameReadback readback;
  if (!OpenFrameReadback(readback, request.plan, true)) return 1;
  Progress progress = StartProgress(FrameCount(range));
  int written = 0;
  const bool complete = RenderFrameRange(range, [&](int32_t frame) {
    // The step counts from range.first: with a start at frame 100 and a step of 3, frames 100,
    // 103, 106 and so on are written. Skipped frames are still rendered, because the callback only
    // decides whether to write.
    if ((frame - range.first) % request.step != 0) return true;
    const std::string path = FramePath(request.folder, frame);
    ReadFrameIntoSlot(readback, 0);
    const uint8_t* pixels = SlotPixels(readback, 0);
    const bool good = pixels != nullptr && WriteFramePng(path, request.plan, pixels);
    ReleaseSlot(readback, 0);
    // A failed read-back or write returns false to RenderFrameRange. When the range then comes
    // back incomplete, the run exits with 1.
    if (!good) {
      Warn("capture", "cannot write " + path);
      return false;
    }
    ++written;
    return true;
  }, progress);
  // The read-back is closed on both the complete and the incomplete path, before the result is
  // checked.
  CloseFrameReadback(readback);
  if (!complete) {
    FinishProgress(progress, "");
    return 1;
  }
  // snprintf truncates at 256 characters. The folder is appended afterwards as a std::string, so a
  // long folder name is never cut off.
  char summary[256];
  std::snprintf(summary, sizeof summary, "captured %d frames (%d to %d, every %d) at %s into ", written,
                range.first, range.last, request.step, DescribeFramePlan(request.plan, request.shape).c_str());
  FinishProgress(progress, summary + request.folder);
  // Even a complete capture exits with 1 when ReportDroppedResources returns true.
  return ReportDroppedResources("capture") ? 1 : 0;
}
