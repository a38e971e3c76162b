/*
 * GlSave reads only the state its flags name into plain fields, and Restore writes back that same
 * subset. GlWholeStateSave pushes both attribute stacks and reads the matrices and current vertex
 * values when it is made. When it goes, it loads the matrices back, pops the stacks, then rewrites
 * the current values. A GlSave made with no flags, or by default, reads nothing and restores
 * nothing.
 */
#include "gl/gl_save.h"

#include "base/display_config.h"
#include "gl/texture_bind.h"

namespace {

void SetEnabled(GLenum capability, GLboolean on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

GlSave::GlSave(uint32_t flags) : what(flags) {
  // Both colour flags share this one read; only Restore tells them apart.
  if (what & (kSaveColor | kSaveColorRgb)) glGetFloatv(GL_CURRENT_COLOR, color);
  if (what & kSaveLighting) lighting = glIsEnabled(GL_LIGHTING);
  if (what & kSaveTexture2d) texture2d = glIsEnabled(GL_TEXTURE_2D);
  if (what & kSaveBlend) {
    blend = glIsEnabled(GL_BLEND);
    // The blend factors come back as GLint and are cast to GLenum again in Restore.
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
  }
  if (what & kSaveFog) fog = glIsEnabled(GL_FOG);
  // The fog colour is read whether fog is on or off.
  if (what & kSaveFogColor) glGetFloatv(GL_FOG_COLOR, fogColor);
  if (what & kSaveDepthMask) glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  if (what & kSaveDepthTest) depthTest = glIsEnabled(GL_DEPTH_TEST);
  if (what & kSaveCullFace) cullFace = glIsEnabled(GL_CULL_FACE);
  if (what & kSaveFrontFace) glGetIntegerv(GL_FRONT_FACE, &frontFace);
  if (what & kSaveMatrixMode) glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  if (what & kSaveTextureBinding) glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding);
  if (what & kSaveTextureEnvMode) glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureEnvMode);
  if (what & kSaveUnpackAlignment) glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
  if (what & kSaveScissor) {
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  }
}

void GlSave::Restore() const {
  if (what & kSaveColor) glColor4fv(color);
  // With both colour flags set, this write follows the four-channel one, so alpha ends as 1.
  if (what & kSaveColorRgb) glColor3f(color[0], color[1], color[2]);
  if (what & kSaveLighting) SetEnabled(GL_LIGHTING, lighting);
  if (what & kSaveTexture2d) SetEnabled(GL_TEXTURE_2D, texture2d);
  if (what & kSaveBlend) {
    SetEnabled(GL_BLEND, blend);
    glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
  }
  if (what & kSaveFog) SetEnabled(GL_FOG, fog);
  if (what & kSaveFogColor) glFogfv(GL_FOG_COLOR, fogColor);
  if (what & kSaveDepthMask) glDepthMask(depthMask);
  if (what & kSaveDepthTest) SetEnabled(GL_DEPTH_TEST, depthTest);
  if (what & kSaveCullFace) SetEnabled(GL_CULL_FACE, cullFace);
  if (what & kSaveFrontFace) glFrontFace(static_cast<GLenum>(frontFace));
  // The binding goes to whichever unit is active at Restore time, which may differ from the unit
  // it was read from.
  if (what & kSaveTextureBinding) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureBinding));
  if (what & kSaveTextureEnvMode) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvMode);
  if (what & kSaveUnpackAlignment) glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
  if (what & kSaveScissor) {
    SetEnabled(GL_SCISSOR_TEST, scissorTest);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
  }
  if (what & kSaveMatrixMode) glMatrixMode(static_cast<GLenum>(matrixMode));
}

GlWholeStateSave::GlWholeStateSave() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview_);
  glGetFloatv(GL_PROJECTION_MATRIX, projection_);
  glGetFloatv(GL_CURRENT_COLOR, color_);
  glGetFloatv(GL_CURRENT_NORMAL, normal_);
  // Both the entry point and the multitexture flag are needed; otherwise only unit 0's texture
  // matrix is kept.
  units_ = displayConfig.glEntryPoints.activeTexture != nullptr && displayConfig.glCapabilities.hasMultitexture ? 2 : 1;
  for (int unit = 0; unit < units_; ++unit) {
    // Switching units here is harmless because the attribute push holds the unit that was active.
    ActivateTextureUnit(unit);
    glGetFloatv(GL_TEXTURE_MATRIX, texture_[unit]);
    if (unit == 0) glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord_);  // what glTexCoord sets
  }
  // The unit and the matrix mode found come back with the attribute groups.
}

GlWholeStateSave::~GlWholeStateSave() {
  // The matrices are loaded while the mode and unit may still change freely; the glPopAttrib below
  // then puts back the matrix mode and active unit found.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview_);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_);
  glMatrixMode(GL_TEXTURE);
  for (int unit = 0; unit < units_; ++unit) {
    ActivateTextureUnit(unit);
    glLoadMatrixf(texture_[unit]);
  }
  glPopClientAttrib();
  glPopAttrib();
  // Written after the pops, so the current values popped with the attribute groups cannot override
  // the ones read at construction.
  glColor4fv(color_);
  glNormal3fv(normal_);
  glTexCoord4fv(texCoord_);
}
