#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "textures/image_codec.h"

namespace {

// Writes an image file by hand: header, scale tables, then per plane the given stream bytes.
struct ImageFile {
  ImageHeader header;
  std::vector<std::vector<double>> scales;
  std::vector<std::vector<uint8_t>> symbolBytes, valueBytes;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(kImageHeaderSize, 0);
    auto put16 = [&](size_t at, uint16_t v) { out[at] = v & 255, out[at + 1] = v >> 8; };
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 255;
    };
    put16(3, header.width);
    put16(5, header.height);
    out[7] = header.bitsPerPixel;
    out[8] = header.levels;
    for (int p = 0; p < 3; ++p) {
      put32(9 + 4 * p, header.symbolCount[p]);
      put32(21 + 4 * p, header.valueCount[p]);
      out[33 + p] = header.valueBits[p];
    }
    for (const auto& table : scales)
      for (double scale : table) {
        uint8_t raw[8];
        std::memcpy(raw, &scale, 8);
        out.insert(out.end(), raw, raw + 8);
      }
    for (size_t p = 0; p < symbolBytes.size(); ++p) {
      out.insert(out.end(), symbolBytes[p].begin(), symbolBytes[p].end());
      out.insert(out.end(), valueBytes[p].begin(), valueBytes[p].end());
    }
    return out;
  }
};

// The 8 x 8 grey example: coefficient 0 is 10, then a run of 63 zeros; both scales 1.
ImageFile GreyExample() {
  ImageFile file;
  file.header.width = file.header.height = 8;
  file.header.bitsPerPixel = 8;
  file.header.symbolCount = {3, 0, 0};
  file.header.valueCount = {2, 0, 0};
  file.header.valueBits = {8, 0, 0};
  file.scales = {{1.0, 1.0}};
  file.symbolBytes = {{0x02 | (0x01 << 2) | (0x00 << 4)}};
  file.valueBytes = {{10, 62}};
  return file;
}

bool Decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels, std::string& error) {
  ImageHeader header;
  return DecodeImageBytes(bytes.data(), bytes.size(), pixels, header, error);
}

}  // namespace

TEST(ImageDecoder, GreyWorkedExample) {
  std::vector<uint8_t> pixels;
  std::string error;
  ASSERT_TRUE(Decode(GreyExample().Bytes(), pixels, error)) << error;
  ASSERT_EQ(pixels.size(), 64u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[y * 8 + x], x < 2 && y < 2 ? 5 : 0) << x << "," << y;
}

TEST(ImageDecoder, ColourWorkedExampleIsBlueGreenRedZero) {
  // A 2 x 2 colour picture of Y = 128, U = V = 0: the low-pass value 256 is stored as 128 with
  // scale 0.5, the chroma planes are a single zero.
  ImageFile file;
  file.header.width = file.header.height = 2;
  file.header.bitsPerPixel = 24;
  file.header.symbolCount = {1, 1, 1};
  file.header.valueCount = {1, 1, 1};
  file.header.valueBits = {8, 8, 8};
  file.scales = {{1.0, 0.5}, {1.0, 1.0}, {1.0, 1.0}};
  file.symbolBytes = {{0x02}, {0x00}, {0x00}};
  file.valueBytes = {{128}, {0}, {0}};
  std::vector<uint8_t> pixels;
  std::string error;
  ASSERT_TRUE(Decode(file.Bytes(), pixels, error)) << error;
  ASSERT_EQ(pixels.size(), 16u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pixels[i * 4 + 0], 128);
    EXPECT_EQ(pixels[i * 4 + 1], 128);  // 1.694915 x 75.52 = 127.99998
    EXPECT_EQ(pixels[i * 4 + 2], 128);
    EXPECT_EQ(pixels[i * 4 + 3], 0);
  }
}

TEST(ImageDecoder, StreamUnpacking) {
  const uint8_t packed[] = {0xCD, 0x01};
  EXPECT_EQ(UnpackValues(packed, 3, 3), (std::vector<uint8_t>{5, 1, 7}));
  const uint8_t symbols[] = {0b11100100, 0b00000010};
  EXPECT_EQ(UnpackSymbols(symbols, 5), (std::vector<uint8_t>{0, 1, 2, 3, 2}));

  // Runs: a zero, +3, a run whose high part is 1 (3 + (1 << 2) = 7: eight zeros), then -2.
  int32_t out[16];
  std::fill(out, out + 16, 99);
  DecodeCoefficientRuns({0, 2, 1, 1, 3}, {3, 3, 2}, 2, out, 16);
  const int32_t expected[] = {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, -2, 99, 99, 99, 99, 99};
  EXPECT_TRUE(std::equal(out, out + 16, expected));
  // A plane without values has no value bytes at all: nothing is read, not even from null.
  EXPECT_TRUE(UnpackValues(nullptr, 0, 8).empty());
  EXPECT_TRUE(UnpackValues(nullptr, 0, 3).empty());
  // A run longer than the plane stops at its end.
  std::fill(out, out + 16, 99);
  DecodeCoefficientRuns({1, 3, 2}, {255, 7}, 8, out, 16);
  for (int32_t v : out) EXPECT_EQ(v, 0);
}

