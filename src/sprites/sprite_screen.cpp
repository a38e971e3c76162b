#include "sprites/sprite_screen.h"

#include <GL/glu.h>

#include "base/camera_view.h"

SpriteScreenState BeginSpriteScreen(const Sprite& sprite, int32_t t, bool depth) {
  const SpriteScreenState s(kSaveDepthTest | kSaveDepthMask | kSaveLighting | kSaveTexture2d | kSaveCullFace |
                            kSaveMatrixMode | kSaveFrontFace | kSaveTextureBinding | kSaveTextureEnvMode |
                            kSaveColor);
  if (!depth) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glBindTexture(GL_TEXTURE_2D, sprite.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(sprite.textureEnvMode));
  // A single mirror turns the quads' winding around; without the switch culling would drop them.
  if (sprite.flipX != sprite.flipY) glFrontFace(GL_CW);
  float x = 0, y = 0, angle = 0;
  EvaluateTrack(sprite.positionTrack, t, x, y, angle);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, kAspectRatio, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(x, y, 0);
  glRotatef(angle, 0, 0, 1);
  return s;
}

void EndSpriteScreen(const SpriteScreenState& s) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  s.Restore();
}
