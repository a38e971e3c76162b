#include "gl/window_projection.h"

#include <GL/glu.h>

WindowProjection ReadWindowProjection() {
  WindowProjection view;
  glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
  glGetIntegerv(GL_VIEWPORT, view.viewport);
  return view;
}

bool ProjectToWindow(const WindowProjection& view, Vec3 p, GLdouble& x, GLdouble& y, GLdouble& z) {
  return gluProject(p.x, p.y, p.z, view.modelview, view.projection, view.viewport, &x, &y, &z) == GL_TRUE;
}
