// The general run-time random generator shared by the effects that want variety (stipple noise,
// particles, terrain, soft bodies). It starts from a fixed seed, so a production plays and
// captures the same way every run.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
// Where the generator stands: SeedRandom with it plays the same numbers again.
uint32_t RandomSeedNow();
// Uniform in [0, 1).
double RandomReal();
// Uniform in 0 to n - 1; 0 when n <= 0.
int32_t RandomInt(int32_t n);
