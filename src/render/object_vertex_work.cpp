#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/display_config.h"
#include "data/convert.h"
#include "gl/gl_save.h"
#include "gl/texel_hull.h"
#include "render/draw_object.h"
#include "render/render_state.h"
#include "render/transforms.h"
#include "scene/mesh_view.h"
#include "textures/materials.h"

namespace {

int32_t Round(double value) { return RoundHalfEven(value); }

// Coordinates wrap with a floored modulo, so images of any size are read inside their bounds.
int32_t Wrap(int64_t value, int32_t size) { return static_cast<int32_t>(((value % size) + size) % size); }

uint32_t Average(uint32_t p, uint32_t q) { return ((p & 0xFEFEFEFFu) + (q & 0xFEFEFEFFu)) >> 1; }

// n pixels, none of them wrapping. Blocks of a fixed size let the compiler use vector registers
// at the optimisation level of the build, which does not vectorise a loop that needs a remainder.
void AverageRun(const uint32_t* __restrict a, const uint32_t* __restrict b, int32_t n, uint32_t* __restrict out) {
  constexpr int32_t kBlock = 8;
  int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (int32_t k = 0; k < kBlock; ++k) out[i + k] = Average(a[i + k], b[i + k]);
  for (; i < n; ++i) out[i] = Average(a[i], b[i]);
}

// Pixel (x, y) of out = per-byte average of a at (x + ax, y + ay) and b at (x + bx, y + by), the
// coordinates wrapped; out is neither a nor b. The wrap is worked out once per row; a row is then
// at most three runs in which neither source wraps.
void ShiftedAverage(const std::vector<uint32_t>& a, int32_t ax, int32_t ay, const std::vector<uint32_t>& b,
                    int32_t bx, int32_t by, int32_t w, int32_t h, std::vector<uint32_t>& out) {
  out.resize(static_cast<size_t>(w) * h);
  const int32_t startA = Wrap(ax, w);
  const int32_t startB = Wrap(bx, w);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* rowA = a.data() + static_cast<size_t>(Wrap(static_cast<int64_t>(y) + ay, h)) * w;
    const uint32_t* rowB = b.data() + static_cast<size_t>(Wrap(static_cast<int64_t>(y) + by, h)) * w;
    uint32_t* row = out.data() + static_cast<size_t>(y) * w;
    int32_t xa = startA;
    int32_t xb = startB;
    for (int32_t x = 0; x < w;) {
      const int32_t n = std::min({w - x, w - xa, w - xb});
      AverageRun(rowA + xa, rowB + xb, n, row + x);
      x += n;
      xa = xa + n == w ? 0 : xa + n;
      xb = xb + n == w ? 0 : xb + n;
    }
  }
}

