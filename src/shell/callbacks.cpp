/*
 * These GLUT callbacks drive the main loop. OnIdle asks for a redisplay, and OnDisplay draws
 * through DrawDisplayFrame, swapping only when something was drawn. While loading is active, a
 * frame is one loading step. After that, a frame advances the frame clock, feeds the sound
 * spectrum, plays the sequence, and then draws either the overlay or the letterbox bar clears.
 * OnKey and OnReshape only change shell state and the projection; the next drawn frame reads that
 * state.
 */
#include "shell/callbacks.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/camera_view.h"
#include "base/display_config.h"
#include "data/convert.h"
#include "platform/sound.h"
#include "platform/spectrum.h"
#include "sequence/player.h"
#include "sequence/sequence.h"
#include "shell/frame_clock.h"
#include "shell/letterbox.h"
#include "shell/loading.h"
#include "shell/overlay.h"
#include "shell/shell_state.h"

namespace {

// Clears colour, depth and stencil in the lower and upper bars, each under its own scissor band.
// It then leaves the scissor on the picture band, so later drawing stays inside the picture.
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

bool DrawDisplayFrame() {
  if (shell.loadingActive) {
    LoadingStep();
    return true;
  }
  if (!UpdateFrameClock()) {
    // Debug mode with the position standing still (paused by the tool): nothing new to draw.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return false;
  }
  SmoothSpectrum(SoundSpectrum());
  PlaySequence(sequence, shell.currentFrame, shell.previousFrame, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  // The reshape flag from OnReshape becomes four frames of bar clearing here. The count drops only
  // on frames drawn without the overlay.
  if (shell.reshaped) {
    shell.barClearFrames = 4;
    shell.reshaped = false;
  }
  if (shell.overlayOn) {
    DrawOverlay();
  } else {
    shell.fpsLastMs = shell.musicPositionMs;
    if (shell.barClearFrames > 0 && shell.letterbox) {
      ClearLetterboxBars();
      --shell.barClearFrames;
    }
  }
  if (shell.liveMode) DrawLiveFault(shell.liveFault);
  ++shell.framesDrawn;
  return true;
}

void OnDisplay() {
  // After a swap the back buffer holds nothing defined: swapping it again undrawn could show an
  // older frame in place of the one that stands still.
  if (DrawDisplayFrame()) glutSwapBuffers();
}

void OnKey(unsigned char key, int, int) {
  // 27 is Escape. The process exits at once from inside the callback.
  if (key == 27) std::exit(0);
  if (key == 'd') {
    shell.overlayOn = !shell.overlayOn;
    // Hiding the overlay schedules four frames of bar clearing, because the bars are only cleared
    // while the overlay is off.
    if (!shell.overlayOn) shell.barClearFrames = 4;
  }
}

void OnReshape(int width, int height) {
  shell.reshaped = true;
  SetDisplaySize(width, height);
  // The current matrix mode is saved here and restored at the end, so switching to the projection
  // matrix does not change the mode that other code expects.
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  // A height of 0 is raised to 1 for the viewport and the letterbox band. SetDisplaySize above has
  // already received the original value.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, kAspectRatio, kNearPlane, kFarPlane);
  if (shell.letterbox) ScissorToBand(LetterboxPicture(height), width);
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

void OnIdle() { glutPostRedisplay(); }
