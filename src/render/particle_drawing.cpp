#include "render/particle_drawing.h"

#include <GL/gl.h>

#include <algorithm>

#include "base/camera_view.h"
#include "render/draw_object.h"
#include "render/pass_state.h"
#include "render/render_state.h"
#include "render/transforms.h"
#include "scene/particle_system.h"

namespace {

void DrawQuads(const ParticleSystem& system, const CameraAxes& axes) {
  glBegin(GL_QUADS);
  for (const Particle& particle : system.particles) {
    const ParticleLook look = LookOfParticle(system, particle.life);
    glColor4f(0.2f + particle.color[0], 0.2f + particle.color[1], 0.2f + particle.color[2], look.alpha);
    const float s = system.size * look.growth;
    const Vec3 u = axes.up * s;
    const Vec3 v = axes.side * s;
    const Vec3 c0 = particle.position - (u + v) * 0.5f;
    const Vec3 c1 = c0 + u;
    const Vec3 c2 = c1 + v;
    const Vec3 c3 = c0 + v;
    glTexCoord2f(1, 1);
    glVertex3f(c0.x, c0.y, c0.z);
    glTexCoord2f(1, 0);
    glVertex3f(c1.x, c1.y, c1.z);
    glTexCoord2f(0, 0);
    glVertex3f(c2.x, c2.y, c2.z);
    glTexCoord2f(0, 1);
    glVertex3f(c3.x, c3.y, c3.z);
  }
  glEnd();
}

void DrawSystem(const Scene& scene, const ParticleSystem& system, const CameraAxes& axes,
                const WindowProjection& view) {
  if (system.hasBox && BoxOutsideView(view, system.boxCorners)) return;
  ++renderState.statistics.particleSystemsDrawn;
  renderState.statistics.polygonsDrawn += 2 * static_cast<int32_t>(system.particles.size());
  const bool fog = scene.fogEnabled && system.blendSrc == GL_SRC_ALPHA && system.blendDst == GL_ONE_MINUS_SRC_ALPHA;
  fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
  glBindTexture(GL_TEXTURE_2D, system.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, system.textureEnvMode);
  glBlendFunc(system.blendSrc, system.blendDst);
  DrawQuads(system, axes);
}

}  // namespace

// Alpha falls from 1 at birth to 0 as life runs out. The age scale is the longest life a particle
// can get; a system whose lifetimes add up to 1 or less has no age to scale by, and its particles
// are drawn whole while they live instead of dividing by zero or a negative span.
ParticleLook LookOfParticle(const ParticleSystem& system, int32_t life) {
  const int64_t span = static_cast<int64_t>(FullLife(system)) - 1;
  if (span < 1) return {life > 0 ? 1.0f : 0.0f, 1.0f};
  const float k = 1.0f / static_cast<float>(span);
  ParticleLook look;
  look.alpha = std::min(1.0f, static_cast<float>(life) * k);
  look.growth = system.invertGrowth ? look.alpha : std::min(1.0f, static_cast<float>(span - life) * k);
  return look;
}

void DrawParticleSystems(const Scene& scene) {
  if (scene.particleSystems.empty()) return;
  // The sequence sets cameraIndex; one outside the camera array has no axes to face.
  if (scene.cameraIndex < 0 || scene.cameraIndex >= static_cast<int32_t>(scene.cameras.size())) return;
  const SceneCamera& camera = scene.cameras[scene.cameraIndex];
  const CameraAxes axes = CameraAxesOf(camera.eye, camera.target);
  const WindowProjection view = ReadWindowProjection();
  const GlSave saved(kEffectPassSave);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (const ParticleSystem& system : scene.particleSystems)
    if (system.enabled) DrawSystem(scene, system, axes, view);
  saved.Restore();
}
