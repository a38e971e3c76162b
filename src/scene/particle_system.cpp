#include "scene/particle_system.h"

#include <algorithm>
#include <string>

#include "data/convert.h"
#include "platform/message_box.h"
#include "scene/mesh_preparation.h"
#include "data/random.h"

namespace {

// A value in a band of width spread ending at centre + spread / 2, in steps of 0.001.
float Spread(float centre, float spread) {
  return centre + 0.5f * spread - static_cast<float>(RandomInt(RoundHalfEven(1000.0 * spread))) * 0.001f;
}

Vec3 SpreadVec(Vec3 centre, float spread) {
  const float x = Spread(centre.x, spread);
  const float y = Spread(centre.y, spread);
  return {x, y, Spread(centre.z, spread)};
}

}  // namespace

// In 64 bits and clamped, since both parts come straight from the definition file or the timeline.
int32_t FullLife(const ParticleSystem& system) {
  const int64_t sum = static_cast<int64_t>(system.lifetime) + system.randomLifetime;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void SpawnParticle(const ParticleSystem& system, Particle& particle) {
  particle.position = SpreadVec(system.emitter, system.randomPosition);
  particle.velocity = SpreadVec(system.velocity, system.randomVelocity);
}

void CreateParticleSystem(ParticleSystem& system, const ParticleSetup& setup) {
  int32_t count = std::max(setup.particleCount, 0);
  if (count > kMaxParticles) {
    ShowWarning("A particle system asks for " + std::to_string(count) + " particles; it gets " +
                    std::to_string(kMaxParticles), "Warning");
    count = kMaxParticles;
  }
  system.lifetime = setup.lifetime;
  system.particleCount = count;
  system.attractors = setup.attractors;
  system.attractorCount = static_cast<int32_t>(setup.attractors.size());
  system.randomLifetime = setup.randomLifetime;
  system.size = setup.size;
  system.randomPosition = setup.randomPosition;
  system.randomVelocity = setup.randomVelocity;
  system.emitter = setup.emitter;
  system.velocity = setup.velocity;
  system.gravity = setup.gravity;
  system.color = setup.color;
  system.blendSrc = GL_SRC_ALPHA;
  system.blendDst = GL_ONE;
  system.hasBox = 0;
  system.enabled = 1;
  system.invertGrowth = 1;
  system.textureEnvMode = GL_MODULATE;
  system.particles.assign(count, Particle{});
  for (Particle& particle : system.particles) {
    SpawnParticle(system, particle);
    particle.life = RandomInt(FullLife(system));
    for (int c = 0; c < 3; ++c) {
      const float base = system.color[c];
      particle.color[c] = base < 0.0f ? static_cast<float>(RandomReal()) * -base : base + 0.2f;
    }
  }
}

void ComputeParticleCullingBox(ParticleSystem& system) {
  const float p = system.randomPosition / 2;
  const float q = system.randomVelocity / 2;
  const Vec3 dp{p, p, p};
  const Vec3 dq{q, q, q};
  Vec3 positions[6];
  Vec3 velocities[3] = {system.velocity + dq, system.velocity, system.velocity - dq};
  for (int i = 0; i < 6; ++i) positions[i] = i < 3 ? system.emitter + dp : system.emitter - dp;
  Vec3 lo{10000000.0f, 10000000.0f, 10000000.0f};
  Vec3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
  // At least the spawn positions count, so a system without a lifetime still gets a real box.
  const int32_t steps = std::clamp(FullLife(system), 1, kMaxCullingSteps);
  for (int32_t step = 0; step < steps; ++step) {
    for (const Vec3& v : positions) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    for (Vec3& v : velocities) v += system.gravity;
    for (int i = 0; i < 6; ++i) positions[i] += velocities[i % 3];
  }
  system.boxCorners = BoxCorners(lo, hi);
}
