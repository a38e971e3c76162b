// The texture-generator program file, as the generator runs it and the assembler writes it: five
// sections of 4,404 bytes (an operation count, 100 opcodes, 100 sets of ten single-precision
// parameters), little-endian, no header. One list of opcodes, so both sides give a code one name.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kProgramSections = 5;
constexpr int kMaxProgramOps = 100;
constexpr int kOpParams = 10;
constexpr size_t kProgramSectionSize = 4 + 4 * kMaxProgramOps + 4 * kOpParams * kMaxProgramOps;
constexpr size_t kTextureProgramSize = kProgramSections * kProgramSectionSize;
static_assert(kProgramSectionSize == 4'404 && kTextureProgramSize == 22'020);

// Codes 9, 18, 19 and 27 to 29 are unused; they and codes outside 0 to kLastTextureOp do nothing.
enum TextureOpcode : int32_t {
  // Sources: fill one layer from nothing.
  kOpNoise = 0,
  kOpSinePlasma = 1,
  kOpFractalNoise = 2,
  kOpRadialGradient = 3,
  kOpFill = 4,
  kOpCheckerboard = 5,
  kOpBlobs = 6,
  kOpMandelbrot = 7,
  kOpCellularRule = 8,
  // Two layers into a third.
  kOpBlend = 10,
  kOpMultiply = 11,
  kOpRandomMix = 12,
  kOpDarker = 13,
  kOpLighter = 14,
  kOpXor = 15,
  kOpOr = 16,
  kOpAnd = 17,
  // Per-pixel colour operations.
  kOpScaleChannels = 20,
  kOpHsvScale = 21,
  kOpOffsetChannels = 22,
  kOpHsvShift = 23,
  kOpSineMap = 24,
  kOpEqualize = 25,
  kOpStretchLevels = 26,
  kOpNegate = 30,
  kOpRotateBits = 32,
  // Neighbourhood filters.
  kOpEdgeMagnitude = 31,
  kOpBlur = 33,
  kOpSharpen = 34,
  kOpEdgeVertical = 35,
  kOpEdgeHorizontal = 36,
  kOpHorizontalBlur = 37,
  kOpEdgeFold = 38,
  kOpMedian = 39,
  kOpGradientDirection = 48,
  kOpErode = 50,
  kOpDilate = 51,
  // Warps and resampling.
  kOpSineWarp = 40,
  kOpTwirl = 41,
  kOpDisplace = 42,
  kOpHalfTile = 43,
  kOpJitter = 44,
  kOpShift = 45,
  kOpKaleidoscope = 46,
  kOpTunnel = 47,
  kOpLogPolar = 49,
};

constexpr int32_t kLastTextureOp = kOpDilate;

constexpr bool IsTextureOpcode(int32_t code) {
  return code >= 0 && code <= kLastTextureOp && code != 9 && code != 18 && code != 19 &&
         (code < 27 || code > 29);
}
