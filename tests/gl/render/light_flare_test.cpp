// Light flares: the streaks fade while a box hides the light and come back when it is uncovered,
// a jump back in time ends the fade at once, the depth read stays inside the window, a light of
// size 0 draws nothing, the pass leaves the GL state as it found it, and the scissor around a
// texture's texel hull changes no pixel.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <vector>

#include "gl/texel_hull.h"
#include "textures/texture_creation.h"

#include "render/light_flares.h"
#include "render/render_scene.h"
#include "render/transforms.h"
#include "render_fixture.h"

namespace {

// The camera looks along +y at a box at the origin; the light sits right behind the box.
const char* const kHiddenLight =
    "scene OBJ/FLARE.3DS\n"
    "box Cube 2 2 2\n"
    "light Lamp 0 5 0 1 0.5 0.25\n"
    "camera Cam 0 -14 0 0 0 0\n";

class LightFlares : public RenderFixture {
 protected:
  // Renders frames from..to one step apart, as playback does.
  static void Play(Scene& scene, int32_t from, int32_t to) {
    for (int32_t t = from; t <= to; ++t) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      RenderScene(scene, t, t - 1);
    }
  }
  static void MoveLight(Scene& scene, Vec3 position) {
    scene.lights[0].positionTrack = {};
    scene.lights[0].position = position;
  }
};

TEST_F(LightFlares, HiddenLightFadesOutAndBackInWhenUncovered) {
  Scene& scene = LoadScene(kHiddenLight);
  SceneLight& lamp = scene.lights.at(0);
  Play(scene, 1, 50);
  EXPECT_NEAR(lamp.flareFade, 0.5f, 1e-4f);
  // Several frames at once count as that many steps.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderScene(scene, 60, 50);
  EXPECT_NEAR(lamp.flareFade, 0.4f, 1e-4f);
  MoveLight(scene, {4, 5, 0});
  Play(scene, 61, 65);
  EXPECT_NEAR(lamp.flareFade, 0.6f, 1e-4f);
  Play(scene, 66, 80);
  EXPECT_EQ(lamp.flareFade, 1.0f);
  // Frames that do not advance keep the fade where it is.
  MoveLight(scene, {0, 5, 0});
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderScene(scene, 80, 80);
  EXPECT_EQ(lamp.flareFade, 1.0f);
}

TEST_F(LightFlares, JumpBackInTimeSetsTheFadeAtOnce) {
  Scene& scene = LoadScene(kHiddenLight);
  SceneLight& lamp = scene.lights.at(0);
  RenderScene(scene, 10, 500);
  EXPECT_EQ(lamp.flareFade, 0.0f);
  MoveLight(scene, {4, 5, 0});
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderScene(scene, 0, 10);
  EXPECT_EQ(lamp.flareFade, 1.0f);
}

TEST_F(LightFlares, GlowAndStreaksAreSevenQuadsFadedOutTheGlowAloneAndSizeZeroNothing) {
  Scene& scene = LoadScene(kHiddenLight);
  scene.lights[0].flareFade = 0.3f;
  RenderScene(scene, 1, 0);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 12 + 7 * 2);
  // The glow shows beside the box, in the light's colour plus 0.2 (untextured here).
  const auto beside = Pixel(kGlTestWidth / 2 + 40, kGlTestHeight / 2 + 40);
  EXPECT_GT(beside[0], beside[2]);
  EXPECT_GT(beside[2], 0);

  // Faded out behind the box: the glow alone, the streaks would cover no pixel.
  renderState.statistics.polygonsDrawn = 0;
  scene.lights[0].flareFade = 0;
  RenderScene(scene, 2, 1);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 12 + 2);

  renderState.statistics.polygonsDrawn = 0;
  scene.lights[0].size = 0;
  const float fade = scene.lights[0].flareFade;
  RenderScene(scene, 3, 2);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 12);
  EXPECT_EQ(scene.lights[0].flareFade, fade);  // not tested, so not faded
}

TEST_F(LightFlares, PassRestoresTheGlState) {
  Scene& scene = LoadScene(kHiddenLight);
  RenderScene(scene, 0, 0);
  glEnable(GL_LIGHTING);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  const GLboolean cullBefore = glIsEnabled(GL_CULL_FACE);
  glGetError();
  DrawLightFlares(scene, 5, 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), cullBefore);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_EQ(color[2], 0.75f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDisable(GL_LIGHTING);
}

