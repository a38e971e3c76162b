// GoogleTest entry point for tests that need a GL context: one GLUT window per test binary.
// The window is hidden; tests draw into the back buffer and read it back with glReadPixels.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/display_config.h"
#include "platform/leak_check.h"
#include "support/gl_test_window.h"

namespace {
int windowId = 0;
}

int GlTestWindow() { return windowId; }

int main(int argc, char** argv) {
  CheckLeaksAtExit();
  testing::InitGoogleTest(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "GL tests need an X display (run them under xvfb-run)\n");
    return 1;
  }
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(kGlTestWidth, kGlTestHeight);
  windowId = glutCreateWindow("glzeph test");
  // Tests draw and read back themselves; GLUT only insists that a display callback exists.
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  // What the shell records when its display opens.
  SetDisplaySize(kGlTestWidth, kGlTestHeight);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  return RUN_ALL_TESTS();
}
