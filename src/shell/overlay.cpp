#include "shell/overlay.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

#include "base/display_config.h"
#include "data/convert.h"
#include "gl/unit_view.h"
#include "render/render_state.h"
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
  OverlayLine(0.17f, "objpolys", Number(renderState.statistics.polygonsDrawn));
  renderState.statistics.polygonsDrawn = 0;
  OverlayLine(0.13f, "parsys", Number(renderState.statistics.particleSystemsDrawn));
  renderState.statistics.particleSystemsDrawn = 0;
  OverlayLine(0.09f, "objs", Number(renderState.statistics.objectsDrawn));
  renderState.statistics.objectsDrawn = 0;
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

std::vector<std::string> WrapFaultText(const std::string& fault, size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  size_t at = 0;
  while (at < fault.size()) {
    size_t end = std::min(fault.size(), at + width);
    if (end < fault.size()) {
      const size_t space = fault.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space + 1;
    }
    std::string line = fault.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    at = end;
  }
  return lines;
}

void DrawLiveFault(const std::string& fault) {
  if (fault.empty()) return;
  // Sized for the 320 x 240 debug window: about 9 pixels a line, some 55 characters wide.
  constexpr size_t kColumns = 52;
  constexpr float kLineHeight = 0.045f, kScaleY = 0.0003f, kScaleX = kScaleY * 0.75f;
  const std::vector<std::string> lines = WrapFaultText(fault, kColumns);
  const float top = 0.79f, bottom = top - kLineHeight * static_cast<float>(lines.size()) - 0.015f;
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A dark band under the text, so that it reads over any picture.
  PushUnitView();
  glColor4f(0, 0, 0, 0.7f);
  glBegin(GL_QUADS);
  glVertex2f(0, bottom);
  glVertex2f(1, bottom);
  glVertex2f(1, top + 0.01f);
  glVertex2f(0, top + 0.01f);
  glEnd();
  PopUnitView();
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.5f);
  for (size_t i = 0; i < lines.size(); ++i)
    DrawText(lines[i], 0.02f, top - kLineHeight * static_cast<float>(i + 1), kScaleX, kScaleY, 1, 0.85f, 0.2f,
             true);
  glPopAttrib();
}
