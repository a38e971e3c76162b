/*
 * Round-trips pictures through the encoder and the decoder in image_codec. Synthetic pictures from
 * TestPicture are encoded, decoded with DecodeImageBytes, and scored against the input by PSNR. A
 * single ForwardWaveletStep followed by InverseWaveletStep must restore the plane exactly.
 * EncodeImage must refuse sizes, channel counts and level counts the format cannot hold. The
 * decoder's Fastest path must match its Scalar path byte for byte, both on whole files (DecodeWith
 * picks the path) and on single inverse steps fed random planes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "imgenc/image_encoder.h"
#include "data/random.h"
#include "textures/image_codec.h"

namespace {

// A picture with smooth gradients, a hard-edged disc and fine stripes: every band gets work.
std::vector<uint8_t> TestPicture(int width, int height, int channels) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The disc's squared radius is 4% of the picture's area: for 64 x 48 that is 122.88, a
      // radius of about 11 pixels.
      const double dx = x - width * 0.6, dy = y - height * 0.4;
      const bool disc = dx * dx + dy * dy < width * height * 0.04;
      // The comparison is a bool, so the stripes are zero everywhere above the bottom quarter; for
      // height 48 that limit is 48 * 3 / 4 = 36.
      const double stripes = 20 * std::sin(x * 0.9) * (y > height * 3 / 4);
      // Outside the disc, r stays within 20 to 210 and b within 80 to 220, so the uint8_t
      // conversions below only truncate the fraction and never wrap.
      const double r = disc ? 230 : 40 + 150.0 * x / width + stripes;
      const double g = disc ? 180 : 60 + 120.0 * y / height;
      const double b = disc ? 40 : 200 - 100.0 * (x + y) / (width + height) + stripes;
      // Grey pictures take the truncated mean of the three channels.
      if (channels == 1)
        pixels.push_back(static_cast<uint8_t>((r + g + b) / 3));
      else
        pixels.insert(pixels.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
  return pixels;
}

}  // namespace

TEST(ImageRoundTrip, EncoderOutputDecodesAboveAQualityFloor) {
  const struct {
    int channels, quality;
    double minPsnr;
  } cases[] = {{1, 95, 40.0}, {1, 60, 30.0}, {3, 95, 36.0}, {3, 60, 28.0}};
  for (const auto& c : cases) {
    const int w = 64, h = 48;
    const auto input = TestPicture(w, h, c.channels);
    std::string error;
    // A level count of -1 leaves the choice of levels to the encoder.
    const auto bytes = EncodeImage(input.data(), w, h, c.channels, {c.quality, -1}, error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::vector<uint8_t> pixels;
    ImageHeader header;
    ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), pixels, header, error)) << error;
    EXPECT_EQ(header.width, w);
    EXPECT_EQ(header.height, h);
    EXPECT_EQ(header.bitsPerPixel, c.channels == 1 ? 8 : 24);
    std::vector<uint8_t> decoded;
    // Colour decodes to four bytes per pixel in blue, green, red, zero order, so each pixel is
    // reordered to the input's red, green, blue and its fourth byte is dropped before PSNR.
    if (c.channels == 1)
      decoded = pixels;
    else
      for (size_t i = 0; i < pixels.size(); i += 4)
        decoded.insert(decoded.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
    const double psnr = Psnr(input.data(), decoded.data(), input.size());
    EXPECT_GE(psnr, c.minPsnr) << c.channels << " channels, quality " << c.quality;
    // The encoded file must also be smaller than the raw pixels, header and scale tables included.
    EXPECT_LT(bytes.size(), input.size()) << "no compression at quality " << c.quality;
  }
}

TEST(ImageRoundTrip, ForwardStepIsInvertedExactlyWhenEveryPairHasDetail) {
  std::vector<double> plane(16), original;
  // The + 50 on odd indices makes both members of every horizontal pair differ. Vertically paired
  // indices are 4 apart, and 4 x 37 = 148 is 5 mod 11, so their first terms differ too. No pair is
  // then detail-free, and no flat-pair blending applies.
  for (int i = 0; i < 16; ++i) plane[i] = (i * 37) % 11 + (i % 2) * 50;  // odd columns differ
  original = plane;
  ForwardWaveletStep(plane.data(), 4, 4, 4);
  InverseWaveletStep(plane.data(), 4, 4, 4);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(plane[i], original[i], 1e-9) << i;
}

TEST(ImageRoundTrip, EncoderRefusesSizesTheFormatCannotHold) {
  const std::vector<uint8_t> pixels(16 * 16 * 3, 128);
  std::string error;
  // An odd width, a 12-pixel width with 2 levels, and 2 channels are all refused, while 16 x 16
  // with 3 channels and 2 levels is accepted.
  EXPECT_TRUE(EncodeImage(pixels.data(), 15, 16, 1, {}, error).empty());
  EXPECT_TRUE(EncodeImage(pixels.data(), 12, 16, 1, {75, 2}, error).empty());
  EXPECT_TRUE(EncodeImage(pixels.data(), 16, 16, 2, {}, error).empty());
  EXPECT_FALSE(EncodeImage(pixels.data(), 16, 16, 3, {75, 2}, error).empty());
  // Levels outside 0 to 16 are refused for what they are, before they set a shift.
  for (int levels : {-2, 17, 40, 2147483647}) {
    EXPECT_TRUE(EncodeImage(pixels.data(), 16, 16, 3, {75, levels}, error).empty()) << levels;
    EXPECT_EQ(error, "levels must be 0 to 16 (or -1 to choose)") << levels;
  }
}

namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT cannot return a value. On failure the decoder
// leaves pixels empty, so the comparison in the caller fails as well.
std::vector<uint8_t> DecodeWith(const std::vector<uint8_t>& bytes, DecodePath path) {
  std::vector<uint8_t> pixels;
  ImageHeader header;
  std::string error;
  EXPECT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), pixels, header, error, path)) << error;
  return pixels;
}

}  // namespace

// The decoded bytes are part of the format: the SSE2 path must give exactly the scalar's.
TEST(ImageRoundTrip, Sse2PathGivesTheScalarBytes) {
  const struct {
    int width, height, channels, quality;
  } cases[] = {{64, 48, 1, 95}, {64, 48, 3, 95}, {64, 48, 3, 40}, {128, 64, 1, 20},
               {8, 8, 3, 60},   {256, 32, 3, 10}, {32, 256, 1, 70}};
  for (const auto& c : cases) {
    const auto input = TestPicture(c.width, c.height, c.channels);
    std::string error;
    auto bytes = EncodeImage(input.data(), c.width, c.height, c.channels, {c.quality, -1}, error);
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_EQ(DecodeWith(bytes, DecodePath::Fastest), DecodeWith(bytes, DecodePath::Scalar))
        << c.width << "x" << c.height << " " << c.channels << " channels, quality " << c.quality;
    // Scales a hostile file may hold: infinities and NaN spread through the transform.
    const double odd[] = {std::numeric_limits<double>::infinity(), std::nan(""), 1e-300, -3.0};
    // The writes land in the scale slots right after the header at slot i * 3 % 5: infinity at
    // slot 0, NaN at 3, 1e-300 at 1, and -3 at 4.
    for (size_t i = 0; i < std::size(odd); ++i) std::memcpy(&bytes[kImageHeaderSize + 8 * (i * 3 % 5)], &odd[i], 8);
    EXPECT_EQ(DecodeWith(bytes, DecodePath::Fastest), DecodeWith(bytes, DecodePath::Scalar))
        << "odd scales, " << c.width << "x" << c.height << " " << c.channels << " channels";
  }
}

// Planes with many equal neighbours and empty details, where the flat-pair smoothing chooses
// between its formulas, compared bit for bit (NaN included).
TEST(ImageRoundTrip, Sse2StepIsBitIdenticalToTheScalarStep) {
  // A fixed seed makes every run draw the same planes, so a failing round can be replayed.
  SeedRandom(7);
  const double values[] = {0.0, -0.0, 1.0, 2.5, -4.0, std::nan(""), 1e308};
  const int sizes[][2] = {{2, 2}, {4, 4}, {8, 2}, {2, 8}, {12, 10}, {16, 16}, {34, 6}, {64, 64}};
  for (const auto& size : sizes)
    for (int round = 0; round < 20; ++round) {
      // Odd rounds add two padding columns, so a stride wider than the width is exercised; memcmp
      // also compares the padding.
      const int w = size[0], h = size[1], stride = w + 2 * (round % 2);
      std::vector<double> plane(static_cast<size_t>(stride) * h);
      // About a third of the entries are special values, including NaN, -0.0 and 1e308; the rest
      // are small integers, which makes equal neighbours and empty details common.
      for (double& v : plane) v = RandomInt(3) == 0 ? values[RandomInt(7)] : RandomInt(3);
      std::vector<double> scalar = plane, sse2 = plane;
      InverseWaveletStep(scalar.data(), stride, w, h, DecodePath::Scalar);
      InverseWaveletStep(sse2.data(), stride, w, h, DecodePath::Fastest);
      // memcmp instead of ==, because NaN never compares equal and -0.0 equals 0.0, either of
      // which would hide a difference.
      ASSERT_EQ(std::memcmp(scalar.data(), sse2.data(), scalar.size() * sizeof(double)), 0)
          << w << "x" << h << " round " << round;
    }
}
