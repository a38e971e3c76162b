// Each generator operation's throughput on a 256 x 256 canvas whose layers hold noise, and the
// operations whose parameters once set their cost, at growing values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "textures/texture_generator.h"

namespace {

struct OpCase {
  int opcode;
  const char* name;
  float params[kOpParams];
};

const OpCase kCases[] = {
    {0, "Noise", {1, 8, 5, 256, 1}},
    {1, "SinePlasma", {1, 0.05f, 0.03f, 256}},
    {2, "FractalNoise", {1, 32, 5, 255, 128, 6, 1}},
    {3, "RadialGradient", {1, 200}},
    {4, "Fill", {1, 10, 20, 30}},
    {5, "Checkerboard", {1, 8, 8, 0, 0, 0, 255, 255, 255}},
    {6, "Blobs", {1, 7, 16, 1}},
    {7, "Mandelbrot", {1, -2, -1.5f, 1, 1.5f}},
    {8, "CellularRule", {1, 3, 90}},
    {10, "Blend", {0, 2, 1, 0.5f, 0.5f}},
    {11, "Multiply", {0, 2, 1, 1, 1}},
    {12, "RandomMix", {0, 2, 1, 0.5f, 0.5f}},
    {13, "Darker", {0, 2, 1, 1, 1}},
    {14, "Lighter", {0, 2, 1, 1, 1}},
    {15, "Xor", {0, 2, 1, 1, 1}},
    {16, "Or", {0, 2, 1, 1, 1}},
    {17, "And", {0, 2, 1, 1, 1}},
    {20, "ScaleChannels", {0, 1, 1.1f, 0.9f, 1.2f}},
    {21, "HsvScale", {0, 1, 1.2f, 0.8f, 1.1f}},
    {22, "OffsetChannels", {0, 1, 10, -10, 5}},
    {23, "HsvShift", {0, 1, 30, 0.1f, 10}},
    {24, "SineMap", {0, 1, 0.01f, 0.02f, 0.03f}},
    {25, "Equalize", {0, 1}},
    {26, "StretchLevels", {0, 1}},
    {30, "Negate", {0, 1}},
    {31, "EdgeMagnitude", {0, 1}},
    {32, "RotateBits", {0, 1, 3}},
    {33, "Blur", {0, 1}},
    {34, "Sharpen", {0, 1}},
    {35, "EdgeVertical", {0, 1}},
    {36, "EdgeHorizontal", {0, 1}},
    {37, "HorizontalBlur", {0, 1, 4}},
    {38, "EdgeFold", {0, 1, 20}},
    {39, "Median", {0, 1}},
    {40, "SineWarp", {0, 1, 0.05f, 4, 0.05f, 4}},
    {41, "Twirl", {0, 1, 2, 1}},
    {42, "Displace", {0, 2, 1, 0.05f, 0.05f}},
    {43, "HalfTile", {0, 1}},
    {44, "Jitter", {0, 1, 7, 3}},
    {45, "Shift", {0, 1, 17, -9}},
    {46, "Kaleidoscope", {0, 1, 1}},
    {47, "Tunnel", {0, 1, 500}},
    {48, "GradientDirection", {0, 1}},
    {49, "LogPolar", {0, 1}},
    {50, "Erode", {0, 1}},
    {51, "Dilate", {0, 1}},
};

void BM_GeneratorOp(benchmark::State& state) {
  const OpCase& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  generatorState.randomState = 1;
  BeginCanvas(256, 256);
  const float noise0[kOpParams] = {0, 16, 11, 256, 1}, noise2[kOpParams] = {2, 4, 12, 256, 1};
  ExecuteTextureOp(0, noise0);
  ExecuteTextureOp(0, noise2);
  for (auto _ : state) {
    ExecuteTextureOp(c.opcode, c.params);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  EndCanvas();
}
BENCHMARK(BM_GeneratorOp)->DenseRange(0, sizeof kCases / sizeof kCases[0] - 1)->Unit(benchmark::kMicrosecond);

// Operations whose cost once grew with a parameter, at growing values of it on one canvas edge:
// each should take about the same time from the second value on.
void BM_WideParameter(benchmark::State& state, int opcode, float value) {
  const int edge = static_cast<int>(state.range(0));
  generatorState.randomState = 1;
  BeginCanvas(edge, edge);
  const float noise0[kOpParams] = {0, 16, 11, 256, 1}, noise2[kOpParams] = {2, 4, 12, 256, 1};
  ExecuteTextureOp(kOpNoise, noise0);
  ExecuteTextureOp(kOpNoise, noise2);
  float params[kOpParams] = {0, 2, 1, value, value};
  if (opcode == kOpHorizontalBlur) params[1] = 1, params[2] = value;
  if (opcode == kOpNoise) params[0] = 1, params[1] = value, params[2] = 5, params[3] = 256;
  if (opcode == kOpFractalNoise) {
    const float fractal[kOpParams] = {1, value, 5, 255, 256, 40, 1};
    std::copy(fractal, fractal + kOpParams, params);
  }
  for (auto _ : state) {
    ExecuteTextureOp(opcode, params);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * edge * edge);
  EndCanvas();
}
BENCHMARK_CAPTURE(BM_WideParameter, HorizontalBlur_r4, kOpHorizontalBlur, 4)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, HorizontalBlur_r512, kOpHorizontalBlur, 512)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, HorizontalBlur_r2048, kOpHorizontalBlur, 2048)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, HorizontalBlur_r2e9, kOpHorizontalBlur, 2e9f)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, RandomMix_f0_5, kOpRandomMix, 0.5f)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, RandomMix_f64, kOpRandomMix, 64)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, RandomMix_f1e30, kOpRandomMix, 1e30f)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, FractalNoise_step64, kOpFractalNoise, 64)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, FractalNoise_step1e9, kOpFractalNoise, 1e9f)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, Noise_step16, kOpNoise, 16)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WideParameter, Noise_step2e9, kOpNoise, 2e9f)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);

// The blur as its formula reads, one product per term: what HorizontalBlur cost before it summed
// running boxes, measured beside it above.
void BM_HorizontalBlurTermByTerm(benchmark::State& state) {
  const int edge = static_cast<int>(state.range(0));
  const int64_t r = state.range(1);
  generatorState.randomState = 1;
  BeginCanvas(edge, edge);
  const float noise[kOpParams] = {0, 16, 11, 256, 1};
  ExecuteTextureOp(kOpNoise, noise);
  const CanvasLayer& s = generatorState.canvas.layers[0];
  CanvasLayer& d = generatorState.canvas.layers[1];
  for (auto _ : state) {
    for (int y = 0; y < edge; ++y)
      for (int x = 0; x < edge; ++x)
        for (int c = 0; c < 3; ++c) {
          int64_t sum = 0;
          for (int64_t i = -r; i <= r; ++i)
            sum += s[(static_cast<size_t>(y) * edge + ((x + i) & (edge - 1))) * 3 + c] *
                   (r + 1 - std::abs(i));
          d[(static_cast<size_t>(y) * edge + x) * 3 + c] = static_cast<uint8_t>(sum / ((r + 1) * (r + 1)));
        }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * edge * edge);
  EndCanvas();
}
BENCHMARK(BM_HorizontalBlurTermByTerm)
    ->Args({512, 4})
    ->Args({512, 512})
    ->Args({2048, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
