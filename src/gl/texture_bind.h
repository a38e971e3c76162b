// Texture binding with an environment mode as a definition gives it, and the choice of the unit
// that binding and the texture matrix act on.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "base/display_config.h"

// Through the multitexture entry point the start-up probe found; without one there is only unit 0,
// which stays active.
inline void ActivateTextureUnit(int unit) {
  if (displayConfig.glEntryPoints.activeTexture != nullptr)
    displayConfig.glEntryPoints.activeTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

// A mode of 0 (never set by a definition) modulates instead of raising a GL error.
inline GLint EnvModeOrModulate(int32_t env) { return env != 0 ? env : GL_MODULATE; }

// Binds texture as the active unit's 2D texture and sets that unit's environment mode.
inline void BindTexture(uint32_t texture, int32_t env) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, EnvModeOrModulate(env));
}