// A 64 x 64 texture that adds light only in a small patch off its centre (s 40-59, t 6-19), so
// that a scissor turned, mirrored or swapped from the quad's own orientation cuts visible texels.
GLuint PatchTexture() {
  std::vector<uint8_t> rgba(64 * 64 * 4, 0);
  for (int t = 6; t < 20; ++t)
    for (int s = 40; s < 60; ++s) {
      uint8_t* texel = &rgba[(t * 64 + s) * 4];
      texel[0] = static_cast<uint8_t>(100 + 7 * (s - 40));
      texel[1] = static_cast<uint8_t>(60 + 9 * (t - 6));
      texel[2] = 90;
      texel[3] = 200;
    }
  return UploadTexture(rgba.data(), 64, 64, GL_RGBA, GL_NEAREST, GL_CLAMP, false);
}

TEST_F(LightFlares, ScissorToTheTexelHullChangesNoPixelAndFillsLess) {
  Scene& scene = LoadScene(kHiddenLight);
  MoveLight(scene, {1.5f, -3, 0.5f});
  const GLuint texture = PatchTexture();
  ASSERT_NE(KnownTexelHull(texture), nullptr);
  const TexelHull hull = *KnownTexelHull(texture);
  scene.lights[0].flareTexture = scene.lights[0].flareTexture2 = texture;
  GLuint query = 0;
  glGenQueries(1, &query);
  // The frame at time t, its pixels and the samples it filled; time does not advance, so the
  // fade stays at 1 and both frames turn and scale the streaks alike.
  const auto frame = [&](int32_t t, GLuint& samples) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    RenderScene(scene, t, t);
    glEndQuery(GL_SAMPLES_PASSED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    std::vector<uint8_t> pixels(static_cast<size_t>(kGlTestWidth) * kGlTestHeight * 4);
    glReadPixels(0, 0, kGlTestWidth, kGlTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  for (const int32_t t : {0, 37, 90, 151, 260}) {
    RecordTexelHull(texture, hull);
    GLuint scissored = 0, whole = 0;
    const std::vector<uint8_t> withHull = frame(t, scissored);
    ForgetTexelHull(texture);
    const std::vector<uint8_t> withoutHull = frame(t, whole);
    EXPECT_EQ(scene.lights[0].flareFade, 1.0f);
    EXPECT_TRUE(withHull == withoutHull) << "time " << t;
    EXPECT_LT(scissored, whole) << "time " << t;
  }
  // The patch shows: the flares add light somewhere off the box.
  GLuint samples = 0;
  const std::vector<uint8_t> pixels = frame(37, samples);
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0 ? 1 : 0;
  EXPECT_GT(lit, 100u);
  glDeleteQueries(1, &query);
  glDeleteTextures(1, &texture);
}

// Window coordinates straight from (x, y); depth 0.5 at z = 0.
WindowProjection PixelView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kGlTestWidth, 0, kGlTestHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return ReadWindowProjection();
}

// At depth 0.25, nearer than the points tested.
void NearRect(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, 0.5f);
  glVertex3f(x1, y0, 0.5f);
  glVertex3f(x1, y1, 0.5f);
  glVertex3f(x0, y1, 0.5f);
  glEnd();
}

TEST_F(LightFlares, DepthIsReadOnlyInsideTheWindow) {
  const WindowProjection view = PixelView();
  glClear(GL_DEPTH_BUFFER_BIT);
  // Something near in the last column and the top row only.
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  NearRect(kGlTestWidth - 1, 0, kGlTestWidth, kGlTestHeight);
  NearRect(0, kGlTestHeight - 1, kGlTestWidth, kGlTestHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_TEXTURE_2D);
  struct Case {
    Vec3 p;
    bool unoccluded;
  } cases[] = {
      {{100, 100, 0}, true},                        // free
      {{kGlTestWidth - 0.4f, 100, 0}, false},       // rounds past the edge: the last column
      {{100, kGlTestHeight - 0.4f, 0}, false},      // likewise the top row
      {{kGlTestWidth + 5.0f, 100, 0}, true},        // outside the view: not tested
      {{-3, 100, 0}, true},
      {{100, 100, 5}, true},                        // before the near plane
  };
  for (const Case& c : cases) EXPECT_EQ(LightUnoccluded(view, c.p), c.unoccluded) << c.p.x << " " << c.p.y;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
