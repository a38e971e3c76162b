// The statistics overlay as drawn: its labels stand apart from their values.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/display_config.h"
#include "shell/overlay.h"
#include "shell/shell_state.h"
#include "shell/text.h"
#include "support/gl_test_window.h"

namespace {

constexpr float kOverlayScale = 0.00018f;
constexpr float kTimeLineY = 0.29f;
// A space of the stroke font in pixels of the test window at the overlay's scale.
constexpr double kSpacePixels = 104.762 * kOverlayScale * kGlTestWidth;

void ClearToBlack() {
  glViewport(0, 0, kGlTestWidth, kGlTestHeight);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The columns holding any lit pixel in the band of rows around a line of text at y.
std::vector<bool> LitColumns(float y) {
  const int low = static_cast<int>(y * kGlTestHeight) - 4, rows = 14;
  std::vector<uint8_t> rgb(static_cast<size_t>(kGlTestWidth) * rows * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, low, kGlTestWidth, rows, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::vector<bool> lit(kGlTestWidth, false);
  for (int row = 0; row < rows; ++row)
    for (int x = 0; x < kGlTestWidth; ++x)
      if (rgb[(static_cast<size_t>(row) * kGlTestWidth + x) * 3] > 40) lit[x] = true;
  return lit;
}

int LastLit(const std::vector<bool>& lit) {
  for (int x = kGlTestWidth - 1; x >= 0; --x)
    if (lit[x]) return x;
  return -1;
}

// Pixels between the end of what label covers and the next lit column of line.
int GapAfter(const std::vector<bool>& label, const std::vector<bool>& line) {
  const int end = LastLit(label);
  for (int x = end + 1; x < kGlTestWidth; ++x)
    if (line[x]) return x - end - 1;
  return -1;
}

std::vector<bool> Drawn(const std::string& text) {
  ClearToBlack();
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawText(text, 0.01f, kTimeLineY, kOverlayScale, kOverlayScale, 1, 1, 1, true);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  return LitColumns(kTimeLineY);
}

}  // namespace

TEST(Overlay, LabelsStandOneSpaceApartFromTheirValues) {
  const std::vector<bool> label = Drawn("time");
  ASSERT_GE(LastLit(label), 0);
  // The stroke font advances for a space though it draws nothing for it.
  const int touching = GapAfter(label, Drawn("time8200"));
  const int spaced = GapAfter(label, Drawn("time 8200"));
  EXPECT_NEAR(spaced - touching, kSpacePixels, 1.5) << touching << " / " << spaced;

  ClearToBlack();
  shell.letterbox = false;
  displayConfig.windowWidth = kGlTestWidth;
  displayConfig.windowHeight = kGlTestHeight;
  shell.musicPositionMs = 8200;
  shell.musicLengthMs = 109940;
  DrawOverlay();
  const int overlay = GapAfter(label, LitColumns(kTimeLineY));
  EXPECT_GE(overlay, touching + kSpacePixels - 1.5) << "time line: the value touches its label";
}
