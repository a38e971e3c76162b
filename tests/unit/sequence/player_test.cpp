#include "sequence/player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/spectrum.h"
#include "timeline_test_support.h"

namespace {

EffectParam Param(int32_t mode) {
  EffectParam p;
  p.mode = mode;
  p.minValue = -1e30f;
  p.maxValue = 1e30f;
  return p;
}

}  // namespace

TEST(Player, LayerLocalTime) {
  SequenceLayer layer;
  layer.startFrame = 100;
  layer.timeScale = 2;
  layer.timeOffset = 30;
  EXPECT_EQ(LayerLocalTime(layer, 110), 50);
  EXPECT_EQ(LayerLocalTime(layer, 80), 0);  // -40 + 30 stays at 0
  layer.timeScale = 1.5f;
  layer.timeOffset = 0;
  EXPECT_EQ(LayerLocalTime(layer, 101), 2);  // 1.5 rounds to the even 2
  EXPECT_EQ(LayerLocalTime(layer, 103), 4);  // 4.5 rounds to the even 4
  layer.timeOffset = -100;
  EXPECT_EQ(LayerLocalTime(layer, 110), 0);
}

TEST(Player, EvaluateParamModes) {
  EffectParam constant = Param(0);
  constant.value = 4.5f;
  EXPECT_FLOAT_EQ(EvaluateParam(constant, 0, 100), 4.5f);

  EffectParam sine = Param(3);
  sine.frequency = 1;
  sine.amplitude = 1;
  EXPECT_NEAR(EvaluateParam(sine, 0, 100), 0, 1e-6);
  EXPECT_NEAR(EvaluateParam(sine, 25, 100), std::sin(25 * 3.1415926536 / 51), 1e-6);
  EXPECT_NEAR(EvaluateParam(sine, 51, 100), 0, 1e-5);

  ResetSmoothedSpectrum();
  for (int i = 0; i < kSpectrumBands; ++i) smoothedSpectrum[i] = static_cast<float>(i);
  EffectParam spectrum = Param(100);
  spectrum.frequency = 0.25f;  // bin round(127.75) = 128
  spectrum.amplitude = 2;
  spectrum.offset = 1;
  EXPECT_FLOAT_EQ(EvaluateParam(spectrum, 0, 100), 2 * 128 + 1);
  // A band of width 2 around bin 128: weights sqrt(1), sqrt(2), sqrt(1) over bins 127..129,
  // divided by 3 x sqrt(1) x 0.7.
  spectrum.phase = 2.0f / 511;
  const double band = (127 + 128 * std::sqrt(2.0) + 129) / (3 * 0.7);
  EXPECT_NEAR(EvaluateParam(spectrum, 0, 100), 2 * band + 1, 1e-3);
  // The band wraps around the ends of the spectrum.
  spectrum.frequency = 0;
  EXPECT_NEAR(EvaluateParam(spectrum, 0, 100), 2 * (511 + 0 * std::sqrt(2.0) + 1) / 2.1 + 1, 1e-3);
  // A band centre at the end of the integer range wraps like any other.
  spectrum.phase = 2.0f / 511;
  spectrum.frequency = 1e30f;
  EXPECT_TRUE(std::isfinite(EvaluateParam(spectrum, 0, 100)));
  // A hostile band width stays cheap and finite.
  spectrum.phase = 1e30f;
  EXPECT_TRUE(std::isfinite(EvaluateParam(spectrum, 0, 100)));

  EffectParam unknown = Param(7);
  unknown.value = 3;
  EXPECT_FLOAT_EQ(EvaluateParam(unknown, 0, 100), 0);
  unknown.minValue = 1;
  EXPECT_FLOAT_EQ(EvaluateParam(unknown, 0, 100), 1);
  EXPECT_FLOAT_EQ(EvaluateParam(Param(1), 5, 100), 0);  // keys mode without keys
}

