// The timedemo's fill figures: what the counter counts, and a raw-rate measurement that leaves
// the state of the frames after it as it found it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/benchmark_fill.h"
#include "support/gl_test_window.h"

namespace {

void PixelProjection() {
  glViewport(0, 0, kGlTestWidth, kGlTestHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kGlTestWidth, 0, kGlTestHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void Rect(float x, float y, float width, float height, float z) {
  glBegin(GL_QUADS);
  glVertex3f(x, y, z);
  glVertex3f(x + width, y, z);
  glVertex3f(x + width, y + height, z);
  glVertex3f(x, y + height, z);
  glEnd();
}

}  // namespace

TEST(BenchmarkFill, CounterCountsThePixelsThatPassTheTests) {
  FillCounter counter;
  OpenFillCounter(counter);
  ASSERT_TRUE(counter.available) << "llvmpipe offers occlusion queries";
  PixelProjection();
  const struct {
    const char* what;
    int quads;         // 100 x 50 pixels each, on top of each other
    bool depthFails;   // a depth buffer cleared to the near plane rejects them
    uint64_t pixels;
  } cases[] = {
      {"one quad", 1, false, 5000},
      {"overdraw counts again", 3, false, 15000},
      {"rejected by the depth test", 2, true, 0},
  };
  for (const auto& c : cases) {
    glClearDepth(c.depthFails ? 0 : 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    if (c.depthFails) glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    StartFillCount(counter);
    for (int i = 0; i < c.quads; ++i) Rect(10, 20, 100, 50, 0);
    EXPECT_EQ(EndFillCount(counter), c.pixels) << c.what;
    glDisable(GL_DEPTH_TEST);
  }
  // Counts of one frame do not run into the next.
  StartFillCount(counter);
  Rect(0, 0, 10, 10, 0);
  EXPECT_EQ(EndFillCount(counter), 100u);
  CloseFillCounter(counter);
  EXPECT_FALSE(counter.available);
  EXPECT_EQ(EndFillCount(counter), 0u);
}

TEST(BenchmarkFill, RawRateCountsEveryQuadAndLeavesTheStateAsItWas) {
  // A state as a frame might leave it, unlike what the measurement draws with.
  PixelProjection();
  glViewport(3, 4, 100, 80);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glMatrixMode(GL_PROJECTION);
  const auto integers = [] {
    std::array<GLint, 14> values{};  // nine single values, the viewport's four, the env mode
    const GLenum names[] = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_BLEND,
                            GL_BLEND_SRC, GL_BLEND_DST, GL_MATRIX_MODE, GL_UNPACK_ALIGNMENT, GL_VIEWPORT};
    size_t at = 0;
    for (const GLenum name : names) {
      glGetIntegerv(name, &values[at]);
      at += name == GL_VIEWPORT ? 4 : 1;
    }
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    values[at] = mode;
    return values;
  };
  const auto floats = [] {
    std::array<GLfloat, 36> values{};
    glGetFloatv(GL_MODELVIEW_MATRIX, &values[0]);
    glGetFloatv(GL_PROJECTION_MATRIX, &values[16]);
    glGetFloatv(GL_CURRENT_COLOR, &values[32]);
    return values;
  };
  const auto integersBefore = integers();
  const auto floatsBefore = floats();
  const RawFillRate rate = MeasureRawFillRate(kGlTestWidth, kGlTestHeight);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(integers(), integersBefore);
  EXPECT_EQ(floats(), floatsBefore);
  EXPECT_EQ(rate.pixels, int64_t{rate.batches} * rate.quadsPerBatch * kGlTestWidth * kGlTestHeight);
  EXPECT_GT(rate.batches, 2);
  EXPECT_GT(rate.pixelsPerSecond, 0);
  EXPECT_GT(rate.seconds, 0);
  glDeleteTextures(1, &texture);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
