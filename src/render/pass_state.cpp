/*
 * Captures and puts back the GL state that an effect pass changes: the current colour, the fog,
 * lighting, blend and cull-face switches, the depth write mask and the blend factors.
 */
#include "render/pass_state.h"

SavedPassState SavePassState() {
  SavedPassState saved{};
  glGetFloatv(GL_CURRENT_COLOR, saved.color);
  saved.fog = glIsEnabled(GL_FOG);
  saved.lighting = glIsEnabled(GL_LIGHTING);
  saved.blend = glIsEnabled(GL_BLEND);
  saved.cullFace = glIsEnabled(GL_CULL_FACE);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthMask);
  glGetIntegerv(GL_BLEND_SRC, &saved.blendSrc);
  glGetIntegerv(GL_BLEND_DST, &saved.blendDst);
  return saved;
}

void RestorePassState(const SavedPassState& saved) {
  // Each switch is set from its saved flag; the colour is put back last.
  auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  restore(GL_FOG, saved.fog);
  restore(GL_LIGHTING, saved.lighting);
  restore(GL_BLEND, saved.blend);
  restore(GL_CULL_FACE, saved.cullFace);
  glDepthMask(saved.depthMask);
  glBlendFunc(saved.blendSrc, saved.blendDst);
  glColor4fv(saved.color);
}
