#include "sprites/picture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/display_config.h"
#include "base/vec_math.h"
#include "data/convert.h"
#include "gl/texel_hull.h"

uint32_t NextPictureRandom() {
  spriteState.pictureRandomState *= 22695477u;
  return spriteState.pictureRandomState >> 16;
}

void InitPicture(Picture& picture, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
  picture.width = width;
  picture.height = height;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  const uint32_t fill = PixelWord(red, green, blue, 255);
  picture.pixels.assign(n, fill);
  picture.backPixels.assign(n, fill);
  // Zeroed rather than left unfilled: an entry of 0 always samples inside the picture.
  picture.moveList.assign(n, MoveEntry{});
  picture.nextMoveList.assign(n, MoveEntry{});
  picture.buildProgress = 0;
  picture.image.clear();
  picture.imageWidth = picture.imageHeight = 0;
  picture.imageMode = 0;
}

namespace {

// Keeps a sample's right and lower neighbours inside the picture; NaN from wild parameters lands
// at 0 like any value below the range.
int16_t MoveCoordinate(float value, int32_t size) {
  const int32_t limit = (size - 1) * 128;
  if (!(value >= 0.0f)) return 0;
  if (value >= static_cast<float>(limit)) return static_cast<int16_t>((size - 2) * 128);
  const int32_t rounded = RoundHalfEven(value);
  if (rounded >= limit) return static_cast<int16_t>((size - 2) * 128);
  return static_cast<int16_t>(std::max(rounded, 0));
}

}  // namespace

void BuildMoveList(Picture& p, uint32_t count, float rotationAmount, float scaling, uint8_t radialMode) {
  if (count == 0 || p.width < kMinPictureSize || p.height < kMinPictureSize) return;
  if (p.buildProgress == 0) {
    p.rotationAmount = rotationAmount;
    p.scaling = scaling;
    p.radialMode = radialMode;
  }
  const uint32_t n = static_cast<uint32_t>(p.width) * static_cast<uint32_t>(p.height);
  if (count > n - p.buildProgress) count = n - p.buildProgress;
  const int32_t hw = p.width / 2, hh = p.height / 2;
  const float invHw = 1.0f / static_cast<float>(hw), invHh = 1.0f / static_cast<float>(hh);
  const float k = p.rotationAmount * kPiFloat * 0.09f * p.scaling;
  for (uint32_t i = p.buildProgress; i < p.buildProgress + count; ++i) {
    const float fx = static_cast<float>(i % p.width) * invHw - 1.0f;
    const float fy = static_cast<float>(i / p.width) * invHh - 1.0f;
    const float r = std::sqrt(fx * fx + fy * fy);
    const float a = k * std::sin(15.0f * r);
    float s = p.radialMode ? std::fabs(a) * (1.1f - r) + 1.1f : 0.94f - (std::fabs(a) + 0.1f * r);
    s = p.scaling * (s - 1.0f) + 1.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    const float u = fx * s * ca - fy * s * sa;
    const float v = fy * s * ca + fx * s * sa;
    p.nextMoveList[i].row = MoveCoordinate((v + 1.0f) * static_cast<float>(hh) * 128.0f, p.height);
    p.nextMoveList[i].column = MoveCoordinate((u + 1.0f) * static_cast<float>(hw) * 128.0f, p.width);
  }
  p.buildProgress += count;
  if (p.buildProgress >= n) {
    p.buildProgress = 0;
    std::swap(p.moveList, p.nextMoveList);
  }
}

void UploadPixelsToTexture(const uint32_t* pixels, int32_t width, int32_t height, GLuint texture) {
  if (texture == 0 || pixels == nullptr) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint textureWidth = 0, textureHeight = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
  const int32_t w = std::min({width, displayConfig.textureSettings.maxTextureSize, textureWidth});
  const int32_t h = std::min({height, displayConfig.textureSettings.maxTextureSize, textureHeight});
  if (w <= 0 || h <= 0) return;
  ForgetTexelHull(texture);
  // A clipped upload must still step through the picture's rows at their full length.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
