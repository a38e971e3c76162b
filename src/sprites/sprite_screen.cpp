#include "sprites/sprite_screen.h"

#include <GL/glu.h>

#include "base/camera_view.h"

namespace {

void SetEnabled(GLenum capability, GLboolean on) {
  if (on) glEnable(capability);
  else glDisable(capability);
}

}  // namespace

SpriteScreenState BeginSpriteScreen(const Sprite& sprite, int32_t t, bool depth) {
  SpriteScreenState s{};
  s.depth = depth;
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
  s.lighting = glIsEnabled(GL_LIGHTING);
  s.texturing = glIsEnabled(GL_TEXTURE_2D);
  s.culling = glIsEnabled(GL_CULL_FACE);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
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
  glFrontFace(static_cast<GLenum>(s.frontFace));
  glColor4fv(s.colour);
  glMatrixMode(static_cast<GLenum>(s.matrixMode));
  SetEnabled(GL_LIGHTING, s.lighting);
  SetEnabled(GL_TEXTURE_2D, s.texturing);
  SetEnabled(GL_CULL_FACE, s.culling);
  SetEnabled(GL_DEPTH_TEST, s.depthTest);
  glDepthMask(s.depthWrites);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.boundTexture));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.envMode);
}
