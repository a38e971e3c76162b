#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "textures/texture_generator.h"

namespace {

void Op(int opcode, std::initializer_list<float> values) {
  float params[kOpParams] = {};
  int i = 0;
  for (float v : values) params[i++] = v;
  ExecuteTextureOp(opcode, params);
}

Rgb At(int layer, int x, int y) {
  const uint8_t* p = generatorState.canvas.layers[layer].data() +
                     (static_cast<size_t>(y) * generatorState.canvas.width + x) * 3;
  return {p[0], p[1], p[2]};
}

void Set(int layer, int x, int y, Rgb c) {
  uint8_t* p = generatorState.canvas.layers[layer].data() +
               (static_cast<size_t>(y) * generatorState.canvas.width + x) * 3;
  p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

void Fill(int layer, Rgb c) { Op(4, {float(layer), float(c.r), float(c.g), float(c.b)}); }

Rgb Grey(uint8_t v) { return {v, v, v}; }

uint8_t Clamp(float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v); }

uint32_t Lcg(uint32_t& state) {
  state *= 22695477u;
  return state >> 16;
}

uint64_t Checksum(int layer) {
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t byte : generatorState.canvas.layers[layer]) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace

TEST(GeneratorPrimitives, NextRandomIsTheMultiplicativeRecurrence) {
  generatorState.randomState = 1;
  EXPECT_EQ(NextRandom(), 346u);
  EXPECT_EQ(generatorState.randomState, 22695477u);
  generatorState.randomState = 0;
  EXPECT_EQ(NextRandom(), 0u);
  EXPECT_EQ(generatorState.randomState, 0u);
}

TEST(GeneratorPrimitives, FastSqrtAndIntegerSqrt) {
  EXPECT_EQ(FastSqrt(4.0f), 2.0f);
  EXPECT_EQ(FastSqrt(2.0f), 1.5f);  // the approximation, not the true root
  EXPECT_EQ(FastSqrt(1.0f), 1.0f);
  const struct {
    uint32_t in, out;
  } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {15, 3}, {16, 4}, {17, 4}, {65025, 255}, {1000000, 1000}, {0xFFFFFFFFu, 65535}};
  for (const auto& c : cases) EXPECT_EQ(IntegerSqrt(c.in), c.out) << c.in;
}

TEST(GeneratorPrimitives, HsvConversionBothWays) {
  const struct {
    float r, g, b, h, s, v;
  } cases[] = {{255, 0, 0, 0, 1, 255},     {0, 255, 0, 120, 1, 255},    {0, 0, 255, 240, 1, 255},
               {255, 0, 255, 300, 1, 255}, {100, 100, 100, -1, 0, 100}, {0, 0, 0, -1, 0, 0}};
  for (const auto& c : cases) {
    const Hsv hsv = RgbToHsv(c.r, c.g, c.b);
    EXPECT_FLOAT_EQ(hsv.h, c.h);
    EXPECT_FLOAT_EQ(hsv.s, c.s);
    EXPECT_FLOAT_EQ(hsv.v, c.v);
    float r, g, b;
    HsvToRgb(hsv, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-3);
    EXPECT_NEAR(g, c.g, 1e-3);
    EXPECT_NEAR(b, c.b, 1e-3);
  }
}

TEST(GeneratorPrimitives, HsvToRgbAroundTheCircle) {
  const struct {
    float h;
    Rgb expected;
  } cases[] = {
      {0, {255, 0, 0}},
      {60, {255, 255, 0}},
      {240, {0, 0, 255}},
      {359.99997f, {255, 0, 0}},  // hh rounds to 6.0: the cycle goes on at red, not back at magenta
      {360 * 1000 + 120, {0, 255, 0}},
      {-360 * 3 - 240, {0, 255, 0}},
      {1e12f, {0, 255, 102}},  // 1e12 as a float is 999999995904, 144 past a multiple of 360
  };
  for (const auto& c : cases) {
    float r, g, b;
    HsvToRgb({c.h, 1, 255}, r, g, b);
    EXPECT_EQ((Rgb{Clamp(r), Clamp(g), Clamp(b)}), c.expected) << c.h;
  }
}

TEST(GeneratorPrimitives, CosineInterpolateWeightsAndTruncation) {
  const Rgb black = Grey(0), white = Grey(200), flat = Grey(100);
  EXPECT_EQ(CosineInterpolate(black, white, black, white, 0.5f, 0.0f), Grey(100));
  EXPECT_EQ(CosineInterpolate(black, white, black, white, 0.0f, 0.7f), black);
  // wx = (1 - cos(0.25 pi)) / 2 = 0.14644..., so 200 wx = 29.28 truncates to 29.
  EXPECT_EQ(CosineInterpolate(black, white, black, white, 0.25f, 0.3f), Grey(29));
  for (float f : {0.1f, 0.3f, 0.77f, 0.9f})
    EXPECT_EQ(CosineInterpolate(flat, flat, flat, flat, f, 1 - f), flat);
}