TEST(ImageDecoder, ChannelRounding) {
  const struct {
    double in;
    int out;
  } cases[] = {
      {-3, 0},      {0, 0},       {0.5, 0},     {1.5, 2},   {2.5, 2},
      {253.5, 254}, {254.5, 254}, {254.9, 255}, {300, 255}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(ImageChannelToByte(c.in), c.out) << c.in;
}

TEST(ImageDecoder, FlatPairsBlendTowardsTheirNeighbours) {
  // One row of approximations 10, 20, 30, 40 without details; after the vertical step (one pair,
  // exact) the horizontal step blends the inner pairs: (0.2 x 10 + 0.8 x 20) / 2 = 9 and so on.
  std::vector<double> plane = {10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  InverseWaveletStep(plane.data(), 8, 8, 2);
  const double expected[] = {5, 5, 9, 11, 14, 16, 20, 20};
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(plane[row * 8 + x], expected[x], 1e-9) << x;
  // A detail keeps the plain Haar pair; equal neighbours keep the flat value.
  plane = {10, 20, 30, 40, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  InverseWaveletStep(plane.data(), 8, 8, 2);
  EXPECT_NEAR(plane[2], 13, 1e-9);
  EXPECT_NEAR(plane[3], 7, 1e-9);
  plane = {10, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  InverseWaveletStep(plane.data(), 8, 8, 2);
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(plane[x], 5, 1e-9);
}

TEST(ImageDecoder, HostileHeadersAreRefusedBeforeDecoding) {
  const struct {
    const char* what;
    void (*spoil)(ImageFile&);
  } cases[] = {
      {"16 bits per pixel", [](ImageFile& f) { f.header.bitsPerPixel = 16; }},
      {"L of 17", [](ImageFile& f) { f.header.levels = 17; }},
      {"width not divisible", [](ImageFile& f) { f.header.width = 10, f.header.levels = 1; }},
      {"height not divisible", [](ImageFile& f) { f.header.height = 12, f.header.levels = 2; }},
      {"zero width", [](ImageFile& f) { f.header.width = 0; }},
      {"huge picture", [](ImageFile& f) { f.header.width = f.header.height = 65534; }},
      {"symbols beyond the data", [](ImageFile& f) { f.header.symbolCount[0] = 0xFFFFFFFF; }},
      {"values beyond the data", [](ImageFile& f) { f.header.valueCount[0] = 3; }},
      {"0 bits per value", [](ImageFile& f) { f.header.valueBits[0] = 0; }},
      {"9 bits per value", [](ImageFile& f) { f.header.valueBits[0] = 9; }},
      {"colour header on grey data", [](ImageFile& f) { f.header.bitsPerPixel = 24; }},
      {"streams cut short", [](ImageFile& f) { f.valueBytes[0].pop_back(); }},
  };
  for (const auto& c : cases) {
    ImageFile file = GreyExample();
    c.spoil(file);
    std::vector<uint8_t> pixels = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(Decode(file.Bytes(), pixels, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(pixels.empty()) << c.what;
  }
  std::vector<uint8_t> pixels;
  std::string error;
  // Only zero symbols and no values at all: a flat black picture, not a read from nowhere.
  ImageFile flat = GreyExample();
  flat.header.symbolCount = {1, 0, 0};
  flat.header.valueCount = {0, 0, 0};
  flat.symbolBytes = {{0x00}};
  flat.valueBytes = {{}};
  ASSERT_TRUE(Decode(flat.Bytes(), pixels, error)) << error;
  EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0));
  EXPECT_FALSE(Decode({}, pixels, error));
  const auto bytes = GreyExample().Bytes();
  EXPECT_FALSE(Decode({bytes.begin(), bytes.begin() + 20}, pixels, error));
}

// A file of a few dozen bytes can describe a flat picture of any size the header allows; the
// decoder takes no more pixels than the largest texture holds.
TEST(ImageDecoder, FlatPicturesClaimingMorePixelsThanTheBudgetAreRefused) {
  const struct {
    uint16_t width, height;
    bool decoded;
  } cases[] = {{4096, 4096, false}, {4096, 2048, false}, {4096, 1024, true}, {64, 64, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ImageFile flat = GreyExample();
    flat.header.width = c.width;
    flat.header.height = c.height;
    flat.header.symbolCount = {1, 0, 0};
    flat.header.valueCount = {0, 0, 0};
    flat.symbolBytes = {{0x00}};
    flat.valueBytes = {{}};
    const std::vector<uint8_t> bytes = flat.Bytes();
    ASSERT_LT(bytes.size(), 100u);
    std::vector<uint8_t> pixels;
    std::string error;
    EXPECT_EQ(Decode(bytes, pixels, error), c.decoded) << error;
    EXPECT_EQ(pixels.size(), c.decoded ? size_t{c.width} * c.height : 0u);
    if (!c.decoded) {
      EXPECT_NE(error.find("budget of 4194304"), std::string::npos) << error;
    }
  }
}
