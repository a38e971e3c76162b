#include "shell/frame_range.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

#include "data/convert.h"
#include "platform/sound.h"
#include "sequence/sequence.h"
#include "shell/callbacks.h"
#include "shell/frame_clock.h"
#include "shell/shell_state.h"

void FinishLoadingNow() {
  // Let GLUT deliver the window's first configure event, which sets up projection and letterbox.
  glutMainLoopEvent();
  while (shell.loadingActive) DrawDisplayFrame();
}

namespace {

std::string Seconds(int32_t frame) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", frame / 60.0);
  return text;
}

}  // namespace

FrameRange ChooseFrameRange(double fromSeconds, double toSeconds, int32_t endFrame, int32_t musicLengthMs) {
  FrameRange range;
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
                   std::to_string(end) + " (" + Seconds(end) + "): the run stops there";
  }
  if (range.first > range.last)
    range.error = "no frame to render: the range starts at frame " + std::to_string(range.first) +
                  " and ends at frame " + std::to_string(range.last) + " (" + endName + " ends at " +
                  Seconds(end) + ")";
  return range;
}

FrameRange ResolveFrameRange(double fromSeconds, double toSeconds) {
  return ChooseFrameRange(fromSeconds, toSeconds, sequence.endFrame, shell.musicLengthMs);
}

bool ReportFrameRange(const FrameRange& range, const char* what) {
  if (!range.error.empty()) {
    std::fprintf(stderr, "glzeph: %s: %s\n", what, range.error.c_str());
    return false;
  }
  if (!range.note.empty()) std::fprintf(stderr, "glzeph: %s: %s\n", what, range.note.c_str());
  return true;
}

int32_t FrameCount(const FrameRange& range) { return std::max(0, range.last - range.first + 1); }

bool RenderFrameRange(const FrameRange& range, const std::function<bool(int32_t frame)>& visit,
                      Progress& progress) {
  for (int32_t frame = range.first; frame <= range.last; ++frame) {
    SoundSetVirtualTime(MsFromFrame(frame));
    DrawDisplayFrame();
    if (!visit(frame)) return false;
    glutSwapBuffers();
    AdvanceProgress(progress);
  }
  return true;
}
