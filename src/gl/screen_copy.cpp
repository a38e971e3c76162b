/*
 * Copies a frame-buffer region into the same texel offsets of an existing texture, capping its
 * size at the texture limit.
 */
#include "gl/screen_copy.h"

#include <algorithm>

#include "base/display_config.h"
#include "gl/texel_hull.h"

void CopyScreenToTexture(int32_t x, int32_t y, int32_t width, int32_t height, GLuint texture) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  width = std::min(width, displayConfig.textureSettings.maxTextureSize);
  height = std::min(height, displayConfig.textureSettings.maxTextureSize);
  // The binding and unpack alignment set above stay changed even when nothing is copied.
  if (width <= 0 || height <= 0) return;
  ForgetTexelHull(texture);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
}
