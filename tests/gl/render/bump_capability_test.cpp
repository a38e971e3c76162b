// A bump-mapped, refracting object follows one decision between DOT3 and emboss, made when its
// scene is finished: the tangent frames, the inverted second height texture, the light vectors
// (colours or coordinate shifts) and the screen coordinates of the refraction all agree with it.
// The capabilities are written into the probed record (see material_state_test.cpp for why).
#include <GL/gl.h>

#include <cmath>

#include "render/render_scene.h"
#include "render_fixture.h"

namespace {

class BumpCapabilities : public RenderFixture {};

GLuint ZeroTexture(int size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return name;
}

std::vector<uint32_t> Texels(GLuint texture, int size) {
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

struct BumpCase {
  const char* name;
  bool dot3, multitexture;
  bool expectDot3;
};

TEST_F(BumpCapabilities, PreparationUpdatesAndDrawingFollowOneDecision) {
  const GlCapabilities probed = displayConfig.glCapabilities;
  const BumpCase cases[] = {
      {"DOT3 with multitexture", true, true, true},
      {"DOT3 without multitexture", true, false, false},
      {"multitexture without DOT3", false, true, false},
      {"neither", false, false, false},
  };
  constexpr int kSize = 8;
  for (const BumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    displayConfig.glCapabilities = probed;
    displayConfig.glCapabilities.hasDot3 = c.dot3;
    displayConfig.glCapabilities.hasMultitexture = c.multitexture;
    sceneTables = {};
    Scene& scene =
        LoadScene("scene OBJ/BUMP.3DS\nsphere Ball 2 16 8\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n");
    SceneObject& ball = scene.objects.at(0);
    ball.bumpMapOn = ball.refractMapOn = 1;
    ball.refractAmount = 0.01f;
    ball.texture = ball.refractTexture = ZeroTexture(512);
    ball.bumpTexture = ZeroTexture(kSize);
    ball.bumpTexture2 = ZeroTexture(kSize);
    for (uint32_t i = 0; i < kSize * kSize; ++i) ball.bumpImage.push_back(0xFF000000u | (0x00020406u * (i + 1)));
    ball.bumpImageWidth = ball.bumpImageHeight = kSize;
    FinishScene(scene);  // prepares the bump mapping the keys above asked for
    ASSERT_EQ(ball.dot3On, c.expectDot3 ? 1 : 0);
    const std::vector<TexCoord> meshCoords = ball.texCoords;
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, 7, 6);
    EXPECT_EQ(renderState.statistics.objectsDrawn, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint32_t> height = Texels(ball.bumpTexture, kSize);
    const std::vector<uint32_t> inverted = Texels(ball.bumpTexture2, kSize);
    ASSERT_NE(height[0], 0u);
    const size_t n = static_cast<size_t>(ball.vertexCount);
    if (c.expectDot3) {
      EXPECT_EQ(inverted[0], 0u);  // DOT3 has no use for the inverted heights
      for (size_t v = 0; v < n; ++v) {
        const Vec3 colour = ball.tangents[v];  // the light vector as a colour
        EXPECT_TRUE(colour.x >= 0 && colour.x <= 1 && colour.y >= 0 && colour.y <= 1 && colour.z >= 0 && colour.z <= 1)
            << v;
      }
      bool moved = false;  // the first set now holds screen coordinates
      for (size_t v = 0; v < n; ++v) moved |= ball.texCoords[v].u != meshCoords[v].u;
      EXPECT_TRUE(moved);
    } else {
      for (size_t i = 0; i < height.size(); ++i) EXPECT_EQ(inverted[i], height[i] ^ 0x00FFFFFFu) << i;
      bool shifted = false;
      for (size_t v = 0; v < n; ++v) {
        EXPECT_NEAR(Length(ball.tangents[v]), 1.0f, 1e-4f) << v;
        EXPECT_NEAR(Dot(ball.tangents[v], ball.normals[v]), 0.0f, 1e-4f) << v;
        // The emboss reads the mesh's own coordinates and their light shifts, which the
        // refraction must leave alone.
        EXPECT_EQ(ball.texCoords[v].u, meshCoords[v].u) << v;
        const float du = ball.bumpTexCoords[v].u - meshCoords[v].u;
        EXPECT_LE(std::fabs(du), 0.0061f) << v;
        shifted |= du != 0;
      }
      EXPECT_TRUE(shifted);
    }
  }
  displayConfig.glCapabilities = probed;
}

}  // namespace
