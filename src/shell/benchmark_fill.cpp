#include "shell/benchmark_fill.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "gl/gl_save.h"
#include "platform/gl_proc.h"

namespace {

constexpr int kFillBatches = 7;
constexpr int kQuadsPerBatch = 12;
constexpr int kFillTextureSide = 256;

struct QueryProcs {
  PFNGLGENQUERIESARBPROC genQueries = nullptr;
  PFNGLDELETEQUERIESARBPROC deleteQueries = nullptr;
  PFNGLBEGINQUERYARBPROC beginQuery = nullptr;
  PFNGLENDQUERYARBPROC endQuery = nullptr;
  PFNGLGETQUERYIVARBPROC getQueryiv = nullptr;
  PFNGLGETQUERYOBJECTUIVARBPROC getQueryObjectuiv = nullptr;
};

// Looked up by OpenFillCounter on the GL thread; only used after it found them all.
QueryProcs procs;

// A texture with detail everywhere, so that filtering and the texture cache work as on a real layer.
unsigned MakeFillTexture() {
  std::vector<uint8_t> texels(static_cast<size_t>(kFillTextureSide) * kFillTextureSide * 4);
  for (int y = 0; y < kFillTextureSide; ++y)
    for (int x = 0; x < kFillTextureSide; ++x) {
      uint8_t* texel = &texels[(static_cast<size_t>(y) * kFillTextureSide + x) * 4];
      texel[0] = static_cast<uint8_t>(x ^ y);
      texel[1] = static_cast<uint8_t>(x * 3 + y);
      texel[2] = static_cast<uint8_t>(y * 5 - x);
      texel[3] = static_cast<uint8_t>(128 + ((x + y) & 127));
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFillTextureSide, kFillTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

// Only what the quads need: whatever the frames before left enabled is switched off.
void SetFillState(int width, int height) {
  for (const GLenum off : {GL_LIGHTING, GL_FOG, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_CULL_FACE,
                           GL_SCISSOR_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
                           GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL})
    glDisable(off);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, width, height);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 0.5f);
}

void DrawFullScreenQuads(int count) {
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i) {
    // Each quad a little shifted in the texture, so no two are the same work.
    const float s = static_cast<float>(i) / 16;
    glTexCoord2f(s, s);
    glVertex2f(-1, -1);
    glTexCoord2f(s + 5, s);
    glVertex2f(1, -1);
    glTexCoord2f(s + 5, s + 4);
    glVertex2f(1, 1);
    glTexCoord2f(s, s + 4);
    glVertex2f(-1, 1);
  }
  glEnd();
}

void LoadIdentities() {
  for (const GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
}

}  // namespace

RawFillRate MeasureRawFillRate(int width, int height) {
  RawFillRate rate;
  rate.batches = kFillBatches;
  rate.quadsPerBatch = kQuadsPerBatch;
  const GlWholeStateSave saved;
  LoadIdentities();
  const unsigned texture = MakeFillTexture();
  SetFillState(width, height);
  // The first batch builds the driver's code for this state; it is not timed.
  DrawFullScreenQuads(kQuadsPerBatch);
  glFinish();
  std::vector<double> batchSeconds;
  for (int batch = 0; batch < kFillBatches; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    DrawFullScreenQuads(kQuadsPerBatch);
    glFinish();
    batchSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const int64_t pixelsPerBatch = int64_t{width} * height * kQuadsPerBatch;
  rate.pixels = pixelsPerBatch * kFillBatches;
  for (const double seconds : batchSeconds) rate.seconds += seconds;
  std::sort(batchSeconds.begin(), batchSeconds.end());
  const double median = batchSeconds[batchSeconds.size() / 2];
  rate.pixelsPerSecond = median > 0 ? static_cast<double>(pixelsPerBatch) / median : 0;
  glDeleteTextures(1, &texture);
  // The first frame of the run starts from black, not from the quads.
  glDepthMask(GL_TRUE);
  glStencilMask(~0u);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return rate;
}

void OpenFillCounter(FillCounter& counter) {
  counter = FillCounter{};
  // Mesa hands out an address for any name, so the extension string must agree too.
  if (glutExtensionSupported("GL_ARB_occlusion_query") == 0) return;
  LookUpGlProc(procs.genQueries, "glGenQueriesARB");
  LookUpGlProc(procs.deleteQueries, "glDeleteQueriesARB");
  LookUpGlProc(procs.beginQuery, "glBeginQueryARB");
  LookUpGlProc(procs.endQuery, "glEndQueryARB");
  LookUpGlProc(procs.getQueryiv, "glGetQueryivARB");
  LookUpGlProc(procs.getQueryObjectuiv, "glGetQueryObjectuivARB");
  if (!procs.genQueries || !procs.deleteQueries || !procs.beginQuery || !procs.endQuery || !procs.getQueryiv ||
      !procs.getQueryObjectuiv)
    return;
  // A driver may offer the extension with a counter of no bits: it counts nothing.
  GLint bits = 0;
  procs.getQueryiv(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &bits);
  if (bits <= 0) return;
  GLuint query = 0;
  procs.genQueries(1, &query);
  counter.query = query;
  counter.available = query != 0;
}

void StartFillCount(FillCounter& counter) {
  if (!counter.available || counter.counting) return;
  procs.beginQuery(GL_SAMPLES_PASSED_ARB, counter.query);
  counter.counting = true;
}

uint64_t EndFillCount(FillCounter& counter) {
  if (!counter.counting) return 0;
  procs.endQuery(GL_SAMPLES_PASSED_ARB);
  counter.counting = false;
  GLuint samples = 0;
  procs.getQueryObjectuiv(counter.query, GL_QUERY_RESULT_ARB, &samples);
  return samples;
}

void CloseFillCounter(FillCounter& counter) {
  EndFillCount(counter);
  if (counter.available) {
    const GLuint query = counter.query;
    procs.deleteQueries(1, &query);
  }
  counter = FillCounter{};
}
