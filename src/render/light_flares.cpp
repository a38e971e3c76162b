#include "render/light_flares.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "base/camera_view.h"
#include "base/constants.h"
#include "base/display_config.h"
#include "data/convert.h"
#include "gl/pixel_rect.h"
#include "gl/texel_hull.h"
#include "gl/texture_bind.h"
#include "render/render_state.h"
#include "render/window_extent.h"

namespace {

// One streak: its angle about the view direction is turn x pi x t degrees, its scale
// 3 + amplitude x |sin(pi t / period)|; the light's colour shows in one channel.
struct Streak {
  float turn;
  float amplitude;
  float period;
  int channel;  // 0 red, 1 green, 2 blue
};

constexpr Streak kStreaks[6] = {
    {0.5f, 2.5f, 200, 0}, {-0.4f, 2.5f, 150, 2}, {-0.2f, 2.1f, 250, 1},
    {-0.3f, 2.5f, 225, 0}, {0.1f, 2.5f, 175, 2}, {0.25f, 2.1f, 275, 1},
};

// A quad spanned by a and b, centred on the current origin.
void FlareQuad(Vec3 a, Vec3 b) {
  const Vec3 ab = a + b;
  glTranslatef(-0.5f * ab.x, -0.5f * ab.y, -0.5f * ab.z);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, 0, 0);
  glTexCoord2f(0, 1);
  glVertex3f(a.x, a.y, a.z);
  glTexCoord2f(1, 1);
  glVertex3f(ab.x, ab.y, ab.z);
  glTexCoord2f(1, 0);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
  renderState.statistics.polygonsDrawn += 2;
}

// Where the flares of one frame may draw: the camera's view and the pixels open to them on entry
// (the viewport within a letterbox's or a mask's scissor).
struct FlareView {
  WindowProjection view;
  PixelRect drawable;
  bool texturing;  // GL_TEXTURE_2D on entry: without it the quads show their colour alone
};

// A texel of zero alpha or zero colour adds nothing to the additive blend only when the texture
// replaces or modulates the quad's colour.
const TexelHull* HullInUse(const FlareView& flareView, GLuint texture, int32_t env) {
  const GLint mode = EnvModeOrModulate(env);
  if (!flareView.texturing || (mode != GL_MODULATE && mode != GL_REPLACE)) return nullptr;
  return KnownTexelHull(texture);
}

// The window pixels that a flare quad (texture coordinate t along a, s along b, centred on centre;
// a and b as they are after the quad's rotation and scale) can change: those that show the
// hull in use, or the whole quad without one (null). The quad itself is drawn as it
// is, so every pixel inside keeps its exact value; the scissor only leaves out texels that add
// nothing.
PixelRect FlareReach(const FlareView& flareView, const TexelHull* hull, Vec3 centre, Vec3 a, Vec3 b) {
  float corners[kHullMaxCorners][2];
  int count = 4;
  if (hull != nullptr) {
    count = HullCorners(*hull, corners);
  } else {
    const float whole[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::copy(&whole[0][0], &whole[0][0] + 8, &corners[0][0]);
  }
  if (count < 3) return {};
  Vec3 points[kHullMaxCorners];
  for (int i = 0; i < count; ++i)
    points[i] = centre + b * (corners[i][0] - 0.5f) + a * (corners[i][1] - 0.5f);
  Vec3 fan[3 * (kHullMaxCorners - 2)];
  int fanCount = 0;
  for (int i = 1; i + 1 < count; ++i) {
    fan[fanCount++] = points[0];
    fan[fanCount++] = points[i];
    fan[fanCount++] = points[i + 1];
  }
  return Intersection(TrianglesExtent(flareView.view, fan, static_cast<size_t>(fanCount)), flareView.drawable);
}

// Draws the quad inside its reach; a quad that can change no pixel is counted but not sent.
void ScissoredFlareQuad(const FlareView& flareView, const TexelHull* hull, Vec3 centre, Vec3 a, Vec3 b, Vec3 drawnA,
                        Vec3 drawnB) {
  const PixelRect reach = FlareReach(flareView, hull, centre, a, b);
  if (reach.Empty()) {
    renderState.statistics.polygonsDrawn += 2;
    return;
  }
  ScissorTo(reach);
  FlareQuad(drawnA, drawnB);
}

float FlareSize(const SceneLight& light, int32_t time) {
  const float pulse = std::sin(kPiFloat * (static_cast<float>(time) + light.pulsePhase) * light.pulseFrequency);
  return light.size + 0.3f * light.pulseAmplitude * (1 + pulse);
}

// Never faded; scaled with the distance so that its size on screen stays the same.
void DrawGlow(const FlareView& flareView, const SceneLight& light, const SceneCamera& camera, const CameraAxes& axes,
              float size) {
  BindTexture(light.flareTexture2, light.flareEnv2);
  glPushMatrix();
  const float k = 0.3f * Length(camera.eye - light.position);
  glScalef(k, k, k);
  glColor4f(light.color[0] + 0.2f, light.color[1] + 0.2f, light.color[2] + 0.2f, 1);
  const Vec3 a = axes.up * size, b = axes.side * size;
  ScissoredFlareQuad(flareView, HullInUse(flareView, light.flareTexture2, light.flareEnv2), light.position, a * k,
                     b * k, a, b);
  glPopMatrix();
}

// v turned by angle (degrees) about the unit axis, for v at right angles to the axis.
Vec3 TurnAbout(Vec3 v, Vec3 axis, float degrees) {
  const double radians = static_cast<double>(degrees) * kPi / 180.0;
  const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  return v * c + Cross(axis, v) * s;
}

void DrawStreaks(const FlareView& flareView, const SceneLight& light, const CameraAxes& axes, float size,
                 int32_t time) {
  const float s = light.flareFade * size;
  const Vec3 a = axes.up * s;
  const Vec3 b = axes.side * s;
  BindTexture(light.flareTexture, light.flareEnv);
  const TexelHull* hull = HullInUse(flareView, light.flareTexture, light.flareEnv);
  const float t = static_cast<float>(time);
  for (const Streak& streak : kStreaks) {
    glPushMatrix();
    const float angle = streak.turn * kPiFloat * t;
    glRotatef(angle, axes.dir.x, axes.dir.y, axes.dir.z);
    const float m = 3.0f + streak.amplitude * std::fabs(std::sin(kPiFloat * t / streak.period));
    glScalef(m, m, m);
    float rgb[3] = {0.1f, 0.1f, 0.1f};
    rgb[streak.channel] += light.color[streak.channel];
    glColor4f(rgb[0], rgb[1], rgb[2], light.flareFade);
    ScissoredFlareQuad(flareView, hull, light.position, TurnAbout(a, axes.dir, angle) * m,
                       TurnAbout(b, axes.dir, angle) * m, a, b);
    glPopMatrix();
  }
}

// The step count read as unsigned: after a jump back the fade reaches its end at once.
void UpdateFade(SceneLight& light, bool unoccluded, int32_t steps) {
  const float n = static_cast<float>(static_cast<uint32_t>(steps));
  light.flareFade = unoccluded ? std::min(1.0f, light.flareFade + kFlareFadeIn * n)
                               : std::max(0.0f, light.flareFade - kFlareFadeOut * n);
}

}  // namespace

