// Particle birth, motion, ageing and rebirth with a seeded generator, and systems following
// their lights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/random.h"
#include "scene/particle_system.h"

namespace {

class ParticleMotion : public testing::Test {
 protected:
  void SetUp() override { SeedRandom(7); }

  static ParticleSetup Setup(int32_t count, float spread) {
    ParticleSetup setup;
    setup.color = {0.5f, -1.0f, 0.0f};
    setup.emitter = {1, 2, 3};
    setup.velocity = {0.1f, 0, 0};
    setup.particleCount = count;
    setup.lifetime = 20;
    setup.randomLifetime = 10;
    setup.size = 1;
    setup.randomPosition = spread;
    setup.randomVelocity = spread;
    return setup;
  }
};

// Each spawn component lies in a band of width r ending at centre + r / 2, in steps of 0.001.
void ExpectInBand(float value, float centre, float spread) {
  EXPECT_LE(value, centre + 0.5f * spread + 1e-5f);
  EXPECT_GT(value, centre - 0.5f * spread - 1e-5f);
  const double steps = (centre + 0.5 * spread - value) / 0.001;
  EXPECT_NEAR(steps, std::round(steps), 1e-2);
}

TEST_F(ParticleMotion, BirthsAndRebirthsLieWithinTheSpreadAroundTheEmitter) {
  ParticleSystem system;
  CreateParticleSystem(system, Setup(500, 0.5f));
  for (const Particle& p : system.particles) {
    ExpectInBand(p.position.x, 1, 0.5f);
    ExpectInBand(p.position.z, 3, 0.5f);
    ExpectInBand(p.velocity.x, 0.1f, 0.5f);
    EXPECT_GE(p.life, 0);
    EXPECT_LT(p.life, 30);
    EXPECT_FLOAT_EQ(p.color[0], 0.7f);  // the first generation gets 0.2 more
    EXPECT_GE(p.color[1], 0.0f);
    EXPECT_LT(p.color[1], 1.0f);
  }
  // After 30 steps every particle has been reborn once; the emitter has moved meanwhile.
  system.emitter = {-5, 0, 0};
  system.velocity = {};
  system.randomVelocity = 0;
  UpdateParticleSystem(system, 30);
  for (const Particle& p : system.particles) {
    EXPECT_GE(p.life, 1);
    EXPECT_LE(p.life, 29);
    ExpectInBand(p.position.x, -5, 0.5f);
    EXPECT_FLOAT_EQ(p.color[0], 0.5f);  // reborn: the colour without the 0.2
  }
}

TEST_F(ParticleMotion, NoSpreadSpawnsExactlyAtTheEmitter) {
  ParticleSystem system;
  CreateParticleSystem(system, Setup(50, 0));
  for (const Particle& p : system.particles) {
    EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(p.velocity, (Vec3{0.1f, 0, 0}));
  }
}

TEST_F(ParticleMotion, VelocityGravityAndAgeingPerStep) {
  ParticleSystem system;
  CreateParticleSystem(system, Setup(1, 0));
  system.gravity = {0, 0, -0.5f};
  Particle& p = system.particles[0];
  p.life = 10;
  UpdateParticleSystem(system, 2);
  // Gravity is added to the velocity before the velocity moves the particle.
  EXPECT_FLOAT_EQ(p.velocity.z, -1.0f);
  EXPECT_FLOAT_EQ(p.position.z, 3 - 0.5f - 1.0f);
  EXPECT_FLOAT_EQ(p.position.x, 1.2f);
  EXPECT_EQ(p.life, 8);
  // The step that brings life below 1 is a rebirth at the emitter.
  p.life = 1;
  UpdateParticleSystem(system, 1);
  EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
  EXPECT_GE(p.life, 20);
  EXPECT_LT(p.life, 30);
}

TEST_F(ParticleMotion, AttractorsPullByInverseSquareExceptAtTheirCentre) {
  struct Case {
    Vec3 particle;
    float expectedVelocityX;
  };
  // Attractor of strength 2 at the origin: d x strength / |d|^2.
  const Case cases[] = {{{2, 0, 0}, -1.0f}, {{-4, 0, 0}, 0.5f}, {{0.01f, 0, 0}, 0.0f}};
  for (const Case& c : cases) {
    ParticleSystem system;
    CreateParticleSystem(system, Setup(1, 0));
    system.velocity = {};
    system.attractors = {{0, 0, 0, 2}};
    Particle& p = system.particles[0];
    p.position = c.particle;
    p.velocity = {};
    p.life = 100;
    UpdateParticleSystem(system, 1);
    EXPECT_FLOAT_EQ(p.velocity.x, c.expectedVelocityX) << c.particle.x;
    EXPECT_TRUE(std::isfinite(p.position.x));
  }
}

TEST_F(ParticleMotion, FollowingALightMovesTheEmitterAndTheBoxButNotLiveParticles) {
  ParticleSystem system;
  CreateParticleSystem(system, Setup(20, 0));
  ComputeParticleCullingBox(system);
  system.hasBox = 1;
  const auto box = system.boxCorners;
  const auto before = system.particles;
  SceneLight light;
  light.position = {11, 2, -7};
  FollowLight(system, light);
  EXPECT_EQ(system.emitter, light.position);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(system.boxCorners[c], (box[c] + Vec3{10, 0, -10}));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(system.particles[i].position, before[i].position);
  // Particles born from now on start at the light.
  system.particles[0].life = 1;
  UpdateParticleSystem(system, 1);
  EXPECT_EQ(system.particles[0].position, light.position);
}

// A seek makes time jump by many frames; one update stays bounded however far it jumped.
TEST_F(ParticleMotion, HugeStepCountsAreBounded) {
  ParticleSystem system;
  CreateParticleSystem(system, Setup(1, 0));
  system.lifetime = std::numeric_limits<int32_t>::max();
  Particle& p = system.particles[0];
  p.life = std::numeric_limits<int32_t>::max();
  p.velocity = {1, 0, 0};
  p.position = {};
  UpdateParticleSystem(system, std::numeric_limits<int32_t>::max());
  EXPECT_FLOAT_EQ(p.position.x, static_cast<float>(kMaxParticleSteps));
}

// Keyed lifetimes can be any 32-bit value; a reborn particle's life stays within 0 and the
// largest integer, so counting it down never overflows.
TEST_F(ParticleMotion, ExtremeLifetimesNeitherOverflowNorGoNegative) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  const std::pair<int32_t, int32_t> cases[] = {{big, big}, {small, 0}, {small, big}, {-5, 3}, {0, 0}};
  for (const auto& [lifetime, randomLifetime] : cases) {
    ParticleSystem system;
    CreateParticleSystem(system, Setup(3, 0));
    system.lifetime = lifetime;
    system.randomLifetime = randomLifetime;
    for (Particle& p : system.particles) p.life = 1;
    UpdateParticleSystem(system, 3);
    for (const Particle& p : system.particles) EXPECT_GE(p.life, 0) << lifetime << " " << randomLifetime;
  }
}

}  // namespace
