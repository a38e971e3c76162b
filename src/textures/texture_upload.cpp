#include <GL/glu.h>

#include "base/display_config.h"
#include "gl/texel_hull.h"
#include "textures/texture_creation.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_COMPRESSED_RGB_ARB
#define GL_COMPRESSED_RGB_ARB 0x84ED
#define GL_COMPRESSED_RGBA_ARB 0x84EE
#endif

GLenum ChooseInternalFormat(GLenum format, bool compress) {
  if (compress && displayConfig.textureSettings.compressionActive) {
    if (format == GL_RGBA) return GL_COMPRESSED_RGBA_ARB;
    if (format == GL_RGB) return GL_COMPRESSED_RGB_ARB;
  }
  if (format == GL_RGBA && displayConfig.textureSettings.textureDepth == 1) return GL_RGBA4;
  if (format == GL_RGBA && displayConfig.textureSettings.textureDepth == 2) return GL_RGBA8;
  if (format == GL_RGB && displayConfig.textureSettings.textureDepth == 1) return GL_RGB4;
  if (format == GL_RGB && displayConfig.textureSettings.textureDepth == 2) return GL_RGB8;
  return format;
}

GLenum MagnificationFilterFor(GLenum minFilter) {
  const bool nearest = minFilter == GL_NEAREST || minFilter == GL_NEAREST_MIPMAP_NEAREST ||
                       minFilter == GL_NEAREST_MIPMAP_LINEAR;
  return nearest ? GL_NEAREST : GL_LINEAR;
}

GLuint UploadTexture(const uint8_t* rgba, int width, int height, GLenum format, GLenum minFilter, GLenum wrap,
                     bool compress) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  if (wrap == GL_CLAMP && displayConfig.textureSettings.edgeClampAvailable) wrap = GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  static_cast<GLint>(MagnificationFilterFor(minFilter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  const GLenum internalFormat = ChooseInternalFormat(format, compress);
  const bool singleLevel = minFilter == GL_NEAREST || minFilter == GL_LINEAR;
  if (singleLevel)
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
  else
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(internalFormat), width, height, GL_RGBA,
                      GL_UNSIGNED_BYTE, rgba);
  // The hull holds for what is sampled only when that is these texels as they are: no mipmap
  // levels averaged from them, no lossy compression, no linear filter wrapping round to the
  // opposite edge. Fewer bits per channel only turn small values into zeros.
  const bool uncompressed = internalFormat != GL_COMPRESSED_RGBA_ARB && internalFormat != GL_COMPRESSED_RGB_ARB;
  const bool noWrapRound = minFilter == GL_NEAREST || wrap != GL_REPEAT;
  if (uncompressed && singleLevel && noWrapRound && (format == GL_RGBA || format == GL_RGB))
    RecordTexelHull(name, FindTexelHull(rgba, width, height));
  else
    ForgetTexelHull(name);
  return name;
}

namespace {

// Truncated toward zero; colours outside 0 to 1 from a definition file saturate instead of wrapping.
uint8_t RampChannel(float component, float factor) {
  const float value = component * factor;
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

}  // namespace

GLuint CreateToonRamp(float red, float green, float blue) {
  uint8_t texels[64 * 4];
  for (int i = 0; i < 64; ++i) {
    const float factor = i < 16 ? 0.0f : i < 32 ? 100.0f : i < 56 ? 230.0f : 255.0f;
    texels[i * 4 + 0] = RampChannel(red, factor);
    texels[i * 4 + 1] = RampChannel(green, factor);
    texels[i * 4 + 2] = RampChannel(blue, factor);
    texels[i * 4 + 3] = 255;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S,
                  displayConfig.textureSettings.edgeClampAvailable ? GL_CLAMP_TO_EDGE : GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return name;
}