bool LightUnoccluded(const WindowProjection& view, Vec3 position) {
  GLdouble x = 0, y = 0, z = 0;
  if (!ProjectToWindow(view, position, x, y, z)) return false;
  const GLint* viewport = view.viewport;
  const bool inView = x >= viewport[0] && x < viewport[0] + viewport[2] && y >= viewport[1] &&
                      y < viewport[1] + viewport[3] && z >= 0 && z <= 1;
  if (!inView) return true;
  // Rounding may carry a position at the far edge one pixel beyond it: the last pixel stands in.
  // A viewport reaching past the window has nothing to read there.
  const int32_t right = std::min(viewport[0] + viewport[2], displayConfig.windowWidth) - 1;
  const int32_t top = std::min(viewport[1] + viewport[3], displayConfig.windowHeight) - 1;
  const int32_t px = std::min(RoundHalfEven(x), right);
  const int32_t py = std::min(RoundHalfEven(y), top);
  if (px < 0 || py < 0) return true;
  GLfloat depth = 0;
  glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth > z;
}

void DrawLightFlares(Scene& scene, int32_t time, int32_t steps) {
  if (scene.lights.empty() || scene.cameraIndex < 0 || scene.cameraIndex >= static_cast<int32_t>(scene.cameras.size()))
    return;
  const SceneCamera& camera = scene.cameras[scene.cameraIndex];
  const CameraAxes axes = CameraAxesOf(camera.eye, camera.target);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_SCISSOR_BIT);
  const FlareView flareView{ReadWindowProjection(), DrawableRect(), glIsEnabled(GL_TEXTURE_2D) == GL_TRUE};
  // Flares write no depth, so every light's test can read the depth buffer before any of them is
  // drawn: the driver finishes the frame so far once, not once per light.
  for (int32_t i = 0; i < LightCount(scene); ++i) {
    SceneLight& light = scene.lights[i];
    if (FlareSize(light, time) > 0) UpdateFade(light, LightUnoccluded(flareView.view, light.position), steps);
  }
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  for (int32_t i = 0; i < LightCount(scene); ++i) {
    const SceneLight& light = scene.lights[i];
    const float size = FlareSize(light, time);
    if (!(size > 0)) continue;
    glPushMatrix();
    glTranslatef(light.position.x, light.position.y, light.position.z);
    DrawGlow(flareView, light, camera, axes, size);
    // Faded out, the streaks shrink to a point and cover no pixel.
    if (light.flareFade > 0) DrawStreaks(flareView, light, axes, size, time);
    glPopMatrix();
  }
  glPopAttrib();
}
