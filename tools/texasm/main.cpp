// texasm: texture-generator programs between their text form and the 22,020-byte file, and a
// preview that runs a program with the engine's generator and writes a layer as PNG.
//   texasm asm IN.txt OUT.tex
//   texasm disasm IN.tex
//   texasm preview IN(.txt|.tex) OUT.png [--size N] [--layer L] [--state S]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "data/convert.h"
#include "data/png_io.h"
#include "texasm/texture_assembly.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: texasm asm IN.txt OUT.tex\n"
               "       texasm disasm IN.tex\n"
               "       texasm preview IN OUT.png [--size N] [--layer 0-5] [--state S]\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// A file of exactly the program size is binary; anything else is read as text.
bool LoadProgram(const std::string& path, TextureProgram& program) {
  std::string bytes, error;
  if (!ReadFile(path, bytes)) return std::fprintf(stderr, "texasm: cannot read %s\n", path.c_str()), false;
  if (bytes.size() == kTextureProgramSize) {
    program = ParseTextureProgram(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
  }
  if (!AssembleTextureProgram(bytes, program, error))
    return std::fprintf(stderr, "texasm: %s: %s\n", path.c_str(), error.c_str()), false;
  return true;
}

// An option's whole text as a number from lowest to highest, or a message naming the option.
bool OptionNumber(const std::string& option, const std::string& text, int32_t lowest, int32_t highest,
                  int32_t& value) {
  try {
    value = StrToInt(text);
  } catch (const ConversionError& error) {
    std::fprintf(stderr, "texasm: %s: %s\n", option.c_str(), error.what());
    return false;
  }
  if (value >= lowest && value <= highest) return true;
  std::fprintf(stderr, "texasm: %s wants %d to %d, not %d\n", option.c_str(), lowest, highest, value);
  return false;
}

bool OptionState(const std::string& text, uint32_t& state) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (!text.empty() && text[0] != '-' && *end == '\0' && errno == 0 && value <= 0xFFFFFFFFull) {
    state = static_cast<uint32_t>(value);
    return true;
  }
  std::fprintf(stderr, "texasm: --state: \"%s\" is not a 32-bit unsigned number\n", text.c_str());
  return false;
}

int Preview(int argc, char** argv) {
  int32_t size = 256, layer = kResultLayer;
  uint32_t state = 0;
  if ((argc - 4) % 2 != 0) return Usage();
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i], text = argv[i + 1];
    bool read;
    if (option == "--size")
      read = OptionNumber(option, text, 1, kMaxCanvasSize, size);
    else if (option == "--layer")
      read = OptionNumber(option, text, 0, kCanvasLayers - 1, layer);
    else if (option == "--state")
      read = OptionState(text, state);
    else
      return Usage();
    if (!read) return 1;
  }
  TextureProgram program;
  if (!LoadProgram(argv[2], program)) return 1;
  generatorState.randomState = state;
  BeginCanvas(size, size);
  generatorState.canvas.program = program;
  RunTextureProgram();
  PngImage png{generatorState.canvas.width, generatorState.canvas.height, 3,
               generatorState.canvas.layers[layer]};
  std::string error;
  if (!WritePng(argv[3], png, error)) return std::fprintf(stderr, "texasm: %s\n", error.c_str()), 1;
  std::printf("%s: layer %d, %dx%d\n", argv[3], layer, generatorState.canvas.width,
              generatorState.canvas.height);
  EndCanvas();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  if (verb == "asm" && argc == 4) {
    TextureProgram program;
    std::string text, error;
    if (!ReadFile(argv[2], text)) return std::fprintf(stderr, "texasm: cannot read %s\n", argv[2]), 1;
    if (!AssembleTextureProgram(text, program, error))
      return std::fprintf(stderr, "texasm: %s: %s\n", argv[2], error.c_str()), 1;
    const auto bytes = SerializeTextureProgram(program);
    std::ofstream(argv[3], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 0;
  }
  if (verb == "disasm" && argc == 3) {
    TextureProgram program;
    if (!LoadProgram(argv[2], program)) return 1;
    std::fputs(DisassembleTextureProgram(program).c_str(), stdout);
    return 0;
  }
  if (verb == "preview" && argc >= 4) return Preview(argc, argv);
  return Usage();
}
