// Alpha and size of a particle by its age: fading as life runs out, growing or shrinking by
// invertGrowth, and finite for systems whose lifetimes add up to 1 or less.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/particle_drawing.h"

namespace {

TEST(ParticleLook, AlphaAndGrowthFollowTheAge) {
  struct Case {
    int32_t lifetime, randomLifetime, life;
    uint8_t invertGrowth;
    float alpha, growth;
  };
  // lifetime + randomLifetime - 1 = 10 frames of age scale.
  const Case cases[] = {
      {8, 3, 10, 1, 1.0f, 1.0f},  {8, 3, 10, 0, 1.0f, 0.0f},  // newly born
      {8, 3, 8, 1, 0.8f, 0.8f},   {8, 3, 8, 0, 0.8f, 0.2f},    //
      {8, 3, 0, 1, 0.0f, 0.0f},   {8, 3, 0, 0, 0.0f, 1.0f},    // life run out
      {8, 3, 25, 1, 1.0f, 1.0f},                               // older than the scale allows
      // Lifetimes adding up to 1 or less: drawn whole while alive, nothing once dead.
      {1, 0, 1, 0, 1.0f, 1.0f},   {0, 0, 0, 1, 0.0f, 1.0f},   {-3, 1, 1, 1, 1.0f, 1.0f},
      {std::numeric_limits<int32_t>::min(), 0, 1, 0, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    ParticleSystem system;
    system.lifetime = c.lifetime;
    system.randomLifetime = c.randomLifetime;
    system.invertGrowth = c.invertGrowth;
    const ParticleLook look = LookOfParticle(system, c.life);
    EXPECT_FLOAT_EQ(look.alpha, c.alpha) << c.lifetime << "+" << c.randomLifetime << " life " << c.life;
    EXPECT_FLOAT_EQ(look.growth, c.growth) << c.lifetime << "+" << c.randomLifetime << " life " << c.life
                                           << " invert " << int{c.invertGrowth};
  }
}

}  // namespace
