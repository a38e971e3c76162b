// The procedural texture generator: six RGB layers of one power-of-two size, a fixed pseudo-random
// recurrence and about fifty pixel operations, run one at a time or as a 22,020-byte program.
// Pure pixel work, no OpenGL: texture creation turns the result layer into a texture.
// Owns the canvas and randomState; depends on nothing but the data layer's byte reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/texture_program_format.h"

constexpr int kCanvasLayers = 6;
constexpr int kResultLayer = 4;
constexpr int kScratchLayer = 5;
// Larger canvases are cut to this edge; no texture can be bigger than this anyway.
constexpr int kMaxCanvasSize = 2048;

struct TextureProgramSection {
  int32_t count = 0;  // always 0 to kMaxProgramOps once parsed
  std::array<int32_t, kMaxProgramOps> opcodes{};
  std::array<std::array<float, kOpParams>, kMaxProgramOps> params{};
};

struct TextureProgram {
  std::array<TextureProgramSection, kProgramSections> sections;
};

// Rows top to bottom, 3 bytes (red, green, blue) per pixel, no padding.
using CanvasLayer = std::vector<uint8_t>;

struct Canvas {
  std::array<CanvasLayer, kCanvasLayers> layers;
  int32_t width = 0;
  int32_t height = 0;
  int32_t maskX = 0;  // width - 1: coordinates wrap by AND, so sizes are powers of two
  int32_t maskY = 0;
  TextureProgram program;
};

// Everything the generator keeps. Assigning {} gives the state of program start.
struct GeneratorState {
  Canvas canvas;
  // Kept across operations, programs and canvases; only some operations reseed it.
  uint32_t randomState = 0;
};

extern GeneratorState generatorState;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// (Re)allocates the layers, blacks out layers 0 to 4 and empties the program. A size that is not a
// power of two is rounded down to one, and sizes are kept within 1 to kMaxCanvasSize, so every
// wrap-around mask stays inside the layers.
void BeginCanvas(int32_t width, int32_t height);
// The side BeginCanvas makes of an asked side: the largest power of two within 1 to kMaxCanvasSize.
int32_t CanvasSide(int32_t size);
void EndCanvas();

uint32_t NextRandom();
Rgb CosineInterpolate(Rgb c00, Rgb c10, Rgb c01, Rgb c11, float fx, float fy);
Rgb SampleLayer(int layer, float x, float y);
float FastSqrt(float value);
uint32_t IntegerSqrt(uint32_t value);

struct Hsv {
  float h = 0, s = 0, v = 0;
};
Hsv RgbToHsv(float r, float g, float b);
void HsvToRgb(Hsv hsv, float& r, float& g, float& b);

// Codes that are no opcode and operations naming a layer outside 0 to 5 do nothing.
void ExecuteTextureOp(int32_t opcode, const float* params);

// A buffer shorter than a whole program gives a program with no operations; counts outside 0 to
// 100 are limited to that range.
TextureProgram ParseTextureProgram(const uint8_t* bytes, size_t size);
std::vector<uint8_t> SerializeTextureProgram(const TextureProgram& program);
// Reads a program file through the resource streams into canvas.program. False when the file
// could not be read whole: the program then has no operations.
bool LoadTextureProgram(const std::string& name);
// Runs canvas.program: sections 0 to 4, each operation in order.
void RunTextureProgram();
