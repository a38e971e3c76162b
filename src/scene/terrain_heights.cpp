// The height map and the generated landscape material: fixed sequences of texture-generator
// operations on one canvas of the terrain's size, seeded from the general random generator.
#include <algorithm>
#include <initializer_list>

#include "base/display_config.h"
#include "data/convert.h"
#include "data/random.h"
#include "scene/terrain_definitions.h"
#include "textures/texture_creation.h"
#include "textures/texture_generator.h"

namespace {

void Run(int32_t opcode, std::initializer_list<float> values) {
  float params[kOpParams] = {};
  std::copy_n(values.begin(), std::min<size_t>(values.size(), kOpParams), params);
  ExecuteTextureOp(opcode, params);
}

float Seed() { return static_cast<float>(RandomInt(2147483647)); }

void HeightsFromResult(Terrain& terrain) {
  const Canvas& canvas = generatorState.canvas;
  terrain.heightMap.assign(static_cast<size_t>(terrain.width) * terrain.height, 0);
  // The canvas was opened at the terrain's size; the check keeps a mismatch from reading past it.
  if (canvas.width != terrain.width || canvas.height != terrain.height) return;
  RgbToGrey(canvas.layers[kResultLayer].data(), terrain.heightMap.data(), terrain.heightMap.size());
}

}  // namespace

void GenerateHeights(Terrain& terrain, float roughness) {
  BeginCanvas(terrain.width, terrain.height);
  Run(kOpNoise, {0, 32, Seed(), 256, 0});
  Run(kOpNoise, {1, 64, Seed(), 256, 0});
  Run(kOpDisplace, {0, 1, 3, roughness, roughness});
  Run(kOpFractalNoise, {2, 32, Seed(), 256, 140, 4, 0});
  Run(kOpBlur, {2, 2});
  Run(kOpBlend, {3, 2, 4, 1.0f, -0.3f});
  HeightsFromResult(terrain);
}

bool ProgramHeights(Terrain& terrain, const std::string& programFile) {
  BeginCanvas(terrain.width, terrain.height);
  const bool read = LoadTextureProgram(programFile);
  RunTextureProgram();
  HeightsFromResult(terrain);
  return read;
}

uint8_t OpacityByte(float opacity) {
  const double alpha = static_cast<double>(opacity) * 255.0;
  if (!(alpha > 0)) return 0;  // NaN too
  return static_cast<uint8_t>(std::min(RoundHalfEven(alpha), 255));
}

uint32_t GenerateTerrainMaterial(const Terrain& terrain, float r, float g, float b, float detail, float opacity) {
  Run(kOpFractalNoise, {2, 32, Seed(), 128, 137, 6, 0});
  Run(kOpScaleChannels, {3, 3, r, g, b});
  Run(kOpBlend, {3, 2, 4, 1.0f, -1.0f});
  if (detail != 0) {
    Run(kOpFractalNoise, {1, 64, Seed(), 256, 140, 4, 1});
    Run(kOpBlend, {1, 4, 4, detail, 1.0f});
  }
  const Canvas& canvas = generatorState.canvas;
  // The height step opened the canvas at the terrain's size; anything else is no landscape texture.
  if (canvas.width != terrain.width || canvas.height != terrain.height) {
    EndCanvas();
    return 0;
  }
  const uint32_t texture =
      CreateCanvasTexture(canvas.layers[kResultLayer].data(), canvas.width, canvas.height, GL_RGBA,
                          displayConfig.textureSettings.mipmapFilter, GL_REPEAT, OpacityByte(opacity), true,
                          false, true);
  EndCanvas();
  return texture;
}
