// The three makers of 2D textures: from canvas pixels, from one image, from a colour image with a
// grey alpha image. Each owns its temporary buffers and releases them before it returns.
#include <GL/glu.h>

#include <algorithm>

#include "base/display_config.h"
#include "base/report.h"
#include "textures/image_codec.h"
#include "textures/texture_creation.h"

namespace {

// Oversized pictures are scaled to a square of the largest allowed edge, whatever their shape.
GLuint LimitAndUpload(std::vector<uint8_t>& rgba, int width, int height, GLenum format, GLenum minFilter,
                      GLenum wrap, bool compress) {
  const int limit = displayConfig.textureSettings.maxTextureSize;
  if (limit > 0 && (width > limit || height > limit)) {
    std::vector<uint8_t> scaled(static_cast<size_t>(limit) * limit * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, rgba.data(), limit, limit, GL_UNSIGNED_BYTE,
                  scaled.data());
    rgba.swap(scaled);
    width = height = limit;
  }
  return UploadTexture(rgba.data(), width, height, format, minFilter, wrap, compress);
}

GLuint Placeholder(GLenum format, GLenum minFilter, GLenum wrap) {
  std::vector<uint8_t> rgba = PlaceholderPixels();
  return UploadTexture(rgba.data(), kPlaceholderSize, kPlaceholderSize, format, minFilter, wrap, false);
}

// Decodes into RGBA in decoded order (blue and red still exchanged for colour pictures).
bool DecodeToRgba(const std::string& name, std::vector<uint8_t>& rgba, ImageHeader& header) {
  std::vector<uint8_t> pixels;
  if (!DecodeImage(pixels, header, name)) return false;
  if (header.bitsPerPixel == 8) {
    rgba.assign(pixels.size() * 4, 0);
    ExpandGreyToRgba(pixels.data(), rgba.data(), pixels.size());
  } else {
    rgba.swap(pixels);
  }
  return true;
}

}  // namespace

GLuint CreateCanvasTexture(const uint8_t* pixels, int width, int height, GLenum format, GLenum minFilter,
                           GLenum wrap, uint8_t alpha, bool pixelsAreRgb, bool invert, bool compress) {
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<uint8_t> rgba(count * 4);
  if (pixelsAreRgb)
    ExpandRgbToRgba(pixels, rgba.data(), count);
  else
    std::copy(pixels, pixels + count * 4, rgba.begin());
  SetAlpha(rgba.data(), count, alpha);
  if (invert) InvertColours(rgba.data(), count);
  return LimitAndUpload(rgba, width, height, format, minFilter, wrap, compress);
}

GLuint CreateBlankTexture(int width, int height, GLenum format, GLenum minFilter, GLenum wrap, uint8_t alpha,
                          bool invert, bool compress) {
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<uint8_t> rgba(count * 4, 0);
  SetAlpha(rgba.data(), count, alpha);
  if (invert) InvertColours(rgba.data(), count);
  return LimitAndUpload(rgba, width, height, format, minFilter, wrap, compress);
}

GLuint LoadImageTexture(const std::string& name, GLenum format, GLenum minFilter, GLenum wrap, uint8_t alpha,
                        bool invert, bool compress) {
  std::vector<uint8_t> rgba;
  ImageHeader header;
  if (!DecodeToRgba(name, rgba, header)) return Placeholder(format, minFilter, wrap);
  const size_t count = static_cast<size_t>(header.width) * header.height;
  SwapRedBlue(rgba.data(), count);
  SetAlpha(rgba.data(), count, alpha);
  if (invert) InvertColours(rgba.data(), count);
  return LimitAndUpload(rgba, header.width, header.height, format, minFilter, wrap, compress);
}

GLuint LoadImageTextureWithAlpha(const std::string& colourName, const std::string& alphaName, GLenum format,
                                 GLenum minFilter, GLenum wrap, bool invert, bool compress) {
  if (alphaName.empty()) return LoadImageTexture(colourName, format, minFilter, wrap, 255, invert, compress);
  std::vector<uint8_t> rgba, alpha;
  ImageHeader colourHeader, alphaHeader;
  if (!DecodeToRgba(colourName, rgba, colourHeader)) return Placeholder(format, minFilter, wrap);
  if (!DecodeImage(alpha, alphaHeader, alphaName)) return Placeholder(format, minFilter, wrap);
  if (alphaHeader.bitsPerPixel != 8 || alphaHeader.width != colourHeader.width ||
      alphaHeader.height != colourHeader.height) {
    Warn("textures", "alpha image \"" + alphaName + "\" is not a grey picture of the size of \"" + colourName + "\"");
    return Placeholder(format, minFilter, wrap);
  }
  const size_t count = static_cast<size_t>(alphaHeader.width) * alphaHeader.height;
  SwapRedBlue(rgba.data(), count);
  CopyAlphaFromGrey(rgba.data(), alpha.data(), count);
  std::vector<uint8_t>().swap(alpha);
  if (invert) InvertColours(rgba.data(), count);
  return LimitAndUpload(rgba, alphaHeader.width, alphaHeader.height, format, minFilter, wrap, compress);
}
