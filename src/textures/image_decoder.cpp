#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/production_budgets.h"
#include "data/byte_reader.h"
#include "data/convert.h"
#include "textures/image_codec.h"
#include "textures/pixel_conversion.h"

namespace {

uint64_t ValueStreamBytes(uint32_t count, int bits) {
  return bits == 8 ? count : (static_cast<uint64_t>(count) * bits + 7) / 8;
}

uint64_t SymbolStreamBytes(uint32_t count) { return (static_cast<uint64_t>(count) + 3) / 4; }

double ReadDouble(ByteReader& reader) {
  const uint64_t low = reader.U32(), high = reader.U32();
  const uint64_t bits = low | (high << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void YuvToBgr0(const std::array<std::vector<double>, 3>& yuv, size_t n, std::vector<uint8_t>& pixels,
               DecodePath path) {
  const size_t done = path == DecodePath::Scalar
                          ? 0
                          : YuvToBgr0Sse2(yuv[0].data(), yuv[1].data(), yuv[2].data(), n, pixels.data());
  for (size_t i = done; i < n; ++i) {
    const double y = yuv[0][i], u = yuv[1][i], v = yuv[2][i];
    const double r = y + 1.140251 * v, b = y + 2.028398 * u;
    const double g = 1.694915 * (y - 0.3 * r - 0.11 * b);
    pixels[i * 4 + 0] = ImageChannelToByte(b);
    pixels[i * 4 + 1] = ImageChannelToByte(g);
    pixels[i * 4 + 2] = ImageChannelToByte(r);
    pixels[i * 4 + 3] = 0;
  }
}

}  // namespace

int ImagePlaneCount(const ImageHeader& header) { return header.bitsPerPixel == 24 ? 3 : 1; }

ImageHeader ParseImageHeader(const uint8_t* bytes, size_t size) {
  ByteReader reader(bytes, size);
  ImageHeader header;
  reader.Skip(3);
  header.width = reader.U16();
  header.height = reader.U16();
  header.bitsPerPixel = reader.U8();
  header.levels = reader.U8();
  for (auto& count : header.symbolCount) count = reader.U32();
  for (auto& count : header.valueCount) count = reader.U32();
  for (auto& bits : header.valueBits) bits = reader.U8();
  return header;
}

std::string CheckImageHeader(const ImageHeader& header, size_t fileSize) {
  if (fileSize < kImageHeaderSize) return "file too short for a header";
  if (header.bitsPerPixel != 8 && header.bitsPerPixel != 24) return "bits per pixel is neither 8 nor 24";
  if (header.levels > kMaxImageLevels) return "too many transform levels";
  if (header.width == 0 || header.height == 0) return "empty picture";
  if (header.width > kMaxImageSize || header.height > kMaxImageSize) return "picture too large";
  // A few bytes can claim a flat picture of any size; decoding one costs memory and time by its
  // pixels, so no picture may have more than any texture can show.
  if (static_cast<int64_t>(header.width) * header.height > kProductionBudgets.imagePixels)
    return "more pixels than the budget of " + std::to_string(kProductionBudgets.imagePixels) + " for one picture";
  const uint32_t block = 1u << (header.levels + 1);
  if (header.width % block != 0 || header.height % block != 0)
    return "size not divisible by the transform's block";
  const int planes = ImagePlaneCount(header);
  uint64_t needed = kImageHeaderSize + static_cast<uint64_t>(planes) * (header.levels + 2) * 8;
  for (int p = 0; p < planes; ++p) {
    if (header.valueBits[p] < 1 || header.valueBits[p] > 8) return "bits per value outside 1 to 8";
    needed += SymbolStreamBytes(header.symbolCount[p]) +
              ValueStreamBytes(header.valueCount[p], header.valueBits[p]);
  }
  if (needed > fileSize) return "symbol or value counts beyond the data";
  return {};
}

std::vector<uint8_t> UnpackSymbols(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> symbols(count);
  for (size_t i = 0; i < count; ++i) symbols[i] = (bytes[i / 4] >> (2 * (i % 4))) & 3;
  return symbols;
}

std::vector<uint8_t> UnpackValues(const uint8_t* bytes, size_t count, int bits) {
  std::vector<uint8_t> values(count);
  // A plane with no values has no bytes either: its pointer may be null.
  if (count == 0) return values;
  if (bits == 8) {
    std::memcpy(values.data(), bytes, count);
    return values;
  }
  const unsigned mask = (1u << bits) - 1;
  for (size_t i = 0; i < count; ++i) {
    const size_t bit = i * bits, byte = bit / 8;
    const unsigned shift = bit % 8;
    unsigned word = bytes[byte];
    if (shift + bits > 8) word |= static_cast<unsigned>(bytes[byte + 1]) << 8;
    values[i] = static_cast<uint8_t>((word >> shift) & mask);
  }
  return values;
}

void DecodeCoefficientRuns(const std::vector<uint8_t>& symbols, const std::vector<uint8_t>& values, int bits,
                           int32_t* out, size_t coefficientCount) {
  size_t s = 0, v = 0, k = 0;
  while (s < symbols.size() && v < values.size() && k < coefficientCount) {
    switch (symbols[s]) {
      case 0:
        out[k] = 0;
        break;
      case 1: {
        // The high part of the run length is the next symbol; a stream cut short has none.
        const size_t high = s + 1 < symbols.size() ? symbols[s + 1] : 0;
        const size_t run = values[v] + (high << bits);
        const size_t last = std::min(k + run, coefficientCount - 1);
        std::fill(out + k, out + last + 1, 0);
        k += run;
        ++s;
        ++v;
        break;
      }
      case 2:
        out[k] = values[v++];
        break;
      default:
        out[k] = -static_cast<int32_t>(values[v++]);
        break;
    }
    ++s;
    ++k;
  }
}

bool ReadImageCoefficients(const uint8_t* bytes, size_t size, const ImageHeader& header,
                           ImageCoefficients& coefficients) {
  if (!CheckImageHeader(header, size).empty()) return false;
  ByteReader reader(bytes, size);
  reader.Skip(kImageHeaderSize);
  const int planes = ImagePlaneCount(header);
  for (int p = 0; p < planes; ++p) {
    coefficients.scales[p].resize(header.levels + 2);
    for (double& scale : coefficients.scales[p]) scale = ReadDouble(reader);
  }
  const size_t count = static_cast<size_t>(header.width) * header.height;
  for (int p = 0; p < planes; ++p) {
    const int bits = header.valueBits[p];
    ByteReader symbolBytes = reader.Sub(SymbolStreamBytes(header.symbolCount[p]));
    ByteReader valueBytes = reader.Sub(ValueStreamBytes(header.valueCount[p], bits));
    if (reader.exhausted) return false;
    const auto symbols = UnpackSymbols(symbolBytes.data, header.symbolCount[p]);
    const auto values = UnpackValues(valueBytes.data, header.valueCount[p], bits);
    coefficients.planes[p].assign(count, 0);
    DecodeCoefficientRuns(symbols, values, bits, coefficients.planes[p].data(), count);
  }
  return !reader.exhausted;
}

void Dequantize(const int32_t* coefficients, const std::vector<double>& scales, int width, int height,
                int levels, double* out) {
  auto factor = [&](int index) { return scales[index] == 0.0 ? 0.0 : 1.0 / scales[index]; };
  auto scaleRow = [&](int y, int from, int to, double f) {
    const size_t at = static_cast<size_t>(y) * width;
    for (int x = from; x < to; ++x) out[at + x] = coefficients[at + x] * f;
  };
  // Walk from the finest level inwards; each level's region minus its top-left quarter.
  for (int i = 0; i <= levels; ++i) {
    const int w = width >> i, h = height >> i;
    const double f = factor(i);
    for (int y = 0; y < h / 2; ++y) scaleRow(y, w / 2, w, f);
    for (int y = h / 2; y < h; ++y) scaleRow(y, 0, w, f);
  }
  const int w = width >> (levels + 1), h = height >> (levels + 1);
  const double f = factor(levels + 1);
  for (int y = 0; y < h; ++y) scaleRow(y, 0, w, f);
}

uint8_t ImageChannelToByte(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint8_t>(RoundHalfEven(value));
}

bool DecodeImageBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, ImageHeader& header,
                      std::string& error, DecodePath path) {
  ImageDecodeScratch scratch;
  return DecodeImageBytes(bytes, size, pixels, header, error, path, scratch);
}

bool DecodeImageBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, ImageHeader& header,
                      std::string& error, DecodePath path, ImageDecodeScratch& scratch) {
  pixels.clear();
  header = ParseImageHeader(bytes, size);
  error = CheckImageHeader(header, size);
  if (!error.empty()) return false;
  if (!ReadImageCoefficients(bytes, size, header, scratch.coefficients)) {
    error = "streams run past the end of the file";
    return false;
  }
  const int planes = ImagePlaneCount(header);
  const size_t count = static_cast<size_t>(header.width) * header.height;
  // Dequantize writes every element, so the planes need no clearing first.
  scratch.temp.resize(count);
  for (int p = 0; p < planes; ++p) {
    scratch.values[p].resize(count);
    Dequantize(scratch.coefficients.planes[p].data(), scratch.coefficients.scales[p], header.width, header.height,
               header.levels, scratch.values[p].data());
    InverseWaveletTransform(scratch.values[p].data(), header.width, header.height, header.levels,
                            scratch.temp.data(), path);
  }
  if (planes == 1) {
    pixels.resize(count);
    const double* grey = scratch.values[0].data();
    const size_t done = path == DecodePath::Scalar ? 0 : ChannelsToBytesSse2(grey, count, pixels.data());
    for (size_t i = done; i < count; ++i) pixels[i] = ImageChannelToByte(grey[i]);
  } else {
    pixels.resize(count * 4);
    YuvToBgr0(scratch.values, count, pixels, path);
  }
  return true;
}
