#include "shell/callbacks.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdlib>

#include "base/display_config.h"
#include "data/convert.h"
#include "platform/sound.h"
#include "platform/spectrum.h"
#include "scene/scene_records.h"
#include "sequence/player.h"
#include "sequence/sequence.h"
#include "shell/frame_clock.h"
#include "shell/letterbox.h"
#include "shell/loading.h"
#include "shell/overlay.h"
#include "shell/shell_state.h"

namespace {

void ClearLetterboxBars() {
  const int32_t height = displayConfig.windowHeight, width = displayConfig.windowWidth;
  glClearColor(0, 0, 0, 1);
  const GLbitfield all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  ScissorToBand(LetterboxLowerBar(height), width);
  glClear(all);
  ScissorToBand(LetterboxUpperBar(height), width);
  glClear(all);
  ScissorToBand(LetterboxPicture(height), width);
}

}  // namespace

void DrawDisplayFrame() {
  if (loadingActive) {
    LoadingStep();
    return;
  }
  UpdateFrameClock();
  SmoothSpectrum(SoundSpectrum());
  PlaySequence(sequence, currentFrame, previousFrame, true, 0, kPlayerLastDepth);
  if (reshaped) {
    barClearFrames = 4;
    reshaped = false;
  }
  if (overlayOn) {
    DrawOverlay();
  } else {
    fpsLastMs = musicPositionMs;
    if (barClearFrames > 0 && letterbox) {
      ClearLetterboxBars();
      --barClearFrames;
    }
  }
  ++framesDrawn;
}

void OnDisplay() {
  DrawDisplayFrame();
  glutSwapBuffers();
}

void OnKey(unsigned char key, int, int) {
  if (key == 27) std::exit(0);
  if (key == 'd') {
    overlayOn = !overlayOn;
    if (!overlayOn) barClearFrames = 4;
  }
}

void OnReshape(int width, int height) {
  reshaped = true;
  SetDisplaySize(width, height);
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, kAspectRatio, kNearPlane, kFarPlane);
  if (letterbox) ScissorToBand(LetterboxPicture(height), width);
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

void OnIdle() { glutPostRedisplay(); }