TEST(GeneratorCanvas, SizesAreLimitedToPowersOfTwo) {
  const struct {
    int w, h, ew, eh;
  } cases[] = {{256, 128, 256, 128}, {300, 100, 256, 64}, {0, -5, 1, 1}, {100000, 3, 2048, 2}};
  for (const auto& c : cases) {
    BeginCanvas(c.w, c.h);
    EXPECT_EQ(generatorState.canvas.width, c.ew);
    EXPECT_EQ(generatorState.canvas.height, c.eh);
    EXPECT_EQ(generatorState.canvas.maskX, c.ew - 1);
    for (int layer = 0; layer < kCanvasLayers; ++layer)
      EXPECT_EQ(generatorState.canvas.layers[layer].size(), size_t(c.ew) * c.eh * 3);
  }
}

TEST(GeneratorSources, NoiseDrawsOneValuePerGridPointInRowOrder) {
  BeginCanvas(8, 8);
  Op(0, {1, 1, 1, 256, 1});  // step 1, seed 1, full range, colour
  uint32_t state = 1;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t r = Lcg(state) & 255, g = Lcg(state) & 255, b = Lcg(state) & 255;
      ASSERT_EQ(At(1, x, y), (Rgb{r, g, b})) << x << "," << y;
    }
  EXPECT_EQ(At(1, 0, 0).r, 346 & 255);
  EXPECT_EQ(generatorState.randomState, state);
}

TEST(GeneratorSources, NoiseInterpolatesBetweenGridPointsAndKeepsRandomState) {
  BeginCanvas(8, 8);
  Op(0, {0, 4, 7, 16, 0});  // step 4, grey, values 0 to 15
  uint32_t state = 7;
  uint8_t grid[2][2];
  for (auto& row : grid)
    for (auto& v : row) v = Lcg(state) & 15;
  EXPECT_EQ(generatorState.randomState, state);
  EXPECT_EQ(At(0, 4, 0), Grey(grid[0][1]));
  EXPECT_EQ(At(0, 2, 0), CosineInterpolate(Grey(grid[0][0]), Grey(grid[0][1]), Grey(grid[1][0]),
                                           Grey(grid[1][1]), 0.5f, 0));

  // Range 1 stores nothing but draws the same numbers; seed 0 continues the sequence.
  Op(0, {2, 4, 0, 1, 1});
  for (int i = 0; i < 12; ++i) Lcg(state);
  EXPECT_EQ(generatorState.randomState, state);
  for (uint8_t byte : generatorState.canvas.layers[2]) ASSERT_EQ(byte, 0);
}

TEST(GeneratorSources, FractalNoiseAddsHalvedStepOctaves) {
  BeginCanvas(16, 16);
  Op(2, {0, 8, 3, 128, 128, 3, 0});  // amp 128 -> 64 -> 32, steps 4 and 2
  BeginCanvas(16, 16);
  uint32_t afterFractal = generatorState.randomState;
  // Rebuild it from single noise passes: base pass of range 1, then octaves into layer 1 and 2.
  BeginCanvas(16, 16);
  Op(0, {0, 8, 3, 1, 0});
  Op(0, {1, 4, 0, 64, 0});
  Op(0, {2, 2, 0, 32, 0});
  EXPECT_EQ(generatorState.randomState, afterFractal);
  Op(10, {1, 2, 3, 1, 1});
  const auto expected = generatorState.canvas.layers[3];
  Op(2, {0, 8, 3, 128, 128, 3, 0});
  EXPECT_EQ(generatorState.canvas.layers[0], expected);
}

