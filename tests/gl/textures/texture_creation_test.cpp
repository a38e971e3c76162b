/*
 * Checks the texture creation helpers directly: UploadTexture's choice of internal format,
 * filters, wrapping and mipmaps under varying global texture settings; canvas textures with alpha,
 * inversion and a size limit; the toon ramp; and image files decoded into textures. The fixture
 * pins the texture settings to defaults with a 2048 limit and puts them back afterwards.
 * ImageTextures extends it with a scratch working directory and the load buffer, writes small
 * encoded pictures there and expects any picture that fails to load or match to come back as the
 * placeholder texture.
 */
#include "textures/texture_creation.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/display_config.h"
#include "data/resource.h"
#include "imgenc/image_encoder.h"
#include "support/fixtures.h"
#include "support/gl_texels.h"

#ifndef GL_CLAMP_TO_EDGE
// Defined only when the included GL header lacks it.
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#define GL_COMPRESSED_RGBA_ARB_ 0x84EE
#define GL_TEXTURE_COMPRESSED_ARB_ 0x86A1

namespace {

GLint TexParameter(GLenum target, GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(target, name, &value);
  return value;
}

GLint LevelParameter(int level, GLenum name) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

class TextureCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = displayConfig.textureSettings;
    displayConfig.textureSettings = TextureSettings{};
    displayConfig.textureSettings.maxTextureSize = 2048;
  }
  void TearDown() override { displayConfig.textureSettings = saved_; }
  TextureSettings saved_;
};

}  // namespace

// Each row sets compression, depth and edge clamping, then checks the uploaded format,
// magnification filter, wrap mode and whether level 1 exists.
TEST_F(TextureCreation, UploadRulesForFormatFilterAndWrap) {
  const struct {
    GLenum format;
    bool compress, compressionActive;
    int depth;
    GLenum minFilter, wrap;
    bool edgeClamp;
    GLint internal, mag, wrapResult;
    bool compressed, mipmapped;
  } cases[] = {
      {GL_RGBA, true, false, 1, GL_LINEAR, GL_REPEAT, false, GL_RGBA4, GL_LINEAR, GL_REPEAT, false, false},
      {GL_RGB, false, false, 2, GL_NEAREST, GL_CLAMP, true, GL_RGB8, GL_NEAREST, GL_CLAMP_TO_EDGE, false,
       false},
      {GL_RGB8, true, true, 1, GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP, false, GL_RGB8, GL_LINEAR, GL_CLAMP, false,
       true},
      {GL_RGBA4, false, false, 2, GL_NEAREST_MIPMAP_LINEAR, GL_REPEAT, true, GL_RGBA4, GL_NEAREST, GL_REPEAT,
       false, true},
      {GL_RGBA, true, true, 1, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, true, 0, GL_LINEAR, GL_REPEAT, true, true},
      {GL_RGB, false, true, 0, GL_LINEAR, GL_REPEAT, false, GL_RGB, GL_LINEAR, GL_REPEAT, false, false},
  };
  const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
  for (const auto& c : cases) {
    displayConfig.textureSettings.compressionActive = c.compressionActive;
    displayConfig.textureSettings.textureDepth = c.depth;
    displayConfig.textureSettings.edgeClampAvailable = c.edgeClamp;
    // A 16 x 16 upload has an 8 texel wide level 1 only when the minifying filter uses mipmaps;
    // without mipmaps the query reads width 0.
    const GLuint texture = UploadTexture(pixels.data(), 16, 16, c.format, c.minFilter, c.wrap, c.compress);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A compressed upload has no fixed internal format to compare, so only the compressed flag is
    // checked.
    if (c.compressed)
      EXPECT_TRUE(LevelParameter(0, GL_TEXTURE_COMPRESSED_ARB_)) << c.format;
    else
      EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internal) << c.format;
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GLint(c.minFilter));
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), c.mag);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), c.wrapResult);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), c.wrapResult);
    EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), c.mipmapped ? 8 : 0) << c.minFilter;
  }
  displayConfig.textureSettings.compressionActive = false;
  displayConfig.textureSettings.textureDepth = 0;
  // With compression and depth set back to zero, a request to compress RGBA keeps plain GL_RGBA.
  EXPECT_EQ(ChooseInternalFormat(GL_RGBA, true), GLenum(GL_RGBA));
}

TEST_F(TextureCreation, CanvasTexturesTakeAlphaInvertAndSizeLimit) {
  const uint8_t rgb[] = {10, 20, 30, 200, 100, 0, 1, 2, 3, 255, 255, 255};
  // Alpha 128 with inversion: each channel becomes 255 minus its value, so 10, 20, 30 reads back
  // as 245, 235, 225 with alpha 128.
  GLuint texture = CreateCanvasTexture(rgb, 2, 2, GL_RGBA, GL_NEAREST, GL_REPEAT, 128, true, true, false);
  const auto texels = TexelsOf(texture, 2, 2);
  const std::vector<uint8_t> expected = {245, 235, 225, 128, 55, 155, 255, 128,
                                         254, 253, 252, 128, 0,  0,   0,   128};
  EXPECT_EQ(texels, expected);

  const struct {
    int w, h, limit, ew, eh;
  } sizes[] = {{4096, 1024, 2048, 2048, 2048}, {256, 256, 256, 256, 256}, {256, 64, 128, 128, 128}};
  for (const auto& s : sizes) {
    displayConfig.textureSettings.maxTextureSize = s.limit;
    const std::vector<uint8_t> pixels(size_t(s.w) * s.h * 3, 90);
    texture =
        CreateCanvasTexture(pixels.data(), s.w, s.h, GL_RGB, GL_LINEAR, GL_REPEAT, 255, true, false, false);
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), s.ew);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_HEIGHT), s.eh);
    // The eighth texel's red must still be 90 after scaling.
    EXPECT_EQ(TexelsOf(texture, s.ew, s.eh)[4 * 7], 90);  // scaled, not garbage
  }
}

