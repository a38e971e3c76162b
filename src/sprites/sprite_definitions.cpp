// The SPRITES and MOVELISTS sections: one sprite or one picture per PARAM line.
#include <algorithm>

#include "base/report.h"
#include "data/convert.h"
#include "data/resource.h"
#include "sprites/picture.h"
#include "sprites/sprites.h"
#include "textures/image_codec.h"
#include "textures/materials.h"

namespace {

GLuint MaterialTexture(const std::string& name, GLuint fallback) {
  const int32_t index = FindMaterial(name);
  return index < 0 ? fallback : materialTable.materials[index].texture;
}

void AddSpriteEntry(const DefinitionEntry& entry) {
  if (entry.count < 5) return;
  const ValueList& v = entry.values;
  const float width = static_cast<float>(StrToFloat(v[3]));
  const float height = static_cast<float>(StrToFloat(v[4]));
  int32_t columns = 0, rows = 0;
  if (entry.count >= 7) {
    columns = StrToInt(v[5]);
    rows = StrToInt(v[6]);
    if (columns < kMinGridSize || rows < kMinGridSize || columns > kMaxGridSize || rows > kMaxGridSize) {
      Warn("sprites", entry.file + ", line " + std::to_string(entry.line) + ": sprite \"" + v[0] + "\" has a " +
                          std::to_string(columns) + " x " + std::to_string(rows) + " grid; grids are " +
                          std::to_string(kMinGridSize) + " to " + std::to_string(kMaxGridSize) +
                          " vertices a side, drawing it as a plain quad");
      columns = rows = 0;
    }
  }
  Sprite sprite = MakeSprite(v[0], width, height, columns, rows);
  sprite.texture = MaterialTexture(v[1], 0);
  if (v[2] == "REPLACE") sprite.textureEnvMode = GL_REPLACE;
  spriteState.spriteTable.push_back(std::move(sprite));
}

uint8_t ColourByte(const std::string& text) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(StrToFloat(text) * 255.0), 0, 255));
}

int32_t ImageMode(const std::string& word) {
  if (word == "CHROMA") return 1;
  if (word == "TRANS") return 2;
  if (word == "ADD") return 3;
  return 0;  // SOLID, and any other word
}

// Decoded colour images arrive as blue, green, red, 0; grey ones as one byte a pixel.
void LoadPictureImage(Picture& picture, const std::string& file, const std::string& mode) {
  std::vector<uint8_t> bytes;
  ImageHeader header;
  if (!DecodeImage(bytes, header, file)) return;
  const size_t n = static_cast<size_t>(header.width) * header.height;
  const bool grey = header.bitsPerPixel == 8;
  if (bytes.size() < n * (grey ? 1 : 4)) return;
  picture.image.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (grey) picture.image[i] = PixelWord(bytes[i], bytes[i], bytes[i]);
    else picture.image[i] = PixelWord(bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]);
  }
  picture.imageWidth = header.width;
  picture.imageHeight = header.height;
  picture.imageMode = ImageMode(mode);
}

void AddPictureEntry(const DefinitionEntry& entry) {
  if (entry.count < 4) return;
  const ValueList& v = entry.values;
  const int32_t width = StrToInt(v[2]);
  const int32_t height = StrToInt(v[3]);
  const bool longLayout = entry.count >= 7;
  uint8_t red = 0, green = 0, blue = 0;
  if (longLayout) {
    red = ColourByte(v[4]);
    green = ColourByte(v[5]);
    blue = ColourByte(v[6]);
  }
  if (width < kMinPictureSize || height < kMinPictureSize || width > kMaxPictureSize || height > kMaxPictureSize) {
    Warn("sprites", entry.file + ", line " + std::to_string(entry.line) + ": picture \"" + v[0] + "\" is " +
                        std::to_string(width) + " x " + std::to_string(height) + " pixels; pictures are " +
                        std::to_string(kMinPictureSize) + " to " + std::to_string(kMaxPictureSize) +
                        " pixels a side, so it is left out");
    return;
  }
  Picture picture;
  InitPicture(picture, width, height, red, green, blue);
  const int imageIndex = longLayout ? 7 : 4;
  if (entry.count > imageIndex) LoadPictureImage(picture, v[imageIndex], v[imageIndex + 1]);
  picture.name = v[0].substr(0, kMaxSpriteName);
  picture.texture = MaterialTexture(v[1], 0);
  const uint32_t n = static_cast<uint32_t>(width * height);
  BuildMoveList(picture, n, 2.5f, 0.1f, 1);
  BuildMoveList(picture, n, 0.1f, 0.5f, 0);
  spriteState.pictureTable.push_back(std::move(picture));
}

}  // namespace

void LoadSpriteDefinitions(const std::string& fileName) {
  ParseDefinitionFile(fileName, [](const DefinitionEntry& entry) {
    if (entry.key != "PARAM") return;
    if (entry.section == "SPRITES") AddSpriteEntry(entry);
    else if (entry.section == "MOVELISTS") AddPictureEntry(entry);
  });
}