TEST(GeneratorSources, StepsAndCellSizesAreUsedAsTheyCome) {
  // A step beyond the canvas: one grid point, its corners at (6 AND 3) = 2 still black, and each
  // pixel keeps the last of its wrapped writes (i and j = 4, 5, 2, 3 for 0 to 3).
  BeginCanvas(4, 4);
  Op(kOpNoise, {0, 6, 21, 256, 0});
  uint32_t state = 21;
  const Rgb value = Grey(Lcg(state) & 255), black = Grey(0);
  EXPECT_EQ(generatorState.randomState, state);
  const int last[4] = {4, 5, 2, 3};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(At(0, x, y), CosineInterpolate(value, black, black, black, float(last[x]) * (1.0f / 6),
                                               float(last[y]) * (1.0f / 6)))
          << x << "," << y;

  // Negative cells act through truncating division and remainder, like their size; a cell of 0
  // would divide by zero and acts as 1.
  BeginCanvas(8, 8);
  const struct {
    float cw, ch, likeCw, likeCh;
  } cells[] = {{-2, -2, 2, 2}, {-3, 5, 3, 5}, {2, -1000, 2, 1000}, {0, 0, 1, 1}};
  for (const auto& c : cells) {
    Op(kOpCheckerboard, {1, c.cw, c.ch, 10, 20, 30, 200, 100, 50});
    Op(kOpCheckerboard, {2, c.likeCw, c.likeCh, 10, 20, 30, 200, 100, 50});
    EXPECT_EQ(generatorState.canvas.layers[1], generatorState.canvas.layers[2]) << c.cw << " x " << c.ch;
  }
  Op(kOpCheckerboard, {1, -3, 1, 10, 20, 30, 200, 100, 50});  // 8 div 3 is even and leaves 2: flip
  EXPECT_EQ(At(1, 0, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(At(1, 0, 1), (Rgb{10, 20, 30}));
}

TEST(GeneratorSources, PatternsFromTheirFormulas) {
  BeginCanvas(8, 8);
  const Rgb first{10, 20, 30}, second{200, 100, 50};
  Op(5, {0, 2, 2, 10, 20, 30, 200, 100, 50});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(0, x, y), ((x / 2 + y / 2) % 2 == 0 ? second : first));
  Op(5, {1, 8, 100, 10, 20, 30, 200, 100, 50});  // one cell across: one swap per row
  for (int y = 0; y < 8; ++y) EXPECT_EQ(At(1, 5, y), y % 2 == 0 ? second : first);

  Op(3, {2, 0});
  for (uint8_t byte : generatorState.canvas.layers[2]) ASSERT_EQ(byte, 255);
  Op(3, {2, 100});  // corner (0, 0): dx = dy = -1, FastSqrt(2) = 1.5
  EXPECT_EQ(At(2, 0, 0), Grey(105));
  EXPECT_EQ(At(2, 4, 4), Grey(255));

  Op(1, {3, 0.5f, 0.25f, 256});
  const double a = 127 + 63.5 * std::sin(3 * 0.25);
  EXPECT_EQ(At(3, 5, 3), Grey(uint8_t(63.5 * std::sin(5 * 0.5) + a)));

  Op(7, {4, -2, -2, 2, 2});  // pixel (4, 4) is c = 0; pixel (0, 4) is c = -2: bounded
  EXPECT_EQ(At(4, 4, 4), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(4, 0, 4), (Rgb{255, 0, 0}));
  Op(7, {4, 2, 0, 3, 1});  // c = 2: 4 then 36 > 16 after one round
  EXPECT_EQ(At(4, 0, 0), (Rgb{1, 254, 254}));
}

TEST(GeneratorSources, BlobCentreHasFullStrength) {
  BeginCanvas(16, 16);
  Op(6, {0, 5, 1, 0});
  uint32_t state = 5;
  const int x = ((Lcg(state) * 16) >> 8) & 15, y = ((Lcg(state) * 16) >> 8) & 15;
  const double strength = 150 * (0.1 + 0.00392156862745 * (Lcg(state) & 255));
  EXPECT_EQ(At(0, x, y), Grey(uint8_t(strength)));
  Op(6, {1, 5, 1000, 1});  // more than 16 blobs are limited, never overrun
  EXPECT_NE(Checksum(1), 0u);
}

TEST(GeneratorSources, CellularRuleExtremes) {
  BeginCanvas(32, 8);
  Op(8, {0, 9, 0});
  uint32_t state = 9;
  for (int x = 0; x < 32; ++x) EXPECT_EQ(At(0, x, 0), Grey((Lcg(state) >> 10) == 0 ? 255 : 0));
  for (int y = 1; y < 8; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(At(0, x, y), Grey(0));
  Op(8, {1, 9, 255});
  for (int y = 1; y < 8; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(At(1, x, y), Grey(255));
  Op(8, {2, 9, 2});  // rule 2: white exactly where only the left neighbour above is white
  EXPECT_EQ(At(2, 0, 1), Grey(At(2, 31, 0).r && !At(2, 0, 0).r && !At(2, 1, 0).r ? 255 : 0));
}

TEST(GeneratorCombine, ChannelFormulas) {
  const struct {
    int op;
    float ka, kb;
    Rgb expected;
  } cases[] = {
      {10, 0.5f, 1.0f, {150, 255, 0}},  // 100/2 + 100, 200/2 + 250 -> 255, 0 + 0
      {11, 1.0f, 1.0f, {39, 196, 0}},   // 100 * 100 / 255, 200 * 250 / 255
      {13, 1.0f, 1.0f, {100, 200, 0}},  // B where B <= A
      {14, 1.0f, 1.0f, {100, 250, 0}},
      {15, 1.0f, 1.0f, {100 ^ 100, 200 ^ 250, 0}},
      {16, 1.0f, 0.5f, {100 | 50, 200 | 125, 0}},
      {17, 1.0f, 1.0f, {100 & 100, 200 & 250, 0}},
  };
  BeginCanvas(4, 4);
  Fill(0, {100, 200, 0});
  Fill(1, {100, 250, 0});
  for (const auto& c : cases) {
    Op(c.op, {0, 1, 2, c.ka, c.kb});
    EXPECT_EQ(At(2, 3, 1), c.expected) << c.op;
  }
}

TEST(GeneratorCombine, BytesTimesParametersInSinglePrecision) {
  // 10 x 0.7f is 6.99999988 in double but 7 in single precision.
  const struct {
    int op;
    uint8_t a, b;
    float ka, kb;
    uint8_t expected;
  } cases[] = {
      {kOpBlend, 10, 0, 0.7f, 1, 7},      {kOpMultiply, 10, 1, 0.7f, 255, 7}, {kOpDarker, 10, 7, 0.7f, 1, 7},
      {kOpLighter, 7, 10, 1, 0.7f, 10},   {kOpXor, 10, 0, 0.7f, 1, 7},        {kOpOr, 10, 0, 0.7f, 1, 7},
      {kOpAnd, 10, 255, 0.7f, 1, 7},
  };
  BeginCanvas(4, 4);
  for (const auto& c : cases) {
    Fill(0, Grey(c.a));
    Fill(1, Grey(c.b));
    Op(c.op, {0, 1, 2, c.ka, c.kb});
    EXPECT_EQ(At(2, 1, 3), Grey(c.expected)) << c.op;
  }
  Op(kOpScaleChannels, {0, 2, 0.7f, 0.7f, 0.7f});
  EXPECT_EQ(At(2, 0, 0), Grey(7));
}

TEST(GeneratorCombine, RandomMixReseedsAndCopiesBothSources) {
  BeginCanvas(16, 16);
  Fill(0, Grey(10));
  Fill(1, Grey(20));
  generatorState.randomState = 99;
  Op(12, {0, 1, 2, 0.5f, 0.5f});
  int counts[256] = {};
  for (uint8_t byte : generatorState.canvas.layers[2]) ++counts[byte];
  EXPECT_GT(counts[10], 0);
  EXPECT_GT(counts[20], 0);
  EXPECT_EQ(counts[10] + counts[20] + counts[127], 16 * 16 * 3);
  const auto first = generatorState.canvas.layers[2];
  Op(12, {0, 1, 3, 0.5f, 0.5f});
  EXPECT_EQ(generatorState.canvas.layers[3], first);  // reseeded: the same picture again
}

TEST(GeneratorCombine, RandomMixMatchesItsStepsForLongRuns) {
  // The steps one by one, as listed; the operation takes shortcuts through long runs.
  auto stepByStep = [](int a, int b, float fa, float fb) {
    auto copy = [](int from, uint32_t x, uint32_t y) {
      x &= generatorState.canvas.maskX, y &= generatorState.canvas.maskY;
      Set(5, x, y, At(from, x, y));
    };
    Fill(5, Grey(127));
    generatorState.randomState = 0x2B49C6A;
    const double area = double(generatorState.canvas.width) * generatorState.canvas.height;
    const int64_t na = std::llrint(std::fmax(area * (1.5 * fa), 0));
    const int64_t nb = std::llrint(std::fmax(area * (1.5 * fb), 0));
    for (int64_t stepsA = 0, stepsB = 0; stepsA < na || stepsB < nb;) {
      if (stepsA++ < na) {
        const uint32_t r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom(), r4 = NextRandom();
        copy(a, r1 >> 1, r2), copy(a, r3, r4 >> 2);
      }
      if (stepsB++ < nb) {
        const uint32_t r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom(), r4 = NextRandom();
        copy(b, r2, r1 >> 1), copy(b, r4 >> 2, r3);
      }
    }
  };
  // On 4 x 4 the pixel choices repeat every 2^14 rounds of both steps and every 2^15 single steps.
  const struct {
    int w, h;
    float fa, fb;
    int a;
  } cases[] = {{4, 4, 0.5f, 0.25f, 0}, {4, 4, 3000, 2, 0}, {4, 4, 1500, 2500, 0}, {4, 4, 2000, 6000, 0},
               {2, 2, 20000, 0, 5},    {8, 2, 0, 6000, 0},   {16, 8, 300, 90, 5}};
  for (const auto& c : cases) {
    BeginCanvas(c.w, c.h);
    Op(kOpNoise, {0, 1, 3, 256, 1});
    Op(kOpNoise, {1, 1, 4, 256, 1});
    const auto a = generatorState.canvas.layers[0], b = generatorState.canvas.layers[1];
    Op(kOpRandomMix, {float(c.a), 1, 2, c.fa, c.fb});
    const auto mixed = generatorState.canvas.layers[2];
    const uint32_t state = generatorState.randomState;
    generatorState.canvas.layers[0] = a, generatorState.canvas.layers[1] = b;
    stepByStep(c.a, 1, c.fa, c.fb);
    EXPECT_EQ(mixed, generatorState.canvas.layers[5]) << c.w << "x" << c.h << " " << c.fa << " " << c.fb;
    EXPECT_EQ(state, generatorState.randomState) << c.w << "x" << c.h << " " << c.fa << " " << c.fb;
  }
  // 3 x 2^28 steps leave what 3 x 2^15 steps leave, and no step is taken for counts below 1.
  BeginCanvas(4, 4);
  Op(kOpNoise, {0, 1, 3, 256, 1});
  Op(kOpRandomMix, {0, 1, 2, 33554432.0f, 0});
  Op(kOpRandomMix, {0, 1, 3, 4096, 0});
  EXPECT_EQ(generatorState.canvas.layers[2], generatorState.canvas.layers[3]);
  for (float f : {-5.0f, NAN, 0.01f}) {
    Op(kOpRandomMix, {0, 1, 2, f, f});
    EXPECT_EQ(generatorState.randomState, 0x2B49C6Au) << f;
    for (uint8_t byte : generatorState.canvas.layers[2]) ASSERT_EQ(byte, 127) << f;
  }
}

TEST(GeneratorColour, ChannelFormulas) {
  const struct {
    int op;
    std::initializer_list<float> params;
    Rgb expected;
  } cases[] = {
      {20, {0, 1, 2, 0.5f, 3}, {200, 100, 30}},
      {22, {0, 1, -150, 100, 5}, {0, 255, 15}},
      {24,
       {0, 1, 0.003f, 0, 0.01f},
       {uint8_t(127.5 * (1 + std::sin(100 * 3.1415926536 * 0.003f))), 127,
        uint8_t(127.5 * (1 + std::sin(10 * 3.1415926536 * 0.01)))}},
      {30, {0, 1}, {155, 55, 245}},
      {32, {0, 1, 3}, {uint8_t((100 >> 5 | 100 << 3) & 255), uint8_t((200 >> 5 | 200 << 3) & 255), 80}},
      {21, {0, 1, 1, 0, 1}, {100, 100, 100}},  // saturation scaled to 0: grey of the value
      {23, {0, 1, 0, 0, 55}, {255, 127, 63}},  // value 200 + 55, hue and saturation kept
  };
  BeginCanvas(4, 4);
  for (const auto& c : cases) {
    Fill(0, {100, 200, 10});
    if (c.op == 21) Fill(0, {100, 50, 20});
    if (c.op == 23) Fill(0, {200, 100, 50});
    float params[kOpParams] = {};
    int i = 0;
    for (float v : c.params) params[i++] = v;
    ExecuteTextureOp(c.op, params);
    EXPECT_EQ(At(1, 2, 3), c.expected) << c.op;
  }
}

TEST(GeneratorColour, LevelTablesFromHistograms) {
  BeginCanvas(4, 4);
  Fill(0, Grey(10));
  Op(25, {0, 1});
  EXPECT_EQ(At(1, 0, 0), Grey(255));
  // Half 10, half 150: equalize gives 127.5 -> 128 (even) and 255; stretch starts at 10 and
  // spreads 140 over the two halves: 80 and 150.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) Set(0, x, y, Grey(150));
  Op(25, {0, 1});
  EXPECT_EQ(At(1, 0, 3), Grey(128));
  EXPECT_EQ(At(1, 0, 0), Grey(255));
  Op(26, {0, 2});
  EXPECT_EQ(At(2, 0, 3), Grey(80));
  EXPECT_EQ(At(2, 0, 0), Grey(150));
}

TEST(GeneratorFilters, ImpulseResponses) {
  // A single 160 at (2, 2) on black; each filter's value at the centre and at a neighbour.
  const struct {
    int op;
    Rgb centre, right, below;
  } cases[] = {
      {33, Grey(40), Grey(20), Grey(20)},  // 160 * 4 / 16, 160 * 2 / 16
      {34, Grey(255), Grey(0), Grey(0)},   // 400 clamps; 0 - 40 clamps
      {35, Grey(0), Grey(0), Grey(255)},   // upper row of (2, 3): 2 * 160 -> 640 -> 255
      {36, Grey(0), Grey(255), Grey(0)},
      {39, Grey(0), Grey(0), Grey(0)},
      {50, Grey(0), Grey(0), Grey(0)},
      {51, Grey(160), Grey(160), Grey(160)},
      {31, Grey(181), Grey(131), Grey(131)},  // sqrt(128^2 + 128^2); sqrt(32^2 + 128^2)
      {48, Grey(128), Grey(uint8_t(127.5)), Grey(196)},
  };
  BeginCanvas(8, 8);
  for (const auto& c : cases) {
    Fill(0, Grey(0));
    Set(0, 2, 2, Grey(160));
    Op(c.op, {0, 1});
    EXPECT_EQ(At(1, 2, 2), c.centre) << c.op;
    EXPECT_EQ(At(1, 3, 2), c.right) << c.op;
    EXPECT_EQ(At(1, 2, 3), c.below) << c.op;
  }
}

TEST(GeneratorFilters, HorizontalBlurTriangleAndInPlace) {
  BeginCanvas(8, 4);
  Fill(0, Grey(0));
  Set(0, 0, 1, Grey(90));
  Op(37, {0, 0, 2});  // weights 3 2 1 over 9, source and destination the same layer
  EXPECT_EQ(At(0, 0, 1), Grey(30));
  EXPECT_EQ(At(0, 1, 1), Grey(20));
  EXPECT_EQ(At(0, 7, 1), Grey(20));  // wrapped
  EXPECT_EQ(At(0, 6, 1), Grey(10));
  EXPECT_EQ(At(0, 3, 1), Grey(0));
  Op(37, {0, 1, -1});  // radius -1 would divide by zero and acts as 0: a copy
  EXPECT_EQ(generatorState.canvas.layers[1], generatorState.canvas.layers[0]);
}

TEST(GeneratorFilters, HorizontalBlurFollowsItsFormulaAtAnyRadius) {
  BeginCanvas(8, 2);
  Op(kOpNoise, {0, 1, 5, 256, 1});
  const CanvasLayer source = generatorState.canvas.layers[0];
  auto formula = [&](int x, int y, int c, int64_t r) {
    int64_t sum = 0;
    for (int64_t i = -r; i <= r; ++i) sum += source[(y * 8 + ((x + i) & 7)) * 3 + c] * (r + 1 - std::abs(i));
    return uint8_t(sum / ((r + 1) * (r + 1)));
  };
  for (int r : {0, 1, 2, 7, 8, 9, 16, 29, 1000}) {
    Op(kOpHorizontalBlur, {0, 1, float(r)});
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) {
        const Rgb out = At(1, x, y);
        ASSERT_EQ(out, (Rgb{formula(x, y, 0, r), formula(x, y, 1, r), formula(x, y, 2, r)})) << r;
      }
  }
  // Below -1 the sum has no terms: black. (-1 would divide by zero; it acts as 0.)
  for (float r : {-2.0f, -1e9f}) {
    Fill(1, Grey(9));
    Op(kOpHorizontalBlur, {0, 1, r});
    for (uint8_t byte : generatorState.canvas.layers[1]) ASSERT_EQ(byte, 0) << r;
  }
  // Radii too wide to sum term by term: 0 and 255 alternating on a width of 2 weigh half and half,
  // in the 64-bit sums and in the wider ones.
  BeginCanvas(2, 1);
  Set(0, 0, 0, Grey(0));
  Set(0, 1, 0, Grey(255));
  for (float r : {65536.0f, 67108864.0f, 3e9f}) {
    Op(kOpHorizontalBlur, {0, 1, r});
    EXPECT_EQ(At(1, 0, 0), Grey(127)) << r;
    EXPECT_EQ(At(1, 1, 0), Grey(127)) << r;
  }
  Fill(0, Grey(201));
  Op(kOpHorizontalBlur, {0, 1, 3e9f});
  EXPECT_EQ(At(1, 1, 0), Grey(201));
}

TEST(GeneratorFilters, EdgeFoldBlendsMirroredCorners) {
  BeginCanvas(8, 8);
  Fill(0, Grey(0));
  Set(0, 0, 0, Grey(200));
  Fill(1, Grey(7));
  Op(38, {0, 1, 4});  // a = 0, den = 16, k = 0.75/16; (0,0): e = 32, t = 1.5 -> weights 0.25
  EXPECT_EQ(At(1, 0, 0), Grey(50));
  EXPECT_EQ(At(1, 7, 7), Grey(50));  // e = 18, t = 0.84375: a quarter of the opposite corner
  EXPECT_EQ(At(1, 4, 4), Grey(7));   // e = 0: the destination keeps its value
  Set(0, 1, 1, Grey(120));
  Op(38, {0, 1, 4});  // (1, 1): e = 18, t = 0.84375 again; (2, 2): e = 8, t = 0.375 -> own 0.625
  EXPECT_EQ(At(1, 1, 1), Grey(30));
  Set(0, 2, 2, Grey(160));
  Set(0, 5, 2, Grey(30));
  Op(38, {0, 1, 4});
  EXPECT_EQ(At(1, 2, 2), Grey(uint8_t(0.625 * 160 + 0.333333 * 0.375 * 30)));
}

TEST(GeneratorWarps, ShiftHalfTileAndJitter) {
  BeginCanvas(8, 8);
  Fill(0, Grey(0));
  Set(0, 1, 2, Grey(77));
  Op(45, {0, 1, 1, 2});
  EXPECT_EQ(At(1, 0, 0), Grey(77));
  Op(45, {0, 1, -7, -6});  // the same shift, wrapped
  EXPECT_EQ(At(1, 0, 0), Grey(77));
  Op(43, {0, 2});
  EXPECT_EQ(At(2, 0, 1), Grey(77 / 4));
  EXPECT_EQ(At(2, 4, 5), Grey(77 / 4));  // 2x wraps: the tile repeats
  Op(44, {0, 3, 11, 0});                 // 0 bits: offsets -1 or 0 only
  uint32_t state = 11;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int dx = (int(Lcg(state)) - 32767) >> 16, dy = (int(Lcg(state)) - 32767) >> 16;
      ASSERT_EQ(At(3, x, y), At(0, (x + dx) & 7, (y + dy) & 7));
    }
}

TEST(GeneratorWarps, KaleidoscopeMirrorsTheChosenQuarterEverywhere) {
  for (int quadrant = 1; quadrant <= 4; ++quadrant) {
    BeginCanvas(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) Set(0, x, y, {uint8_t(x * 10 + y), 0, 0});
    Fill(1, Grey(33));  // stale destination must not show through
    Op(46, {0, 1, float(quadrant)});
    const int ox = 4 * ((quadrant - 1) % 2), oy = 4 * ((quadrant - 1) / 2);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int qx = x < 4 ? x : 7 - x, qy = y < 4 ? y : 7 - y;  // folded into the top-left
        const int sx = ox == 0 ? qx : 7 - qx, sy = oy == 0 ? qy : 7 - qy;
        ASSERT_EQ(At(1, x, y), At(0, sx, sy)) << quadrant << ": " << x << "," << y;
      }
  }
}

