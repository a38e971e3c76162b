#include "gl/unit_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

void PushUnitView() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, 1, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void PopUnitView() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

void DrawUnitQuad() {
  PushUnitView();
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(1, 0, 0);
  glEnd();
  PopUnitView();
  glMatrixMode(GL_MODELVIEW);
}
