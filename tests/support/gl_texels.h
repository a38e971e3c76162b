// Reading a texture's first level back in GL tests.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The RGBA bytes of level 0 of a width x height texture, rows packed without padding.
inline std::vector<uint8_t> TexelsOf(GLuint texture, int width, int height) {
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}