TEST(GeneratorWarps, ResamplersKeepAFlatLayerFlat) {
  for (int op : {40, 41, 42, 47, 49}) {
    BeginCanvas(16, 16);
    Fill(0, {90, 60, 30});
    Fill(2, Grey(200));
    Op(op, {0, op == 42 ? 2.0f : 1.0f, op == 42 ? 1.0f : 0.3f, 2.5f, 0.7f, 3.0f});
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(At(1, x, y), (Rgb{90, 60, 30})) << op;
  }
}

TEST(GeneratorWarps, CoordinatesAreSinglePrecision) {
  // Tunnel: below-left of the centre on the diagonal u = scale atan(-1) = -7.99999999997 in
  // double and -8 in float: the texel of column -8 (56) itself, not a blend towards column -6.
  BeginCanvas(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Set(0, x, y, Grey(uint8_t(x * 4)));
  Op(kOpTunnel, {0, 1, 40});
  for (int t = 1; t < 32; ++t) EXPECT_EQ(At(1, 32 - t, 32 + t), Grey(56 * 4)) << t;

  // Displace: 7 + 15 x 8.09999943 is 128.499985 in double and 128.5 in float: half of column 129.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Set(0, x, y, Grey(x % 2 ? 200 : 0));
  Fill(2, Grey(15));
  Op(kOpDisplace, {0, 2, 1, 8.09999943f, 0});
  EXPECT_EQ(At(1, 7, 0), Grey(100));
}

TEST(GeneratorProgram, BadInputRunsNothingOrIsLimited) {
  BeginCanvas(8, 8);
  Fill(4, Grey(9));
  Op(4, {6, 1, 2, 3});  // layer 6 does not exist
  Op(4, {-1, 1, 2, 3});
  Op(10, {0, 1, 99, 1, 1});
  Op(52, {4, 1, 2, 3});
  Op(9, {4, 1, 2, 3});
  for (uint8_t byte : generatorState.canvas.layers[4]) ASSERT_EQ(byte, 9);
  // Extreme parameters found by fuzzing: the lowest range, zero and huge steps, radii and counts.
  Op(0, {0, 0, 1, -2147483648.0f, 0});
  Op(0, {0, 1e9f, 1, 256, 1});
  Op(2, {0, -5, 1, 2147483647.0f, 2147483647.0f, 1e9f, 1});
  Op(37, {0, 1, 1e9f});
  Op(12, {0, 1, 2, 1e30f, -1e30f});
  Op(12, {0, 1, 2, INFINITY, 3e38f});
  Op(0, {0, 2147483647.0f, 1, 256, 1});
  Op(37, {0, 1, -2147483648.0f});
  Op(23, {0, 1, 999999, 0, 0});
  Op(44, {0, 1, 1, 99});
  Op(32, {0, 1, -2147483648.0f});
  Op(40, {0, 1, 1e30f, 1e30f, NAN, INFINITY});
  Op(21, {0, 1, INFINITY, NAN, -1e30f});

  std::vector<uint8_t> shortFile(kTextureProgramSize - 1, 0xFF);
  const TextureProgram empty = ParseTextureProgram(shortFile.data(), shortFile.size());
  for (const auto& section : empty.sections) EXPECT_EQ(section.count, 0);

  TextureProgram program;
  program.sections[4].count = 5000;  // limited to 100 opcodes of 0 (noise) on layer 0
  const auto bytes = SerializeTextureProgram(program);
  ASSERT_EQ(bytes.size(), kTextureProgramSize);
  EXPECT_EQ(ParseTextureProgram(bytes.data(), bytes.size()).sections[4].count, 100);
}

TEST(GeneratorProgram, WholeProgramChecksum) {
  // Every operation once; any change in any formula, draw order or rounding changes the sum.
  TextureProgram program;
  auto add = [&](int section, int opcode, std::initializer_list<float> values) {
    auto& s = program.sections[section];
    s.opcodes[s.count] = opcode;
    int i = 0;
    for (float v : values) s.params[s.count][i++] = v;
    ++s.count;
  };
  add(0, 0, {0, 8, 1234, 256, 1});
  add(0, 2, {1, 16, 77, 200, 160, 4, 0});
  add(0, 1, {2, 0.1f, 0.2f, 255});
  add(0, 3, {3, 180});
  add(1, 5, {4, 4, 8, 255, 0, 0, 0, 0, 255});
  add(1, 6, {2, 31, 6, 1});
  add(1, 7, {3, -2.0f, -1.25f, 0.5f, 1.25f});
  add(1, 8, {1, 5, 90});
  add(2, 10, {0, 1, 0, 0.6f, 0.4f});
  add(2, 11, {0, 2, 1, 1, 1.2f});
  add(2, 12, {1, 3, 2, 0.3f, 0.3f});
  add(2, 13, {0, 2, 3, 1, 0.8f});
  add(2, 14, {0, 1, 3, 0.9f, 1});
  add(2, 15, {0, 1, 3, 1, 1});
  add(2, 16, {3, 2, 3, 0.5f, 0.5f});
  add(2, 17, {3, 0, 3, 1, 1});
  add(3, 20, {0, 0, 1.1f, 0.9f, 1.2f});
  add(3, 21, {0, 1, 1.5f, 0.8f, 1.1f});
  add(3, 22, {1, 1, 10, -10, 5});
  add(3, 23, {1, 2, 40, 0.1f, -20});
  add(3, 24, {2, 2, 0.01f, 0.02f, 0.005f});
  add(3, 25, {2, 3});
  add(3, 26, {3, 3});
  add(3, 30, {3, 3});
  add(3, 32, {3, 3, 3});
  add(3, 31, {0, 3});
  add(3, 33, {3, 3});
  add(3, 34, {3, 3});
  add(3, 35, {2, 2});
  add(3, 36, {1, 1});
  add(3, 37, {1, 1, 3});
  add(3, 38, {1, 1, 10});
  add(3, 39, {0, 0});
  add(3, 40, {0, 0, 0.05f, 3, 0.07f, 4});
  add(3, 41, {0, 0, 2, 1});
  add(3, 42, {0, 1, 0, 0.05f, 0.03f});
  add(3, 43, {0, 1});
  add(3, 44, {1, 1, 8, 2});
  add(3, 45, {1, 1, 5, -3});
  add(3, 46, {1, 1, 1});
  add(3, 47, {2, 2, 40});
  add(3, 48, {3, 3});
  add(3, 49, {0, 0});
  add(4, 50, {0, 0});
  add(4, 51, {1, 1});
  add(4, 10, {0, 1, 4, 0.5f, 0.5f});
  add(4, 10, {4, 2, 4, 0.8f, 0.3f});
  add(4, 13, {4, 3, 4, 1, 0.9f});
  generatorState.randomState = 1;
  BeginCanvas(64, 64);
  generatorState.canvas.program = program;
  RunTextureProgram();
  EXPECT_EQ(Checksum(4), 10997608991557451857ull);
  EndCanvas();
}
