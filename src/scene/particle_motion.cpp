#include <algorithm>

#include "data/random.h"
#include "scene/particle_system.h"

namespace {

void Attract(const std::vector<Attractor>& attractors, Particle& particle) {
  for (const Attractor& a : attractors) {
    const Vec3 d = Vec3{a.x, a.y, a.z} - particle.position;
    const float r2 = Dot(d, d);
    if (r2 > 0.001f) particle.velocity += d * (a.strength / r2);
  }
}

// Unlike the first generation, reborn particles get the colour without the extra 0.2. The life
// is summed in 64 bits and kept at 0 or more, so that keyed extreme lifetimes neither overflow
// nor count down past the smallest integer; a life below 1 is reborn at the next step anyway.
void Rebirth(const ParticleSystem& system, Particle& particle) {
  SpawnParticle(system, particle);
  const int64_t life = static_cast<int64_t>(system.lifetime) + RandomInt(system.randomLifetime);
  particle.life = static_cast<int32_t>(std::clamp<int64_t>(life, 0, INT32_MAX));
  for (int c = 0; c < 3; ++c) {
    const float base = system.color[c];
    particle.color[c] = base < 0.0f ? static_cast<float>(RandomReal()) * -base : base;
  }
}

}  // namespace

void UpdateParticleSystem(ParticleSystem& system, int32_t steps) {
  steps = std::min(steps, kMaxParticleSteps);
  for (int32_t step = 0; step < steps; ++step) {
    for (Particle& particle : system.particles) {
      Attract(system.attractors, particle);
      particle.velocity += system.gravity;
      particle.position += particle.velocity;
      --particle.life;
      if (particle.life < 1) Rebirth(system, particle);
    }
  }
}

void FollowLight(ParticleSystem& system, const SceneLight& light) {
  const Vec3 delta = light.position - system.emitter;
  system.emitter = light.position;
  if (!system.hasBox) return;
  for (Vec3& corner : system.boxCorners) corner += delta;
}
