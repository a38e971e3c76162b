// The MATERIALS section: one material per PARAM line of nine values (name, source, size or alpha
// image, format, filter, wrap, opacity, invert, compression).
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "base/display_config.h"
#include "base/report.h"
#include "data/convert.h"
#include "data/resource.h"
#include "textures/materials.h"
#include "textures/texture_creation.h"
#include "textures/texture_generator.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

struct TextureOptions {
  GLenum format = GL_RGBA;
  GLenum filter = GL_LINEAR;
  GLenum wrap = GL_REPEAT;
  uint8_t alpha = 255;
  bool invert = false;
  bool compress = false;
};

// A word outside a keyword table gets a fixed default, named on stderr, rather than whatever an
// earlier line chose.
GLenum Keyword(const DefinitionEntry& entry, int index,
               std::initializer_list<std::pair<const char*, GLenum>> words, GLenum fallback) {
  for (const auto& [word, value] : words)
    if (entry.values[index] == word) return value;
  Warn("materials", entry.file + ", line " + std::to_string(entry.line) + ": unknown word \"" + entry.values[index] +
                        "\" in material \"" + entry.values[0] + "\"");
  return fallback;
}

TextureOptions ReadOptions(const DefinitionEntry& entry) {
  TextureOptions o;
  o.format = Keyword(entry, 3,
                     {{"RGBA", GL_RGBA},
                      {"RGB", GL_RGB},
                      {"RGBA4", GL_RGBA4},
                      {"RGB4", GL_RGB4},
                      {"RGBA8", GL_RGBA8},
                      {"RGB8", GL_RGB8}},
                     GL_RGBA);
  o.filter = Keyword(entry, 4,
                     {{"MIP", displayConfig.textureSettings.mipmapFilter},
                      {"NORMAL", displayConfig.textureSettings.plainFilter},
                      {"NEAREST", GL_NEAREST}},
                     displayConfig.textureSettings.plainFilter);
  o.wrap =
      Keyword(entry, 5,
              {{"REPEAT", GL_REPEAT},
               {"CLAMP", displayConfig.textureSettings.edgeClampAvailable ? GL_CLAMP_TO_EDGE : GL_CLAMP}},
              GL_REPEAT);
  const double opacity = StrToFloat(entry.values[6]);
  o.alpha = static_cast<uint8_t>(std::clamp(RoundHalfEven(255.0 * opacity), 0, 255));
  o.invert = StrToFloat(entry.values[7]) != 0.0;
  o.compress = StrToFloat(entry.values[8]) != 0.0;
  return o;
}

GLuint ProgramTexture(const std::string& program, int32_t size, const TextureOptions& o) {
  BeginCanvas(size, size);
  LoadTextureProgram(program);
  RunTextureProgram();
  const GLuint texture = CreateCanvasTexture(generatorState.canvas.layers[kResultLayer].data(),
                                             generatorState.canvas.width, generatorState.canvas.height,
                                             o.format, o.filter, o.wrap, o.alpha, true, o.invert, o.compress);
  EndCanvas();
  return texture;
}

GLuint BlankTexture(const std::string& sizeWord, const TextureOptions& o) {
  // Black pixels of the canvas: such a texture is a target other parts fill at run time.
  int width, height;
  if (sizeWord == "?") {
    ScreenCanvasSize(width, height);
  } else {
    width = std::min(StrToInt(sizeWord), displayConfig.textureSettings.maxTextureSize);
    height = width;
  }
  // The canvas's size but not its six layers: only the result layer's black would be used.
  return CreateBlankTexture(CanvasSide(width), CanvasSide(height), o.format, o.filter, o.wrap, o.alpha, o.invert,
                            o.compress);
}

void LoadMaterial(const DefinitionEntry& entry) {
  const std::string& source = entry.values[1];
  const std::string& third = entry.values[2];
  const bool program = source != "?" && source.find(".TEX") != std::string::npos;
  // Numbers first, so a bad one ends the run before anything is added.
  const int32_t programSize = program ? StrToInt(third) : 0;
  const TextureOptions o = ReadOptions(entry);
  GLuint texture;
  bool translucent = o.alpha < 255;
  if (program)
    texture = ProgramTexture(source, programSize, o);
  else if (source == "?")
    texture = BlankTexture(third, o);
  else if (third == "?")
    texture = LoadImageTexture(source, o.format, o.filter, o.wrap, o.alpha, o.invert, o.compress);
  else {
    texture = LoadImageTextureWithAlpha(source, third, o.format, o.filter, o.wrap, o.invert, o.compress);
    translucent = true;
  }
  AddMaterial(entry.values[0], translucent, texture);
}

}  // namespace

void LoadMaterialDefinitions(const std::string& file) {
  ParseDefinitionFile(file, [](const DefinitionEntry& entry) {
    if (entry.section == "MATERIALS" && entry.key == "PARAM" && entry.count >= 9) LoadMaterial(entry);
  });
}
