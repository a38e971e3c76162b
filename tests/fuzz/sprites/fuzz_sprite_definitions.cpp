// Definition files with SPRITES and MOVELISTS lines of any length and any sizes, and an image file
// of arbitrary bytes for the pictures to load. Every value that is read as a number gets one that
// converts: a text that does not convert ends the run by design, which would end the fuzzing too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/resource.h"
#include "sprites/picture.h"
#include "sprites/sprites.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_sprite_definitions.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    AllocateLoadBuffer();
    return std::string(pattern);
  }();
  return folder;
}

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  int32_t Number() { return static_cast<int16_t>(Next() | Next() << 8); }
};

// Whether value i of a line with `count` values is read as text; every other value gets a number.
bool IsText(bool sprite, int i, int count) {
  if (sprite) return i <= 2 || i >= 7;
  if (i <= 1) return true;
  if (i <= 3) return false;
  return count >= 7 ? i >= 7 : true;
}

std::string Line(Bytes& in) {
  const bool sprite = in.Next() & 1;
  const int count = in.Next() % 12;
  std::string line = "PARAM=";
  const std::string words[] = {"P", "MAT", "MODULATE", "REPLACE", Folder() + "/IMG", "ADD", "CHROMA", "TRANS", "SOLID", ""};
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ",";
    const uint8_t kind = in.Next();
    if (IsText(sprite, i, count)) line += words[kind % 10];
    else line += std::to_string(in.Number() / ((kind & 1) ? 1 : 64));
  }
  return (sprite ? "[SPRITES]\r\n" : "[MOVELISTS]\r\n") + line + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const size_t split = in.Next() * 4;
  std::string text;
  Bytes lines{data + 1, std::min(split, size > 0 ? size - 1 : 0)};
  for (int i = 0; i < 8 && lines.at < lines.size; ++i) text += Line(lines);
  std::ofstream(Folder() + "/defs.ini", std::ios::binary | std::ios::trunc) << text;
  const size_t imageStart = std::min(size, 1 + split);
  std::ofstream(Folder() + "/IMG", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + imageStart), static_cast<std::streamsize>(size - imageStart));
  spriteState = {};
  LoadSpriteDefinitions(Folder() + "/DEFS.INI");
  for (Picture& p : spriteState.pictureTable) {
    DrawPictureEffect(p, 17, 0, 2, 0.01f);
    ApplyMoveLists(p, p.nextMoveList, 20000);
  }
  return 0;
}
