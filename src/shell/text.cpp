#include "shell/text.h"

#include <GL/freeglut.h>

#include "gl/gl_save.h"
#include "gl/unit_view.h"

void DrawText(const std::string& text, float x, float y, float scaleX, float scaleY, float r,
              float g, float b, bool stroke) {
  // The colour comes back as red, green and blue: text leaves alpha at 1.
  const GlSave saved(kSaveLighting | kSaveTexture2d | kSaveMatrixMode | kSaveColorRgb);

  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor3f(r, g, b);
  PushUnitView();
  glTranslatef(x, y, 0);
  if (stroke) {
    glScalef(scaleX, scaleY, 1);
    for (unsigned char c : text) glutStrokeCharacter(GLUT_STROKE_ROMAN, c);
  } else {
    glRasterPos2f(0, 0);
    for (unsigned char c : text) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, c);
  }
  PopUnitView();
  saved.Restore();
}
