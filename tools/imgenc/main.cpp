// imgenc: PNG to the engine's wavelet image format and back.
//   imgenc encode IN.png OUT [--quality N] [--levels L] [--grey]
//   imgenc decode IN OUT.png
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "data/convert.h"
#include "data/png_io.h"
#include "imgenc/image_encoder.h"
#include "textures/image_codec.h"

namespace {

// Status 2 marks a usage error, apart from 1 for failures.
int Usage() {
  std::fprintf(stderr,
               "usage: imgenc encode IN.png OUT [--quality 1-100] [--levels L] [--grey]\n"
               "       imgenc decode IN OUT.png\n");
  return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Grey stays grey, alpha is dropped, --grey folds colour to luminance.
std::vector<uint8_t> EncoderInput(const PngImage& png, bool grey, int& channels) {
  const size_t count = static_cast<size_t>(png.width) * png.height;
  std::vector<uint8_t> out;
  channels = (grey || png.channels == 1) ? 1 : 3;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &png.pixels[i * png.channels];
    // With fewer than 3 channels, p[0] serves as r, g and b; alpha is passed over because pixels
    // are png.channels bytes apart. For --grey, 200, 100, 0 gives 60 + 59 + 0 = 119.
    const uint8_t r = p[0], g = png.channels >= 3 ? p[1] : p[0], b = png.channels >= 3 ? p[2] : p[0];
    if (channels == 1)
      out.push_back(static_cast<uint8_t>(std::lround(0.3 * r + 0.59 * g + 0.11 * b)));
    else
      out.insert(out.end(), {r, g, b});
  }
  return out;
}

// Decoded pixels as PNG pixels: grey, or RGB from blue, green, red, 0.
PngImage DecodedToPng(const std::vector<uint8_t>& pixels, const ImageHeader& header) {
  // 8 bits per pixel is grey; any other value is read as colour.
  PngImage png{header.width, header.height, header.bitsPerPixel == 8 ? 1 : 3, {}};
  if (png.channels == 1) {
    png.pixels = pixels;
    return png;
  }
  // Colour arrives four bytes per pixel; only whole quadruples are taken, reordered to red, green,
  // blue.
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    png.pixels.insert(png.pixels.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
  return png;
}

// An option's whole text as an integer, or a message naming the option.
bool OptionNumber(const std::string& option, const char* text, int& value) {
  try {
    value = StrToInt(text);
    return true;
  } catch (const ConversionError& error) {
    std::fprintf(stderr, "imgenc: %s: %s\n", option.c_str(), error.what());
    return false;
  }
}

int Encode(int argc, char** argv) {
  EncodeOptions options;
  bool grey = false;
  // argv[1] is the verb, argv[2] the input and argv[3] the output, so options start at 4; a value
  // option given last falls through to Usage.
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--grey") {
      grey = true;
    } else if (arg == "--quality" && i + 1 < argc) {
      if (!OptionNumber(arg, argv[++i], options.quality)) return 1;
    } else if (arg == "--levels" && i + 1 < argc) {
      if (!OptionNumber(arg, argv[++i], options.levels)) return 1;
    } else {
      return Usage();
    }
  }
  PngImage png;
  std::string error;
  if (!ReadPng(argv[2], png, error)) return std::fprintf(stderr, "imgenc: %s\n", error.c_str()), 1;
  int channels = 0;
  const auto input = EncoderInput(png, grey, channels);
  const auto bytes = EncodeImage(input.data(), png.width, png.height, channels, options, error);
  if (bytes.empty()) return std::fprintf(stderr, "imgenc: %s: %s\n", argv[2], error.c_str()), 1;
  std::vector<uint8_t> decoded;
  ImageHeader header;
  // Decoding before writing means a file that would not decode is never written, and the decoded
  // pixels give the PSNR.
  if (!DecodeImageBytes(bytes.data(), bytes.size(), decoded, header, error))
    return std::fprintf(stderr, "imgenc: own output does not decode: %s\n", error.c_str()), 1;
  const PngImage back = DecodedToPng(decoded, header);
  std::ofstream(argv[3], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Bits per pixel is 8 · bytes / (width · height): 8192 bytes for 256 × 256 gives 1.000. L is
  // read back from the decoded header, so it shows the level chosen for -1.
  std::printf("%s: %dx%d %s, L=%d, %zu bytes (%.3f bits/pixel), PSNR %.2f dB\n", argv[3], png.width,
              png.height, channels == 1 ? "grey" : "colour", header.levels, bytes.size(),
              8.0 * bytes.size() / (double(png.width) * png.height),
              Psnr(input.data(), back.pixels.data(), input.size()));
  return 0;
}

int Decode(char** argv) {
  std::vector<uint8_t> bytes, pixels;
  if (!ReadFile(argv[2], bytes)) return std::fprintf(stderr, "imgenc: cannot read %s\n", argv[2]), 1;
  ImageHeader header;
  std::string error;
  if (!DecodeImageBytes(bytes.data(), bytes.size(), pixels, header, error))
    return std::fprintf(stderr, "imgenc: %s: %s\n", argv[2], error.c_str()), 1;
  if (!WritePng(argv[3], DecodedToPng(pixels, header), error))
    return std::fprintf(stderr, "imgenc: %s\n", error.c_str()), 1;
  std::printf("%s: %dx%d %s\n", argv[3], header.width, header.height,
              header.bitsPerPixel == 8 ? "grey" : "colour");
  return 0;
}

}  // namespace

// encode needs at least IN and OUT; decode exactly those.
int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string verb = argv[1];
  if (verb == "encode") return Encode(argc, argv);
  if (verb == "decode" && argc == 4) return Decode(argv);
  return Usage();
}
