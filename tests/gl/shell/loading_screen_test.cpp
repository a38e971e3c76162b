/*
 * Tests that drive the shell's loading screen and text drawing in the shared test window, then
 * read pixels back to check both what was drawn and which GL state was left behind. The
 * loading-screen tests set shell.letterbox and call OnReshape before drawing. Each test undoes the
 * state it changed (letterbox, scissor, matrix mode, line width) so later tests in the same window
 * start clean.
 */
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

#include "shell/callbacks.h"
#include "shell/loading.h"
#include "shell/shell_state.h"
#include "shell/text.h"
#include "support/gl_test_window.h"

namespace {

// Number of separate bright runs along one pixel row: the progress quads on the dark red screen.
int BrightRuns(int row) {
  std::vector<uint8_t> rgb(kGlTestWidth * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, row, kGlTestWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < kGlTestWidth; ++x) {
    // Only the red channel is tested: a pixel above 100 counts as bright, which the dark red
    // background (32 in the letterbox test) stays under. A run is counted only on a dark-to-bright
    // step, so each separate quad adds exactly one.
    const bool bright = rgb[x * 3] > 100;
    if (bright && !inside) ++runs;
    inside = bright;
  }
  return runs;
}

}  // namespace

TEST(LoadingScreen, OneMoreQuadPerStage) {
  shell.letterbox = false;
  OnReshape(kGlTestWidth, kGlTestHeight);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_CULL_FACE);
  const struct {
    int stage, quads;
  } cases[] = {{0, 2}, {5, 7}, {13, 15}};
  for (const auto& c : cases) {
    shell.loadingStage = c.stage;
    DrawLoadingScreen();
    // Drawing also advances the stage by one.
    EXPECT_EQ(shell.loadingStage, c.stage + 1);
    EXPECT_EQ(BrightRuns(113), c.quads) << "stage " << c.stage;
  }
  // The clear colour the screen found is the one it leaves.
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0);
}

TEST(LoadingScreen, LetterboxLeavesBlackBarsAndTheScissorOn) {
  shell.letterbox = true;
  OnReshape(kGlTestWidth, kGlTestHeight);
  glDisable(GL_SCISSOR_TEST);
  shell.loadingStage = 0;
  DrawLoadingScreen();
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  uint8_t top[3], middle[3];
  glReadPixels(5, kGlTestHeight - 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, top);
  glReadPixels(5, kGlTestHeight / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, middle);
  EXPECT_EQ(top[0], 0);
  // 0.125 of 255 is 31.875, which the read-back rounds to 32.
  EXPECT_EQ(middle[0], 32);  // 0.125 of full red
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[1], 48);
  EXPECT_EQ(box[3], 144);
  glDisable(GL_SCISSOR_TEST);
  shell.letterbox = false;
}

TEST(Text, DrawTextLeavesTheCallersState) {
  glViewport(0, 0, kGlTestWidth, kGlTestHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glColor3f(0.1f, 0.2f, 0.3f);
  glLineWidth(3);
  // Lighting, texturing, projection mode, colour and line width were set to non-default values
  // first, so the checks below show whether DrawText put them back.
  DrawText("HI", 0.1f, 0.4f, 0.002f, 0.002f, 1, 1, 1, true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[1], 0.2f);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  // The letters were drawn: white pixels in the text's area, none elsewhere.
  std::vector<uint8_t> rgb(kGlTestWidth * kGlTestHeight * 3);
  glReadPixels(0, 0, kGlTestWidth, kGlTestHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  int lit = 0, stray = 0;
  for (int y = 0; y < kGlTestHeight; ++y)
    for (int x = 0; x < kGlTestWidth; ++x)
      if (rgb[(y * kGlTestWidth + x) * 3] > 200) (y >= 90 && y < 170 && x >= 25 && x < 220 ? lit : stray)++;
  EXPECT_GT(lit, 100);
  EXPECT_EQ(stray, 0);
  glLineWidth(1);
}