// The band is summed term by term as defined, at any width: a reference sum against the player
// for widths around the spectrum's size, its multiples, the change of method and far beyond.
TEST(Player, SpectrumBandsOfAnyWidthFollowTheTermByTermSum) {
  ResetSmoothedSpectrum();
  for (int i = 0; i < kSpectrumBands; ++i) smoothedSpectrum[i] = static_cast<float>((i * 37) % 101) + 0.5f;
  auto reference = [](int64_t n, float frequency) {
    const int64_t half = n / 2;
    const int64_t start = std::llrint(static_cast<double>(frequency) * 511) - half;
    long double sum = 0;
    for (int64_t i = 0; i <= n; ++i)
      sum += smoothedSpectrum[static_cast<uint64_t>(start + i) & 511] *
             std::sqrt(static_cast<long double>(half + 1 - std::llabs(i - half)));
    if (half >= 1) sum /= (n + 1) * std::sqrt(static_cast<long double>(half)) * 0.7L;
    return static_cast<double>(sum);
  };
  const struct {
    int64_t width;
    float frequency;
  } cases[] = {{0, 0.3f},     {1, 0.3f},      {2, 0.9f},      {511, 0.5f},     {512, 0.5f},    {513, 0.1f},
               {4096, 0.7f},  {4097, 0.7f},   {32767, 0.2f},  {32768, 0.2f},   {32769, 0.2f},  {32770, 0.99f},
               {50001, 0.0f}, {65536, 0.25f}, {100000, 0.6f}, {1000003, 0.4f}, {4000000, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EffectParam band = Param(100);
    band.frequency = c.frequency;
    band.amplitude = 1;
    // The width is stored as radians; a float's phase x 511 may land a bin or so off the width
    // asked for, so the reference takes the width the player sees.
    band.phase = static_cast<float>(static_cast<double>(c.width) / 511);
    const int64_t width = std::llrint(static_cast<double>(band.phase) * 511);
    ASSERT_LE(std::llabs(width - c.width), 2);
    const double expected = reference(width, c.frequency);
    EXPECT_NEAR(EvaluateParam(band, 0, 100), expected, 1e-5 * std::fabs(expected));
  }
}

TEST(Player, ClampWithCrossedBounds) {
  EffectParam p = Param(0);
  p.minValue = 5;
  p.maxValue = 2;
  const struct {
    float value, expected;
  } cases[] = {{1, 5}, {3, 5}, {9, 2}};
  for (const auto& c : cases) {
    p.value = c.value;
    EXPECT_FLOAT_EQ(EvaluateParam(p, 0, 10), c.expected) << c.value;
  }
}

TEST(Player, DispatchTableKnowsItsCommands) {
  EXPECT_NE(FindCommandHandler("GL", "STATE"), nullptr);
  EXPECT_NE(FindCommandHandler("GL", "GRAB"), nullptr);
  EXPECT_EQ(FindCommandHandler("GL", "state"), nullptr);
  EXPECT_EQ(FindCommandHandler("NOPE", "RENDER"), nullptr);
}

// The player dispatches through the handler each effect got when the timeline was parsed: known
// commands have the table's entry, unknown ones and a command without its sub-command none.
TEST(Player, ParsingResolvesEachEffectsHandlerOnce) {
  const Sequence timeline = ParseOrFail(
      "end 10\nlayer\n  length 5\n  effect GL STATE\n  effect NOPE RENDER\n  effect GL\n"
      "  effect SCENE3D OBJCOPY\n");
  const std::vector<SequenceEffect>& effects = timeline.layers.at(0).effects;
  ASSERT_EQ(effects.size(), 4u);
  EXPECT_EQ(effects[0].handler, FindCommandHandler("GL", "STATE"));
  EXPECT_EQ(effects[1].handler, nullptr);
  EXPECT_EQ(effects[2].handler, nullptr);
  EXPECT_EQ(effects[3].handler, FindCommandHandler("SCENE3D", "OBJCOPY"));
  EXPECT_NE(effects[3].handler, nullptr);
}