void UploadImage(uint32_t texture, const std::vector<uint32_t>& image, int32_t w, int32_t h) {
  const GlSave saved(kSaveUnpackAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint tw = 0, th = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  // Rows stay w pixels long in memory; only the rectangle that fits the texture is sent.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  const GLsizei uw = std::min({w, displayConfig.textureSettings.maxTextureSize, static_cast<int32_t>(tw)});
  const GLsizei uh = std::min({h, displayConfig.textureSettings.maxTextureSize, static_cast<int32_t>(th)});
  ForgetTexelHull(texture);
  if (uw > 0 && uh > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, uw, uh, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  saved.Restore();
}

size_t VertexSpan(const SceneObject& object) { return MeshView(object).normals; }

}  // namespace

void AnimateBumpImage(const SceneObject& object, int32_t time) {
  const int32_t w = object.bumpImageWidth;
  const int32_t h = object.bumpImageHeight;
  if (w <= 0 || h <= 0 || object.bumpImage.size() < static_cast<size_t>(w) * h) return;
  const double t = time;
  const std::vector<uint32_t>& hm = object.bumpImage;
  // The uploads bind the bump textures; the caller's binding is given back.
  const GlSave saved(kSaveTextureBinding);
  std::vector<uint32_t>& t1 = renderState.bumpWork[0];
  std::vector<uint32_t>& t2 = renderState.bumpWork[1];
  std::vector<uint32_t>& t3 = renderState.bumpWork[2];
  ShiftedAverage(hm, Round(t / 6), -Round(t / 5), hm, Round(t / 13.5), Round(t / 4), w, h, t1);
  ShiftedAverage(hm, Round(t / 5), Round(t / 16.5), hm, -Round(t / 4.5), Round(t / 7.5), w, h, t2);
  ShiftedAverage(t1, -Round(t / 7), Round(t / 8.5), t2, Round(t / 9.5), -Round(t / 5.5), w, h, t3);
  UploadImage(object.bumpTexture, t3, w, h);
  if (!object.dot3On) {
    for (uint32_t& pixel : t3) pixel ^= 0x00FFFFFFu;  // byte order R, G, B, A in memory: alpha is the top byte
    UploadImage(object.bumpTexture2, t3, w, h);
  }
  saved.Restore();
}

void UpdateBumpLighting(SceneObject& object, const Scene& scene, const ObjectLights& lights) {
  const int32_t lightCount = LightCount(scene);
  const bool dot3 = object.dot3On;
  const size_t n = VertexSpan(object);
  // The bump passes hand both to GL. The scene's finish sized them; an object made a bump object
  // after that (a tool, a test) gets them here, before any pass of the draw reads them.
  if (object.tangents.size() < n) object.tangents.resize(n);
  if (object.bumpTexCoords.size() < n) object.bumpTexCoords.resize(n);
  if (!dot3 && (object.binormals.size() < n || object.texCoords.size() < n)) return;
  for (size_t v = 0; v < n; ++v) {
    const Vec3 p = object.vertices[v];
    Vec3 sum;
    for (int32_t j = 0; j < lightCount; ++j) {
      Vec3 toLight = lights[j] - p;
      if (!dot3 && Dot(object.normals[v], toLight) <= 0) continue;
      Normalize(toLight);
      sum += toLight;
    }
    if (lightCount > 1) sum = sum * (1.0f / static_cast<float>(lightCount));
    if (dot3) {
      object.tangents[v] = (sum + Vec3{1, 1, 1}) * 0.5f;
    } else {
      object.bumpTexCoords[v] = {object.texCoords[v].u + 0.006f * Dot(object.tangents[v], sum),
                                 object.texCoords[v].v + 0.006f * Dot(object.binormals[v], sum)};
    }
  }
}

void UpdateToonCoordinates(SceneObject& object, const Scene& scene, const ObjectLights& lights) {
  const int32_t lightCount = LightCount(scene);
  const size_t n = VertexSpan(object);
  if (object.texCoords.size() < n) object.texCoords.resize(n);
  for (size_t v = 0; v < n; ++v) {
    float ramp = 0;
    for (int32_t j = 0; j < lightCount; ++j) {
      Vec3 toLight = lights[j] - object.vertices[v];
      if (Dot(object.normals[v], toLight) <= 0) continue;
      Normalize(toLight);
      ramp += Dot(object.normals[v], toLight);
    }
    object.texCoords[v].u = ramp;
  }
}

namespace {

}  // namespace

void UpdateRefraction(SceneObject& object) {
  if (!object.dot3On) return;
  const WindowProjection view = ReadWindowProjection();
  const int32_t windowWidth = displayConfig.windowWidth;
  const int32_t windowHeight = displayConfig.windowHeight;
  const int32_t maxSize = displayConfig.textureSettings.maxTextureSize;
  const int32_t limitW = std::min({maxSize, 4096, windowWidth});
  const int32_t limitH = std::min({maxSize, 4096, windowHeight});
  int32_t minX = limitW, minY = limitH, maxX = 0, maxY = 0;
  for (const Vec3& corner : object.boxCorners) {
    GLdouble x = 0, y = 0, z = 0;
    if (!ProjectToWindow(view, corner, x, y, z)) continue;
    if (!(z > 0 && z < 1)) continue;
    minX = std::min(minX, Round(x));
    minY = std::min(minY, Round(y));
    maxX = std::max(maxX, Round(x));
    maxY = std::max(maxY, Round(y));
  }
  const float dx = static_cast<float>(windowWidth) * object.refractAmount;
  const float dy = static_cast<float>(windowHeight) * object.refractAmount;
  minX = std::max(minX - Round(dx), 0);
  minY = std::max(minY - Round(dy), 0);
  maxX = std::min(maxX + Round(dx), limitW);
  maxY = std::min(maxY + Round(dy), limitH);
  glBindTexture(GL_TEXTURE_2D, object.refractTexture);
  GLint textureW = 0, textureH = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureW);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureH);
  // The copy lands at the same position in the texture, so it must also fit the texture.
  maxX = std::min(maxX, static_cast<int32_t>(textureW));
  maxY = std::min(maxY, static_cast<int32_t>(textureH));
  ForgetTexelHull(object.refractTexture);
  if (minX < maxX && minY < maxY)
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, minX, minY, minX, minY, maxX - minX, maxY - minY);
  int32_t tw = 0, th = 0;
  ScreenCanvasSize(tw, th);
  if (tw <= 0 || th <= 0) return;
  object.refractShiftU = dx / static_cast<float>(tw);
  object.refractShiftV = dy / static_cast<float>(th);
  const size_t n = MeshView(object).vertices;
  if (object.texCoords.size() < n) object.texCoords.resize(n);
  for (size_t v = 0; v < n; ++v) {
    const Vec3 p = object.vertices[v];
    GLdouble x = 0, y = 0, z = 0;
    if (ProjectToWindow(view, p, x, y, z))
      object.texCoords[v] = {static_cast<float>(x / tw), static_cast<float>(y / th)};
    else
      object.texCoords[v] = {0, 0};
  }
}
