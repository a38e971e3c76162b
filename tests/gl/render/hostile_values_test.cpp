// Values from data files and the timeline that once reached outside arrays, textures or time:
// COPY counts, bump images of any size, refraction copies larger than their texture.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/draw_object.h"
#include "render/render_scene.h"
#include "render/transforms.h"
#include "render_fixture.h"

namespace {

class HostileValues : public RenderFixture {};

TEST_F(HostileValues, CopyCountsAreBoundedPerAxis) {
  Scene& scene = LoadScene(
      "scene OBJ/COPY.3DS\nbox Cube 0.1 0.1 0.1\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n");
  SceneObject& cube = scene.objects.at(0);
  cube.copyCount = {1e9f, 0, 0};
  cube.copySpacing = {1, 1, 1};
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 2 * kMaxCopyCount + 1);
  renderState.statistics.objectsDrawn = 0;
  cube.copyCount = {-1e9f, 0, 0};  // negative counts draw nothing
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 0);
}

GLuint BlankTexture(int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return name;
}

// The bump texture AnimateBumpImage makes of image (w x h) at time, worked out pixel by pixel
// with the wrap written out.
std::vector<uint32_t> ExpectedBump(const std::vector<uint32_t>& image, int w, int h, int32_t time) {
  auto shift = [time](double divisor) { return static_cast<int>(std::nearbyint(time / divisor)); };
  auto at = [w, h](const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(((y % h) + h) % h) * w + ((x % w) + w) % w];
  };
  auto average = [](uint32_t p, uint32_t q) { return ((p & 0xFEFEFEFFu) + (q & 0xFEFEFEFFu)) >> 1; };
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint32_t> t1(n), t2(n), t3(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      t1[y * w + x] = average(at(image, x + shift(6), y - shift(5)), at(image, x + shift(13.5), y + shift(4)));
      t2[y * w + x] = average(at(image, x + shift(5), y + shift(16.5)), at(image, x - shift(4.5), y + shift(7.5)));
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t3[y * w + x] = average(at(t1, x - shift(7), y + shift(8.5)), at(t2, x + shift(9.5), y - shift(5.5)));
  return t3;
}

TEST_F(HostileValues, BumpImagesOfAnySizeStayInsideImageAndTexture) {
  SceneObject object;
  object.bumpImageWidth = 5;  // not a power of two, and wider than the texture is high
  object.bumpImageHeight = 3;
  for (uint32_t i = 0; i < 15; ++i) object.bumpImage.push_back(0x02020202u * (i + 1));
  object.bumpTexture = BlankTexture(8, 2);
  object.bumpTexture2 = BlankTexture(8, 2);
  // At time 0 every shift is 0: the averages give the image back (its low bits are clear).
  AnimateBumpImage(object, 0);
  std::vector<uint32_t> texels(16);
  glBindTexture(GL_TEXTURE_2D, object.bumpTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[4], object.bumpImage[4]);
  EXPECT_EQ(texels[8 + 4], object.bumpImage[5 + 4]);
  EXPECT_EQ(texels[5], 0u);  // beyond the image's width: untouched
  // Later, every shift is non-zero and most wrap around the image's edges.
  const std::vector<uint32_t> expected = ExpectedBump(object.bumpImage, 5, 3, 29);
  AnimateBumpImage(object, 29);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(texels[y * 8 + x], expected[y * 5 + x]) << x << ", " << y;
  for (int32_t time : {-7, 1000001, INT32_MIN, INT32_MAX}) AnimateBumpImage(object, time);
  object.bumpImage.resize(7);  // fewer pixels than the size claims: nothing is read
  AnimateBumpImage(object, 3);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Wider images go through the averaging in blocks with a remainder; each row wraps at a
// different place for each source, and byte sums that carry out of a byte (alpha included) must
// come out as the rule gives them.
TEST_F(HostileValues, BumpImagesWiderThanABlockFollowThePixelRule) {
  struct Case {
    int w, h;
    int32_t time;
  } cases[] = {{8, 2, 29}, {21, 3, 29}, {21, 3, 1000}, {64, 4, 77}, {67, 5, -301}};
  for (const Case& k : cases) {
    SceneObject object;
    object.bumpImageWidth = k.w;
    object.bumpImageHeight = k.h;
    for (uint32_t i = 0; i < static_cast<uint32_t>(k.w * k.h); ++i) object.bumpImage.push_back(i * 2654435761u);
    object.bumpTexture = BlankTexture(k.w, k.h);
    object.bumpTexture2 = BlankTexture(k.w, k.h);
    AnimateBumpImage(object, k.time);
    std::vector<uint32_t> texels(static_cast<size_t>(k.w) * k.h);
    glBindTexture(GL_TEXTURE_2D, object.bumpTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, ExpectedBump(object.bumpImage, k.w, k.h, k.time)) << k.w << "x" << k.h << " at " << k.time;
  }
}

TEST_F(HostileValues, RefractionCopyIsClampedToItsTexture) {
  Scene& scene = LoadScene("scene OBJ/R.3DS\nbox Cube 2 2 2\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n");
  SceneObject& cube = scene.objects.at(0);
  cube.refractTexture = BlankTexture(16, 16);
  cube.refractAmount = 10;  // a rectangle far larger than the window and the texture
  glLoadIdentity();
  SetupCamera(scene, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  UpdateRefraction(cube);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (const TexCoord& t : cube.texCoords) EXPECT_TRUE(std::isfinite(t.u) && std::isfinite(t.v));
}

}  // namespace
