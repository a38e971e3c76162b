#include "shell/overlay.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "base/display_config.h"
#include "data/convert.h"
#include "render/statistics.h"
#include "scene/scene_tables.h"
#include "sequence/sequence.h"
#include "shell/frame_clock.h"
#include "shell/letterbox.h"
#include "shell/shell_state.h"
#include "shell/text.h"

namespace {

// A space between label and value: "time 8200/109940" reads, "time8200/109940" does not.
void OverlayLine(float y, const char* label, const std::string& value) {
  DrawText(std::string(label) + " " + value, 0.01f, y, 0.00018f, 0.00018f, 1, 1, 1, true);
}

std::string Number(int32_t value) { return std::to_string(value); }

}  // namespace

std::string FrameRateText(int32_t frames, int32_t elapsedMs) {
  if (elapsedMs == 0) return "thinking!";
  char text[64];
  std::snprintf(text, sizeof text, "%2.2f", frames * 1000.0 / elapsedMs);
  return text;
}

void DrawOverlay() {
  const int32_t height = displayConfig.windowHeight, width = displayConfig.windowWidth;
  if (shell.letterbox) {
    ScissorToBand(LetterboxLowerBar(height), width);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ScissorToBand(LetterboxPicture(height), width);
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  OverlayLine(0.29f, "time", Number(shell.musicPositionMs) + "/" + Number(shell.musicLengthMs));
  OverlayLine(0.25f, "scenes", Number(static_cast<int32_t>(sceneTables.sceneTable.size())));
  OverlayLine(0.21f, "maxtexsize", Number(displayConfig.textureSettings.maxTextureSize));
  OverlayLine(0.17f, "objpolys", Number(renderStatistics.polygonsDrawn));
  renderStatistics.polygonsDrawn = 0;
  OverlayLine(0.13f, "parsys", Number(renderStatistics.particleSystemsDrawn));
  renderStatistics.particleSystemsDrawn = 0;
  OverlayLine(0.09f, "objs", Number(renderStatistics.objectsDrawn));
  renderStatistics.objectsDrawn = 0;
  const int32_t startMs = MsFromFrame(sequence.startFrame);
  OverlayLine(0.01f, "avfps", FrameRateText(shell.framesDrawn, shell.musicPositionMs - startMs));
  ++shell.fpsFrameCount;
  if (shell.fpsLastMs + 1000 < shell.musicPositionMs) {
    shell.fpsText = FrameRateText(shell.fpsFrameCount, shell.musicPositionMs - shell.fpsLastMs);
    shell.fpsLastMs = shell.musicPositionMs;
    shell.fpsFrameCount = 0;
  }
  OverlayLine(0.05f, "fps", shell.fpsText);

  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  if (shell.letterbox) glEnable(GL_SCISSOR_TEST);
}
