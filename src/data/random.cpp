/*
 * One 32-bit linear congruential state, wrapping modulo 2^32, is both the seed and each number
 * drawn.
 */
#include "data/random.h"

namespace {
uint32_t randomSeed = 0;

uint32_t NextSeed() {
  randomSeed = randomSeed * 134775813u + 1u;
  return randomSeed;
}
}  // namespace

void SeedRandom(uint32_t seed) { randomSeed = seed; }

uint32_t RandomSeedNow() { return randomSeed; }

double RandomReal() { return NextSeed() / 4294967296.0; }

int32_t RandomInt(int32_t n) {
  if (n <= 0) return 0;
  // This is the high half of seed times n, which is always below n: seed 2^31 with n 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(NextSeed()) * static_cast<uint32_t>(n)) >> 32);
}
