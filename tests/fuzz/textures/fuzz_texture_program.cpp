// Arbitrary bytes as a texture program on a small canvas. The first byte picks the canvas edge
// (sizes that are not powers of two included); the rest is laid over a zero program, so short
// inputs still reach the operations. Every layer, count and parameter is hostile.
#include <algorithm>
#include <vector>

#include "textures/texture_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int edge = 1 + data[0] % 40;
  std::vector<uint8_t> bytes(kTextureProgramSize, 0);
  std::copy(data + 1, data + std::min(size, kTextureProgramSize + 1), bytes.begin());
  // The short file itself is a program without operations.
  if (ParseTextureProgram(data + 1, size - 1).sections[0].count != 0 && size - 1 < kTextureProgramSize)
    __builtin_trap();
  generatorState.randomState = 12345;
  BeginCanvas(edge, edge);
  generatorState.canvas.program = ParseTextureProgram(bytes.data(), bytes.size());
  RunTextureProgram();
  EndCanvas();
  return 0;
}
