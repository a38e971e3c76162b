// Decoding throughput of the wavelet format against libpng on the same picture, in one run.
#include <benchmark/benchmark.h>
#include <png.h>

#include "imgenc/image_encoder.h"
#include "textures/image_codec.h"
#include "textures/texture_generator.h"

namespace {

constexpr int kEdge = 512;

// A generated picture (plasma, noise and blobs) as RGB bytes.
const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> rgb = [] {
    generatorState.randomState = 1;
    BeginCanvas(kEdge, kEdge);
    const float plasma[kOpParams] = {0, 0.03f, 0.05f, 256};
    const float noise[kOpParams] = {1, 16, 99, 256, 1};
    const float blend[kOpParams] = {0, 1, 4, 0.7f, 0.4f};
    ExecuteTextureOp(1, plasma);
    ExecuteTextureOp(0, noise);
    ExecuteTextureOp(10, blend);
    std::vector<uint8_t> out = generatorState.canvas.layers[kResultLayer];
    EndCanvas();
    return out;
  }();
  return rgb;
}

void BM_DecodeWavelet(benchmark::State& state) {
  std::string error;
  const auto bytes =
      EncodeImage(Picture().data(), kEdge, kEdge, 3, {static_cast<int>(state.range(0)), -1}, error);
  std::vector<uint8_t> pixels;
  ImageHeader header;
  // Second argument: 1 for the SSE2 path, 0 for the scalar reference.
  const DecodePath path = state.range(1) ? DecodePath::Fastest : DecodePath::Scalar;
  // Kept from picture to picture as a loader does, and as the libpng run keeps its output buffer.
  ImageDecodeScratch scratch;
  for (auto _ : state) {
    DecodeImageBytes(bytes.data(), bytes.size(), pixels, header, error, path, scratch);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kEdge * kEdge);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeWavelet)->ArgNames({"quality", "sse2"})->ArgsProduct({{50, 90}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = kEdge;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, Picture().data(), 0, nullptr);
  std::vector<uint8_t> file(size);
  png_image_write_to_memory(&image, file.data(), &size, 0, Picture().data(), 0, nullptr);
  std::vector<uint8_t> pixels(size_t{kEdge} * kEdge * 3);
  for (auto _ : state) {
    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&read, file.data(), size);
    read.format = PNG_FORMAT_RGB;
    png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kEdge * kEdge);
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

}  // namespace
