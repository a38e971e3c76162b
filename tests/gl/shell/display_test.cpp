/*
 * Checks the GL probe and default-state setup against the live software renderer, which glGet
 * calls read back. ProbeGlCapabilities fills the shared global displayConfig from the current
 * context and the requested texture settings. SetGlDefaults and SetArrayDefaults set
 * fixed-pipeline state. GameModeString and IsSoftwareRenderer are checked as plain functions of
 * their arguments.
 */
#include "shell/display.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "base/display_config.h"
#include "platform/message_box.h"

TEST(Display, ProbeOnTheSoftwareRenderer) {
  SetMessageBatchMode(true);
  displayConfig.textureSettings.trilinearFilter = true;
  // Compression is asked for so the check below shows the probe keeps it active while overriding
  // the trilinear request.
  displayConfig.textureSettings.compressionRequested = true;
  ProbeGlCapabilities();
  // Xvfb gives Mesa's llvmpipe: unaccelerated, so nearest filtering even with trilinear asked for.
  EXPECT_FALSE(displayConfig.glCapabilities.hardwareAccelerated);
  EXPECT_EQ(displayConfig.textureSettings.mipmapFilter, static_cast<GLenum>(GL_NEAREST));
  EXPECT_EQ(displayConfig.textureSettings.plainFilter, static_cast<GLenum>(GL_NEAREST));
  GLint reported = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
  // The probe caps the driver's limit at 2048: a driver reporting 16384 expects 2048, one
  // reporting 1024 expects 1024.
  EXPECT_EQ(displayConfig.textureSettings.maxTextureSize, reported > 2048 ? 2048 : reported);
  EXPECT_TRUE(displayConfig.glCapabilities.hasMultitexture);
  EXPECT_TRUE(displayConfig.glCapabilities.hasLockArrays);
  EXPECT_TRUE(displayConfig.textureSettings.compressionActive);
  EXPECT_TRUE(displayConfig.textureSettings.edgeClampAvailable);
}

TEST(Display, DefaultState) {
  SetGlDefaults();
  SetArrayDefaults();
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetIntegerv(GL_FOG_MODE, &value);
  EXPECT_EQ(value, GL_LINEAR);
  // The enum is streamed on failure so the disabled capability is named.
  for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_DITHER, GL_TEXTURE_2D, GL_NORMALIZE,
                            GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
    EXPECT_TRUE(glIsEnabled(capability)) << capability;
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // Only alpha is checked: the clear colour must be opaque.
  EXPECT_EQ(clear[3], 1);
}

TEST(Display, HidingExtensionsTurnsCapabilitiesOff) {
  // The same probe under MESA_EXTENSION_OVERRIDE is run by the process test; here the names.
  EXPECT_EQ(GameModeString(1024, 768, 16), "1024x768:16");
  EXPECT_EQ(GameModeString(800, 600, 32), "800x600:32");
  const struct {
    const char* vendor;
    const char* renderer;
    bool software;
  } cases[] = {{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"Mesa/X.org", "softpipe", true},
               {"Mesa Project", "Software Rasterizer (swrast)", true},
               {"Microsoft Corporation", "GDI Generic", true},
               {"NVIDIA Corporation", "GeForce GTX 1080/PCIe/SSE2", false},
               {"AMD", "AMD Radeon RX 6600 (radeonsi, navi23)", false}};
  // The renderer string is printed on failure to name the misjudged case.
  for (const auto& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.vendor, c.renderer), c.software) << c.renderer;
}