TEST_F(TextureCreation, ToonRampSteps) {
  displayConfig.textureSettings.edgeClampAvailable = true;
  // Bands of the 64-texel ramp: 0 to 15 black, then steps of 100 and 230 in red, up to 255 at the
  // end; green stays half the red each time, rounded down to 127 at the top.
  const GLuint ramp = CreateToonRamp(1.0f, 0.5f, 0.0f);
  glBindTexture(GL_TEXTURE_1D, ramp);
  uint8_t texels[64 * 4];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  const struct {
    int index;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0},      {15, 0, 0, 0},     {16, 100, 50, 0}, {20, 100, 50, 0},
               {40, 230, 115, 0}, {55, 230, 115, 0}, {63, 255, 127, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(texels[c.index * 4 + 0], c.r) << c.index;
    EXPECT_EQ(texels[c.index * 4 + 1], c.g) << c.index;
    EXPECT_EQ(texels[c.index * 4 + 2], c.b) << c.index;
    EXPECT_EQ(texels[c.index * 4 + 3], 255) << c.index;
  }
  // With edge clamping available the ramp clamps to its edge, and nearest filtering keeps the
  // bands sharp.
  EXPECT_EQ(TexParameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TexParameter(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(TexParameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

class ImageTextures : public TextureCreation {
 protected:
  void SetUp() override {
    TextureCreation::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(ScratchDir("gl-image-textures"));
    // Loading images needs the load buffer; TearDown releases it before leaving the directory.
    AllocateLoadBuffer();
  }
  void TearDown() override {
    ReleaseLoadBuffer();
    std::filesystem::current_path(previous_);
    TextureCreation::TearDown();
  }
  // Encodes a flat picture nearly losslessly and writes it under the given name.
  static void WriteImage(const std::string& name, int width, int height, std::vector<uint8_t> colour) {
    std::vector<uint8_t> pixels;
    // Repeats the colour for every pixel, so its size sets the channel count: 3 for colour, 1 for
    // grey.
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    std::string error;
    const auto bytes = EncodeImage(pixels.data(), width, height, int(colour.size()), {100, 0}, error);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::filesystem::path previous_;
};

TEST_F(ImageTextures, ImagesAreUploadedAsRedGreenBlueWithAlpha) {
  WriteImage("colour.img", 8, 8, {200, 100, 50});
  WriteImage("grey.img", 8, 8, {77});
  WriteImage("small.img", 4, 4, {77});
  // The alpha of 128 fills the alpha of each texel; the colour may be off by one after encoding.
  GLuint texture = LoadImageTexture("COLOUR.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, 128, false, false);
  auto texels = TexelsOf(texture, 8, 8);
  EXPECT_NEAR(texels[0], 200, 1);
  EXPECT_NEAR(texels[1], 100, 1);
  EXPECT_NEAR(texels[2], 50, 1);
  EXPECT_EQ(texels[3], 128);

  // The grey picture becomes the alpha, 77, and inversion turns red 200 into 55.
  texture = LoadImageTextureWithAlpha("COLOUR.IMG", "GREY.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, true, false);
  texels = TexelsOf(texture, 8, 8);
  EXPECT_NEAR(texels[4 * 9 + 0], 55, 1);
  EXPECT_EQ(texels[4 * 9 + 3], 77);
}

TEST_F(ImageTextures, BadImagesGiveThePlaceholder) {
  WriteImage("colour.img", 8, 8, {200, 100, 50});
  WriteImage("small.img", 4, 4, {77});
  // Forty 0xff bytes are not a valid picture, so decoding fails.
  std::ofstream("broken.img", std::ios::binary) << std::string(40, '\xff');
  const std::vector<uint8_t> placeholder = PlaceholderPixels();
  // Missing, broken, an alpha picture of a different size, and a three-channel alpha picture each
  // give the placeholder.
  const GLuint textures[] = {
      LoadImageTexture("MISSING.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, 255, false, false),
      LoadImageTexture("BROKEN.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, 255, false, false),
      LoadImageTextureWithAlpha("COLOUR.IMG", "SMALL.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, false, false),
      LoadImageTextureWithAlpha("COLOUR.IMG", "COLOUR.IMG", GL_RGBA, GL_NEAREST, GL_REPEAT, false, false),
  };
  for (GLuint texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), kPlaceholderSize);
    EXPECT_EQ(TexelsOf(texture, kPlaceholderSize, kPlaceholderSize), placeholder);
  }
}
