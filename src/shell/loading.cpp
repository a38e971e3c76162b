#include "shell/loading.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "data/convert.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "scene/scene_definitions.h"
#include "sequence/sequence.h"
#include "shell/frame_clock.h"
#include "shell/music.h"
#include "shell/shell_state.h"
#include "shell/stage_clock.h"
#include "shell/text.h"
#include "shell/warm_up.h"
#include "sprites/sprites.h"
#include "textures/materials.h"

namespace {

constexpr const char* kDefinitionFile = "scr\\script_pelkin.ini";
constexpr const char* kTimelineFile = "scr\\script.sqp";

// Without its timeline the production has nothing to show, in playback or in a capture. A timeline
// cut short plays the layers that were complete (the loader has said what it dropped).
void LoadTimelineOrExit() {
  if (LoadSequence(sequence, kTimelineFile) || !sequence.layers.empty()) return;
  ShowWarning(std::string("The timeline ") + kTimelineFile + " could not be loaded.", "Warning");
  SoundTuneStopAll();
  SoundTuneFree();
  StopSound();
  std::exit(1);
}

// The loading screen drawn after this clears what the frames left in the back buffer.
void DrawFirstFramesAhead() {
  const int32_t start =
      ChooseStartFrame(shell.startTimeGiven, shell.startTimeSeconds, sequence.startFrame, sequence.endFrame);
  DrawFramesAhead(FramesToDrawAhead(sequence, start));
}

void RunStageWork(int32_t stage) {
  switch (stage) {
    case 1: LoadMaterialDefinitions(kDefinitionFile); break;
    case 5: LoadSceneDefinitions(kDefinitionFile); break;
    case 9: LoadSpriteDefinitions(kDefinitionFile); break;
    case 13: LoadTimelineOrExit(); break;
    case kLastLoadingStage:
      DrawFirstFramesAhead();
      FinishLoading();
      break;
    default: break;
  }
}

// The soundtrack starts on other threads; a capture's virtual clock is already where it will be.
// A millisecond between looks leaves the processor to those threads and the renderer.
template <typename Condition>
void WaitUntil(Condition condition) {
  if (shell.captureMode) return;
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ProgressQuad(int32_t i) {
  glLoadIdentity();
  glTranslatef((i - 0.5f * (shell.loadingStage + 1)) * 0.15f, -0.1f, -4);
  glScalef(1, 2.25f, 1);
  glBegin(GL_QUADS);
  glColor4f(1, 0.125f, 0.25f, 1);
  glVertex3f(-0.06666f, 0.01f, 0);
  glColor4f(0.75f, 0, 0, 1);
  glVertex3f(-0.03f, -0.06f, 0);
  glColor4f(0.5f, 0.25f, 0.5f, 1);
  glVertex3f(0.03f, -0.01f, 0);
  glColor4f(1, 0.125f, 0, 1);
  glVertex3f(0.06666f, 0.06f, 0);
  glEnd();
}

}  // namespace

int32_t LoadingTuneVolume(int32_t stage) {
  if (stage >= kLastLoadingStage) return 0;
  return RoundHalfEven((kLastLoadingStage - stage) * 255.0 / kLastLoadingStage);
}

int32_t ChooseStartFrame(bool timeGiven, double seconds, int32_t fileStartFrame, int32_t endFrame) {
  if (!timeGiven) return fileStartFrame;
  const int32_t frame = RoundHalfEven(seconds * 60);
  return (frame >= endFrame || frame < 0) ? 0 : frame;
}

void LoadingStep() {
  if (!stageClock.loadingStarted) {
    stageClock.loadingStarted = true;
    stageClock.startUpSeconds = SecondsSinceProgramStart();
    stageClock.startUpCpuSeconds = ProcessCpuSeconds();
  }
  const auto start = std::chrono::steady_clock::now();
  const double startCpu = ProcessCpuSeconds();
  const int32_t stage = shell.loadingStage;
  SoundTuneSetMasterVolume(LoadingTuneVolume(stage));
  RunStageWork(stage);
  DrawLoadingScreen();
  if (stage >= 0 && stage <= kLastLoadingStage) {
    stageClock.stageSeconds[stage] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stageClock.stageCpuSeconds[stage] = ProcessCpuSeconds() - startCpu;
  }
}

void FinishLoading() {
  SoundTuneStopAll();
  SoundTuneFree();
  ReleaseLoadBuffer();
  sequence.startFrame =
      ChooseStartFrame(shell.startTimeGiven, shell.startTimeSeconds, sequence.startFrame, sequence.endFrame);
  StartSoundtrack();
  std::atexit(StopSound);
  shell.currentFrame = sequence.startFrame;
  shell.fpsLastMs = MsFromFrame(sequence.startFrame);
  shell.fpsText = "thinking!";
  WaitUntil([] { return SoundStreamIsPlaying(); });
  SoundStreamSetTimeMs(shell.fpsLastMs);
  WaitUntil([] { return SoundStreamIsPlaying() && SoundStreamTimeMs() > 0; });
  shell.loadingActive = false;
}

void DrawLoadingScreen() {
  GLfloat clearColour[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  const GLbitfield all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  if (shell.letterbox) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(all);
    glEnable(GL_SCISSOR_TEST);
  }
  glClearColor(0.125f, 0.05f, 0.05f, 1);
  glClear(all);
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glLineWidth(4);
  DrawText("Loading -Tessaven-", 0.09125f, 0.6975f, 0.0004f, 0.0004f, 0.666f, 0.666f, 0.5f, true);
  glLineWidth(2);
  DrawText("Loading -Tessaven-", 0.0925f, 0.7f, 0.0004f, 0.0004f, 1.0f, 0.25f, 0.25f, true);
  glLineWidth(1);
  DrawText("zeph. vs. Brannovik (vs. Vurn)", 0.0925f, 0.325f, 0.00025f, 0.00025f, 0.5f, 0.5f, 0.5f, true);
  DrawText("chiptune: marlutine / Dolmer", 0.0925f, 0.275f, 0.000225f, 0.000225f, 0.5f, 0.5f, 0.5f, true);
  DrawText("every frame a beat, each beat a ray", 0.0925f, 0.225f, 0.000225f, 0.000225f, 0.666f,
           0.666f, 0.5f, true);

  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1);
  for (int32_t i = 0; i <= shell.loadingStage + 1; ++i) ProgressQuad(i);
  ++shell.loadingStage;
  glEnable(GL_TEXTURE_2D);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}
