// A hidden-window GL fixture for the renderer: the engine's probe and default state, a scene
// written by the 3DS writer from a max3ds description, and pixel and state read-back.
#pragma once

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/display_config.h"
#include "base/report.h"
#include "data/png_io.h"
#include "platform/message_box.h"
#include "render/render_state.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "scene/three_ds_loader.h"
#include "scene_description.h"
#include "shell/display.h"
#include "support/gl_test_window.h"

// The state held between passes, as gl/gl_state.h writes it.
inline void ExpectGlContract() {
  // glIsEnabled returns a GLboolean, so the lambda compares it with GL_TRUE to get a plain bool
  // for EXPECT_TRUE and EXPECT_FALSE.
  auto enabled = [](GLenum cap) { return glIsEnabled(cap) == GL_TRUE; };
  // The buffer has four slots so that a query returning up to four values has room; only the first
  // value is returned.
  auto integer = [](GLenum name) {
    GLint value[4] = {};
    glGetIntegerv(name, value);
    return value[0];
  };
  EXPECT_TRUE(enabled(GL_DEPTH_TEST));
  // Starts false so that a query that writes nothing fails the check instead of passing.
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
  EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_TRUE(enabled(GL_CULL_FACE));
  EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
  // GL_POLYGON_MODE returns two values, one for front faces and one for back faces.
  GLint polygonMode[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  EXPECT_EQ(polygonMode[0], GL_FILL);
  EXPECT_EQ(polygonMode[1], GL_FILL);
  GLfloat lineWidth = 0;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  EXPECT_EQ(lineWidth, 1.0f);
  EXPECT_TRUE(enabled(GL_TEXTURE_2D));
  EXPECT_FALSE(enabled(GL_TEXTURE_1D));
  EXPECT_FALSE(enabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(enabled(GL_TEXTURE_GEN_T));
  // Texture unit 1 is checked only when multitexture exists. Both the server and client units are
  // switched to unit 1 and then back to unit 0, so the array checks below read unit 0's texture
  // coordinate array.
  if (displayConfig.glCapabilities.hasMultitexture) {
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE1);
    displayConfig.glEntryPoints.clientActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << "unit 1";
    EXPECT_FALSE(enabled(GL_TEXTURE_GEN_S)) << "unit 1";
    EXPECT_FALSE(enabled(GL_TEXTURE_COORD_ARRAY)) << "unit 1";
    displayConfig.glEntryPoints.clientActiveTexture(GL_TEXTURE0);
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE0);
  }
  EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));
  EXPECT_TRUE(enabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_FALSE(enabled(GL_COLOR_ARRAY));
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_FALSE(enabled(GL_STENCIL_TEST));
  GLboolean colorMask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
  for (GLboolean channel : colorMask) EXPECT_TRUE(channel);
  EXPECT_TRUE(enabled(GL_NORMALIZE));
  EXPECT_EQ(integer(GL_FOG_MODE), GL_LINEAR);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
  // Checked last, so an error raised by the queries above or left by the pass shows up here.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class RenderFixture : public testing::Test {
 protected:
  // Each test starts from a fresh engine state: capabilities probed, GL and array defaults set,
  // scene and report tables emptied. It also sets a 45 degree projection with near 0.1 and far 100
  // on the full test viewport, a cleared frame and zeroed counters.
  void SetUp() override {
    SetMessageBatchMode(true);
    ProbeGlCapabilities();
    SetDisplaySize(kGlTestWidth, kGlTestHeight);
    SetGlDefaults();
    SetArrayDefaults();
    sceneTables = {};
    reportState = {};
    glViewport(0, 0, kGlTestWidth, kGlTestHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(kGlTestWidth) / kGlTestHeight, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderState = {};
  }

  // Loads the one scene of a max3ds description and completes it as the definition parser does.
  static Scene& LoadScene(const std::string& description, const std::string& name = "TEST.3DS") {
    std::vector<DescribedScene> described;
    std::string error;
    // EXPECT rather than ASSERT, so a parse failure is reported with its message; the at(0) on the
    // next line then throws if nothing was described.
    EXPECT_TRUE(ParseSceneDescription(description, described, error)) << error;
    const std::vector<uint8_t> bytes = Write3ds(described.at(0).scene);
    Scene& scene = sceneTables.sceneTable.emplace_back();
    Load3dsSceneFromBytes(bytes.data(), bytes.size(), name, scene);
    FinishScene(scene);
    return scene;
  }

  // Lights of size 0 draw no glow or streaks, for tests that read pixels or count polygons of
  // something else.
  static Scene& HideGlows(Scene& scene) {
    // Size 0 is the value that draws no glow or streaks.
    for (SceneLight& light : scene.lights) light.size = 0;
    return scene;
  }

  static SceneObject& Object(Scene& scene, const std::string& name) {
    for (SceneObject& object : scene.objects)
      if (object.name == name) return object;
    // The failure is recorded and the test goes on with the first object; at(0) throws if the
    // scene has no objects.
    ADD_FAILURE() << "no object " << name;
    return scene.objects.at(0);
  }

  // A nearest-filtered RGBA texture of width x 1 texels.
  static GLuint StripeTexture(const std::vector<uint32_t>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Without mipmaps, a nearest minification filter keeps the texture complete; with the default
    // mipmap filter, a texture with only level 0 would not sample. For example, {0xFFFFFFFFu}
    // gives one opaque white texel, which stays bound afterward.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(texels.size()), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    return name;
  }

  static std::array<uint8_t, 4> Pixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    // GL counts y from the bottom row of the framebuffer.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // Writes the frame as PNG rows in GL order, bottom row first; a write error is not reported.
  static void DumpFrame(const std::string& path) {
    PngImage image;
    image.width = kGlTestWidth;
    image.height = kGlTestHeight;
    image.channels = 4;
    image.pixels.resize(static_cast<size_t>(kGlTestWidth) * kGlTestHeight * 4);
    glReadPixels(0, 0, kGlTestWidth, kGlTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    std::string error;
    WritePng(path, image, error);
  }
  // The sum of red, green and blue runs from 0 to 765, and alpha is ignored, so a test's threshold
  // of 600 asks for a nearly white pixel.
  static int Brightness(int x, int y) {
    const auto p = Pixel(x, y);
    return p[0] + p[1] + p[2];
  }

  // The state a pass inside a scene sets is put back as it was found, whatever that was.
  static void ExpectStateKept(const std::function<void()>& pass) {
    // The pass runs twice, first with every tracked state off and then with it on, so a pass that
    // forces either value fails one of the two runs.
    for (bool on : {false, true}) {
      const GLenum caps[] = {GL_FOG, GL_LIGHTING, GL_BLEND, GL_CULL_FACE};
      for (GLenum cap : caps) on ? glEnable(cap) : glDisable(cap);
      glDepthMask(on ? GL_TRUE : GL_FALSE);
      glBlendFunc(on ? GL_DST_COLOR : GL_ONE, GL_ZERO);
      glColor4f(0.25f, 0.5f, 0.75f, 1);
      pass();
      for (GLenum cap : caps) EXPECT_EQ(glIsEnabled(cap), on ? GL_TRUE : GL_FALSE) << cap;
      GLboolean mask = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
      EXPECT_EQ(mask, on ? GL_TRUE : GL_FALSE);
      GLint src = 0, dst = 0;
      glGetIntegerv(GL_BLEND_SRC, &src);
      glGetIntegerv(GL_BLEND_DST, &dst);
      EXPECT_EQ(src, on ? GL_DST_COLOR : GL_ONE);
      EXPECT_EQ(dst, GL_ZERO);
      GLfloat color[4];
      glGetFloatv(GL_CURRENT_COLOR, color);
      // Only green is compared; 0.5 is exact in float.
      EXPECT_EQ(color[1], 0.5f);
    }
    // Back to the defaults for the tests that follow.
    for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_BLEND}) glDisable(cap);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1, 1, 1, 1);
  }
};
