#include <algorithm>
#include <cstring>

#include "data/byte_reader.h"
#include "textures/generator_internal.h"

using namespace generator;

namespace {

Rgb ColourParams(const float* p) {
  return {LowByte(TruncToInt(p[0])), LowByte(TruncToInt(p[1])), LowByte(TruncToInt(p[2]))};
}

// The layers an operation names, by opcode: the operation runs only when all of them exist.
bool LayersValid(int32_t opcode, const float* p) {
  int named = 2;  // most operations take a source and a destination
  if (opcode <= kOpCellularRule)
    named = 1;
  else if ((opcode >= kOpBlend && opcode <= kOpAnd) || opcode == kOpDisplace)
    named = 3;
  for (int i = 0; i < named; ++i)
    if (!ValidLayer(TruncToInt(p[i]))) return false;
  return true;
}

void ExecuteSourceOp(int32_t opcode, const float* p) {
  const int layer = TruncToInt(p[0]);
  switch (opcode) {
    case kOpNoise:
      Noise(layer, TruncToInt(p[1]), TruncToInt(p[2]), TruncToInt(p[3]), p[4] == 1.0f);
      break;
    case kOpSinePlasma:
      SinePlasma(layer, p[1], p[2], p[3]);
      break;
    case kOpFractalNoise:
      FractalNoise(layer, TruncToInt(p[1]), TruncToInt(p[2]), TruncToInt(p[3]), TruncToInt(p[4]),
                   TruncToInt(p[5]), p[6] == 1.0f);
      break;
    case kOpRadialGradient:
      RadialGradient(layer, p[1]);
      break;
    case kOpFill:
      FillLayer(layer, ColourParams(p + 1));
      break;
    case kOpCheckerboard:
      Checkerboard(layer, TruncToInt(p[1]), TruncToInt(p[2]), ColourParams(p + 3), ColourParams(p + 6));
      break;
    case kOpBlobs:
      Blobs(layer, TruncToInt(p[1]), TruncToInt(p[2]), p[3] == 1.0f);
      break;
    case kOpMandelbrot:
      Mandelbrot(layer, p[1], p[2], p[3], p[4]);
      break;
    case kOpCellularRule:
      CellularRule(layer, TruncToInt(p[1]), TruncToInt(p[2]));
      break;
    default:
      break;
  }
}

}  // namespace

void ExecuteTextureOp(int32_t opcode, const float* params) {
  if (!IsTextureOpcode(opcode) || generatorState.canvas.width == 0) return;
  if (!LayersValid(opcode, params)) return;
  const int a = TruncToInt(params[0]), b = TruncToInt(params[1]);
  if (opcode <= kOpCellularRule)
    ExecuteSourceOp(opcode, params);
  else if (opcode == kOpRandomMix)
    RandomMix(a, b, TruncToInt(params[2]), params[3], params[4]);
  else if (opcode >= kOpBlend && opcode <= kOpAnd)
    CombineLayers(opcode, a, b, TruncToInt(params[2]), params[3], params[4]);
  else if ((opcode >= kOpScaleChannels && opcode <= kOpStretchLevels) || opcode == kOpNegate ||
           opcode == kOpRotateBits)
    ColourOp(opcode, a, b, params);
  else if (opcode == kOpEdgeMagnitude || (opcode >= kOpBlur && opcode <= kOpMedian) ||
           opcode == kOpGradientDirection || opcode >= kOpErode)
    FilterOp(opcode, a, b, params);
  else if ((opcode >= kOpSineWarp && opcode <= kOpTunnel) || opcode == kOpLogPolar)
    WarpOp(opcode, params);
}

TextureProgram ParseTextureProgram(const uint8_t* bytes, size_t size) {
  TextureProgram program;
  if (size < kTextureProgramSize) return program;
  ByteReader reader(bytes, size);
  for (auto& section : program.sections) {
    section.count = std::clamp<int32_t>(reader.I32(), 0, kMaxProgramOps);
    for (auto& opcode : section.opcodes) opcode = reader.I32();
    for (auto& set : section.params)
      for (auto& value : set) value = reader.F32();
  }
  return program;
}

std::vector<uint8_t> SerializeTextureProgram(const TextureProgram& program) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kTextureProgramSize);
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const auto& section : program.sections) {
    put32(static_cast<uint32_t>(section.count));
    for (int32_t opcode : section.opcodes) put32(static_cast<uint32_t>(opcode));
    for (const auto& set : section.params)
      for (float value : set) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put32(bits);
      }
  }
  return bytes;
}

void RunTextureProgram() {
  // A copy, so an operation can never see the program change under it.
  const TextureProgram program = generatorState.canvas.program;
  for (const auto& section : program.sections) {
    const int32_t count = std::clamp<int32_t>(section.count, 0, kMaxProgramOps);
    for (int32_t j = 0; j < count; ++j) ExecuteTextureOp(section.opcodes[j], section.params[j].data());
  }
}
