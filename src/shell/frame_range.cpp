#include "shell/frame_range.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

#include "base/report.h"
#include "data/convert.h"
#include "data/resource.h"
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

FrameRange ChooseFrameRange(double fromSeconds, double toSeconds, int32_t endFrame, int32_t musicLengthMs,
                            RangeEnd rangeEnd) {
  FrameRange range;
  const bool whole = rangeEnd == RangeEnd::kWholeSoundtrack;
  // Playback never draws frame 0 (its clock takes a position there for lost sync); a recording
  // holds the picture from the music's first moment.
  range.first = std::max(whole ? 0 : 1, RoundHalfEven(fromSeconds * 60));
  const int32_t musicEnd = FrameFromMs(std::max(0, musicLengthMs));
  // The last frame a recording needs so that its frames (1/60 s each, from frame 0) last at least
  // as long as the music: ceil(length x 60 / 1000) frames.
  const int32_t soundtrackEnd =
      static_cast<int32_t>((int64_t{std::max(0, musicLengthMs)} * 60 + 999) / 1000) - 1;
  const int32_t end = whole ? soundtrackEnd : std::min(endFrame, musicEnd);
  const char* endName = whole || end == musicEnd ? "the soundtrack" : "the timeline";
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

FrameRange ResolveFrameRange(double fromSeconds, double toSeconds, RangeEnd rangeEnd) {
  return ChooseFrameRange(fromSeconds, toSeconds, sequence.endFrame, shell.musicLengthMs, rangeEnd);
}

bool ReportFrameRange(const FrameRange& range, const char* what) {
  if (!range.error.empty()) {
    Warn(what, range.error);
    return false;
  }
  if (!range.note.empty()) Note(what, range.note);
  return true;
}

bool ReportDroppedResources(const char* what) {
  const int32_t dropped = DroppedResourceCount();
  if (dropped == 0) return false;
  std::string missing;
  for (const std::string& name : MissingResourceNames()) missing += (missing.empty() ? "" : ", ") + name;
  Warn(what, std::to_string(dropped) + (dropped == 1 ? " resource" : " resources") + " could not be read" +
                 (missing.empty() ? "" : "; missing: " + missing) + ": what was drawn is not the whole production");
  return true;
}

int32_t FrameCount(const FrameRange& range) { return std::max(0, range.last - range.first + 1); }

bool RenderFrameRange(const FrameRange& range, const std::function<bool(int32_t frame)>& visit,
                      Progress& progress) {
  for (int32_t frame = range.first; frame <= range.last; ++frame) {
    SoundSetVirtualTime(MsFromFrame(frame));
    if (frame <= sequence.endFrame) {
      DrawDisplayFrame();
    } else {
      // The timeline is over (playback would have ended); the music goes on over black.
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!visit(frame)) return false;
    glutSwapBuffers();
    AdvanceProgress(progress);
  }
  return true;
}
