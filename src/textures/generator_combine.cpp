// Operations that combine two layers into a third, channel by channel.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "textures/generator_internal.h"

namespace generator {

namespace {

uint8_t CombineChannel(int32_t op, uint8_t a, uint8_t b, float ka, float kb, float f) {
  // Bytes times float parameters stay in single precision: the comparisons and bit operations
  // after them turn a difference in the last digit into a visible one.
  const float wa = static_cast<float>(a) * ka, wb = static_cast<float>(b) * kb;
  switch (op) {
    case kOpBlend:
      return Clamp255(wa + wb);
    case kOpMultiply:
      return Clamp255(static_cast<float>(a * b) * f);
    case kOpDarker:
      return wb <= wa ? b : a;
    case kOpLighter:
      return wa <= wb ? b : a;
    case kOpXor:
      return LowByte(TruncToInt(wa) ^ TruncToInt(wb));
    case kOpOr:
      return LowByte(TruncToInt(wa) | TruncToInt(wb));
    default:  // kOpAnd
      return LowByte(TruncToInt(wa) & TruncToInt(wb));
  }
}

constexpr uint32_t kMixSeed = 0x2B49C6A;

// RandomMix's step counts come from any float factor, so they can exceed every integer type. What
// the steps leave behind depends only on each count modulo a power of two no larger than
// kCountModulus (see MixDrawPeriod) and on which count is the larger, so a count from twice the
// modulus up is replaced by one between two and three times it, keeping both counts and their
// difference modulo kCountModulus.
constexpr double kCountModulus = 268435456.0;  // 2^28

double StepCount(double steps) {
  if (!(steps > 0)) return 0;  // NaN and negative counts make no steps
  // An infinite count would never end; the largest double is a multiple of every period.
  return std::nearbyint(std::min(steps, DBL_MAX));
}

int64_t ReducedCount(double count, double residue) {
  return static_cast<int64_t>(count < 2 * kCountModulus ? count : 2 * kCountModulus + residue);
}

void ReduceCounts(double na, double nb, int64_t& ra, int64_t& rb) {
  const double lo = std::min(na, nb), hi = std::max(na, nb);
  const int64_t reducedLo = ReducedCount(lo, std::fmod(lo, kCountModulus));
  // hi - lo is exact below 2 kCountModulus; above it only its residue matters, and that comes
  // exactly from the residues of the two counts.
  double residue = std::fmod(hi, kCountModulus) - std::fmod(lo, kCountModulus);
  if (residue < 0) residue += kCountModulus;
  const int64_t reducedHi = reducedLo + ReducedCount(hi - lo, residue);
  ra = na <= nb ? reducedLo : reducedHi;
  rb = na <= nb ? reducedHi : reducedLo;
}

// The number of draws after which the state bits that choose RandomMix's pixels repeat. The
// coordinates use state bits 16 to 17 + log2 of the larger side, and from a state with t trailing
// zeros those repeat with the multiplier's order modulo 2^(bits - t): a power of two, found by
// squaring.
uint64_t MixDrawPeriod(uint32_t seed) {
  static_assert(kMaxCanvasSize <= 2048, "the step-count reduction assumes periods of at most 2^28");
  const int bits = 18 + std::countr_zero(static_cast<uint32_t>(
                            std::max(generatorState.canvas.width, generatorState.canvas.height)));
  const int k = bits - std::countr_zero(seed);
  const uint64_t mask = (uint64_t{1} << k) - 1;
  uint64_t order = 1;
  for (uint64_t power = kRandomMultiplier & mask; power != 1; power = (power * power) & mask) order *= 2;
  return order;
}

// The state after that many further draws, without drawing them.
uint32_t SkipDraws(uint32_t state, uint64_t draws) {
  uint32_t factor = kRandomMultiplier;
  for (; draws != 0; draws >>= 1, factor *= factor)
    if (draws & 1) state *= factor;
  return state;
}

// One step copies the source at two pixels chosen by four draws; A-steps and B-steps read x and y
// from the draws the other way round.
void MixStep(int source, bool aStep) {
  const uint32_t r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom(), r4 = NextRandom();
  int32_t x = static_cast<int32_t>(r1 >> 1), y = static_cast<int32_t>(r2);
  if (!aStep) std::swap(x, y);
  PutPixel(kScratchLayer, x, y, GetPixel(source, x, y));
  x = static_cast<int32_t>(r3), y = static_cast<int32_t>(r4 >> 2);
  if (!aStep) std::swap(x, y);
  PutPixel(kScratchLayer, x, y, GetPixel(source, x, y));
}

// Every pixel a run of identical steps writes at all is written again within each period of the
// state, so only the last period of steps decides what the layer holds; the steps before it only
// advance the state, which is done in one jump.
template <typename Step>
void RunMixSteps(int64_t count, uint64_t drawPeriod, int drawsPerStep, Step step) {
  const int64_t period = static_cast<int64_t>(drawPeriod / drawsPerStep);
  if (count > period) {
    generatorState.randomState =
        SkipDraws(generatorState.randomState, static_cast<uint64_t>(count - period) * drawsPerStep);
    count = period;
  }
  for (int64_t i = 0; i < count; ++i) step();
}

}  // namespace

void CombineLayers(int32_t op, int a, int b, int d, float ka, float kb) {
  // Multiply's factor; the other operations ignore it.
  const float f = ka * kb / 255.0f;
  const uint8_t* pa = generatorState.canvas.layers[a].data();
  const uint8_t* pb = generatorState.canvas.layers[b].data();
  uint8_t* pd = generatorState.canvas.layers[d].data();
  for (size_t i = 0, n = PixelCount() * 3; i < n; ++i) pd[i] = CombineChannel(op, pa[i], pb[i], ka, kb, f);
}

void RandomMix(int a, int b, int d, float fa, float fb) {
  FillLayer(kScratchLayer, {127, 127, 127});
  generatorState.randomState = kMixSeed;
  const double area = static_cast<double>(PixelCount());
  int64_t na, nb;
  ReduceCounts(StepCount(area * (1.5 * fa)), StepCount(area * (1.5 * fb)), na, nb);
  // While both counts last, each round makes an A-step and then a B-step; the larger count's
  // steps follow alone.
  const uint64_t period = MixDrawPeriod(kMixSeed);
  const int64_t both = std::min(na, nb);
  RunMixSteps(both, period, 8, [&] {
    MixStep(a, true);
    MixStep(b, false);
  });
  if (na > both) RunMixSteps(na - both, period, 4, [&] { MixStep(a, true); });
  if (nb > both) RunMixSteps(nb - both, period, 4, [&] { MixStep(b, false); });
  CopyLayer(kScratchLayer, d);
}

}  // namespace generator
