#include "shell/frame_range.h"

#include <GL/freeglut.h>

#include <algorithm>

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

FrameRange ResolveFrameRange(double fromSeconds, double toSeconds) {
  FrameRange range;
  // Frame 0 has no music position the clock would accept; the timeline ends at endFrame.
  range.first = std::max(1, RoundHalfEven(fromSeconds * 60));
  range.last = toSeconds < 0 ? sequence.endFrame
                             : std::min(sequence.endFrame, RoundHalfEven(toSeconds * 60));
  return range;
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
