// Particle systems: creation with their culling boxes, and the motion of their particles (birth
// around the emitter, velocity, gravity, attractors, ageing and rebirth). Drawing belongs to the
// renderer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/scene_records.h"

// Larger systems are cut to this many particles (with a warning): a definition must not be able
// to make loading allocate without bound.
constexpr int32_t kMaxParticles = 100000;
// The culling box follows the particles for at most this many frames.
constexpr int32_t kMaxCullingSteps = 100000;
// One update moves the particles at most this many frames, however far time jumped: a seek must
// not make one displayed frame run millions of particle steps.
constexpr int32_t kMaxParticleSteps = 600;

struct ParticleSetup {
  std::array<float, 3> color{};  // a negative component: random in 0 to its absolute value
  Vec3 emitter;
  Vec3 velocity;
  Vec3 gravity;
  int32_t particleCount = 0;
  int32_t lifetime = 0;
  int32_t randomLifetime = 0;
  float size = 0.0f;
  float randomPosition = 0.0f;
  float randomVelocity = 0.0f;
  std::vector<Attractor> attractors;
};

// Fills the record and seeds every particle at a staggered age.
void CreateParticleSystem(ParticleSystem& system, const ParticleSetup& setup);
// The box that holds every particle a system can produce over one full life.
void ComputeParticleCullingBox(ParticleSystem& system);
// lifetime + randomLifetime, kept within 32 bits: the range of a particle's starting age.
int32_t FullLife(const ParticleSystem& system);
// Spawn position and velocity of one particle around the system's emitter.
void SpawnParticle(const ParticleSystem& system, Particle& particle);
// Moves, ages and rebirths every particle, steps times (bounded by kMaxParticleSteps).
void UpdateParticleSystem(ParticleSystem& system, int32_t steps);
// Moves the emitter (and the culling box) to the light; live particles stay where they are.
void FollowLight(ParticleSystem& system, const SceneLight& light);
