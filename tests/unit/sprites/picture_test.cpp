/*
 * Tests the picture warp engine: building move lists of per-pixel source positions in 1/128-pixel
 * units, applying them through the scalar and packed paths, and the refresh and render commands
 * that find pictures by name in the global spriteState. Also covers effect drawing, bitmap
 * blitting, jitter circles and the picture random generator. The PictureCommands fixture resets
 * spriteState, the random seed and the smoothed spectrum around each test. The PictureDrawing
 * tests that use random numbers reseed pictureRandomState themselves, so their results do not
 * depend on test order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/spectrum.h"
#include "sprites/picture.h"
#include "sprites/sprite_commands.h"

namespace {

Picture MakePicture(int32_t width, int32_t height, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
  Picture p;
  InitPicture(p, width, height, r, g, b);
  return p;
}

// Entries anywhere in the allowed range, including the largest the warp may meet.
std::vector<MoveEntry> RandomList(std::mt19937& random, int32_t width, int32_t height) {
  // The largest row is (height - 1) * 128 - 1; for the 256 x 256 case that is 32639, which still
  // fits in int16_t.
  std::uniform_int_distribution<int> row(0, (height - 1) * 128 - 1), column(0, (width - 1) * 128 - 1);
  std::vector<MoveEntry> list(static_cast<size_t>(width) * height);
  for (MoveEntry& e : list) e = {static_cast<int16_t>(row(random)), static_cast<int16_t>(column(random))};
  // The last entry is forced to the maximum, so every list contains the most extreme position at
  // least once.
  list.back() = {static_cast<int16_t>((height - 1) * 128 - 1), static_cast<int16_t>((width - 1) * 128 - 1)};
  return list;
}

// Both pixels and backPixels are expected to hold the start colour with alpha 255.
TEST(Picture, InitFillsBothBuffersWithOpaqueStartColour) {
  const Picture p = MakePicture(4, 3, 255, 0, 0);
  ASSERT_EQ(p.pixels.size(), 12u);
  for (uint32_t word : p.pixels) EXPECT_EQ(word, PixelWord(255, 0, 0, 255));
  EXPECT_EQ(p.backPixels, p.pixels);
}

// With scaling 0 the twist angle is 0 and the zoom is 1, so each pixel maps to itself. The last
// row and column clamp one step in: y = 11 gives 10 * 128 and x = 15 gives 14 * 128. A build
// covering all 16 * 12 entries leaves buildProgress at 0.
TEST(Picture, ListBuiltWithoutScalingIsTheIdentityClampedAtTheLastRowAndColumn) {
  Picture p = MakePicture(16, 12);
  BuildMoveList(p, 16 * 12, 2.5f, 0.0f, 1);
  EXPECT_EQ(p.buildProgress, 0u);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const MoveEntry e = p.moveList[y * 16 + x];
      EXPECT_EQ(e.row, 128 * std::min(y, 10)) << x << "," << y;
      EXPECT_EQ(e.column, 128 * std::min(x, 14)) << x << "," << y;
    }
  }
}

// The twist and zoom worked out in double precision; the engine's single precision may round an
// entry to the neighbouring 1/128 pixel.
MoveEntry ExpectedEntry(int x, int y, int width, int height, double rotation, double scaling, bool radial) {
  // Pixel coordinates are normalised to about -1..1 around the centre. For example, x = 30 in a
  // width of 40 gives fx = 30 / 20 - 1 = 0.5. The angle a swings with sin(15 r). The zoom s is
  // then pulled towards 1 by scaling, and (u, v) is the rotated, zoomed point converted back to
  // 1/128-pixel units.
  const int hw = width / 2, hh = height / 2;
  const double fx = double(x) / hw - 1, fy = double(y) / hh - 1, r = std::hypot(fx, fy);
  const double a = rotation * 3.1415926536 * 0.09 * scaling * std::sin(15 * r);
  double s = radial ? std::fabs(a) * (1.1 - r) + 1.1 : 0.94 - (std::fabs(a) + 0.1 * r);
  s = scaling * (s - 1) + 1;
  const double u = fx * s * std::cos(a) - fy * s * std::sin(a), v = fy * s * std::cos(a) + fx * s * std::sin(a);
  const auto clampTo = [](double value, int size) {
    const double rounded = std::nearbyint(value);
    if (rounded < 0) return 0;
    // This mirrors the engine's clamp: negatives become 0, and anything at or past the last row or
    // column falls back to (size - 2) * 128.
    return rounded >= (size - 1) * 128 ? (size - 2) * 128 : int(rounded);
  };
  return {int16_t(clampTo((v + 1) * hh * 128, height)), int16_t(clampTo((u + 1) * hw * 128, width))};
}

TEST(Picture, ListFollowsTheTwistAndZoom) {
  struct Case { float rotation, scaling; uint8_t radial; };
  for (const Case c : {Case{2.5f, 0.1f, 1}, Case{0.1f, 0.5f, 0}, Case{4.0f, 1.0f, 1}, Case{-3.0f, 0.8f, 0}}) {
    Picture p = MakePicture(40, 30);
    BuildMoveList(p, 40 * 30, c.rotation, c.scaling, c.radial);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const MoveEntry want = ExpectedEntry(x, y, 40, 30, c.rotation, c.scaling, c.radial);
        const MoveEntry got = p.moveList[y * 40 + x];
        // A tolerance of one unit absorbs the float-versus-double rounding described above.
        EXPECT_NEAR(got.row, want.row, 1) << x << "," << y << " rotation " << c.rotation;
        EXPECT_NEAR(got.column, want.column, 1) << x << "," << y << " rotation " << c.rotation;
      }
    }
  }
}

// Overflowing, NaN and infinite parameters must still give entries in [0, (size - 1) * 128). For
// this 8 x 6 picture that means rows below 640 and columns below 896.
TEST(Picture, WildListParametersStayInsideThePicture) {
  for (const float rotation : {1e30f, NAN, -INFINITY}) {
    Picture p = MakePicture(8, 6);
    BuildMoveList(p, 48, rotation, 3e20f, 1);
    for (const MoveEntry e : p.moveList) {
      EXPECT_GE(e.row, 0);
      EXPECT_LT(e.row, 5 * 128);
      EXPECT_GE(e.column, 0);
      EXPECT_LT(e.column, 7 * 128);
    }
  }
}

TEST(Picture, WarpOfWhiteThroughIdentityGives253Everywhere) {
  for (const int32_t blend : {-5, 0, 12345, 32767, 99999}) {
    for (const bool packed : {false, true}) {
      Picture p = MakePicture(9, 7, 255, 255, 255);
      BuildMoveList(p, 63, 0, 0, 0);
      const std::vector<MoveEntry> identity = p.moveList;
      packed ? ApplyMoveLists(p, identity, blend) : ApplyMoveListsScalar(p, identity, blend);
      for (uint32_t word : p.pixels) EXPECT_EQ(word, 0xFDFDFDFDu) << "blend " << blend << " packed " << packed;
    }
  }
}

// The sizes include the 2 x 2 minimum, odd widths and the 256 limit. The blends reach past both
// ends of 0..32767. The packed copy is taken before the scalar call, so both start from identical
// pixels and lists.
TEST(Picture, PackedWarpMatchesTheScalarReferenceByteForByte) {
  std::mt19937 random(1234);
  const std::pair<int, int> sizes[] = {{2, 2}, {3, 5}, {17, 9}, {64, 48}, {256, 256}, {255, 3}};
  for (const auto& [width, height] : sizes) {
    for (int round = 0; round < 3; ++round) {
      Picture reference = MakePicture(width, height);
      for (uint32_t& word : reference.pixels) word = static_cast<uint32_t>(random());
      reference.moveList = RandomList(random, width, height);
      const std::vector<MoveEntry> second = RandomList(random, width, height);
      const int32_t blend = std::uniform_int_distribution<int>(-100, 33000)(random);
      Picture packed = reference;
      ApplyMoveListsScalar(reference, second, blend);
      ApplyMoveLists(packed, second, blend);
      ASSERT_EQ(packed.pixels, reference.pixels) << width << " x " << height << " blend " << blend;
    }
  }
}

// The channels average to (100 + 200) / 2 = 150, 75, (25 + 50) / 2 = 37 and alpha (255 + 0) / 2 =
// 127. Coordinates outside the 1 x 1 view must leave the pixel alone.
TEST(Picture, BlendPixelAveragesWithLowBitsCleared) {
  uint32_t pixel = PixelWord(100, 50, 25, 255);
  BlendPixel({&pixel, 1, 1}, 0, 0, PixelWord(200, 100, 50, 0));
  EXPECT_EQ(pixel, PixelWord(150, 75, 37, 127));
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) {
    BlendPixel({&pixel, 1, 1}, x, y, 0);
    EXPECT_EQ(pixel, PixelWord(150, 75, 37, 127));
  }
}

// Each test starts from an empty picture table, the fixed random seed and a cleared smoothed
// spectrum.
class PictureCommands : public testing::Test {
 protected:
  void SetUp() override {
    spriteState = {};
    spriteState.pictureRandomState = kPictureRandomSeed;
    ResetSmoothedSpectrum();
  }
  void TearDown() override { spriteState = {}; }
  // Builds two lists. The second build ends up as moveList and the first as nextMoveList, as the
  // later tests check. The returned reference lives inside the vector, so a further push_back may
  // reallocate it.
  Picture& Add(const std::string& name, int32_t width, int32_t height, uint8_t grey = 0) {
    spriteState.pictureTable.push_back(MakePicture(width, height, grey, grey, grey));
    spriteState.pictureTable.back().name = name;
    BuildMoveList(spriteState.pictureTable.back(), width * height, 2.5f, 0.1f, 1);
    BuildMoveList(spriteState.pictureTable.back(), width * height, 0.1f, 0.5f, 0);
    return spriteState.pictureTable.back();
  }
};

// 128 * 128 = 16384 entries at amount 0.1 give 1638 entries per frame, and amount 0 builds
// nothing. After ten frames 16380 are built and moveList is unchanged. The eleventh frame finishes
// the list, resets the progress and installs a list equal to a full build with rotation 3 and
// scaling 1.
TEST_F(PictureCommands, RefreshSpreadsTheRebuildOverFrames) {
  Picture& p = Add("FEED", 128, 128);
  const std::vector<MoveEntry> before = p.moveList;
  MoveListRefresh({"FEED", 0.0f, 1.0f, 3.0f, true});
  EXPECT_EQ(p.buildProgress, 0u);
  for (int frame = 1; frame <= 10; ++frame) {
    MoveListRefresh({"FEED", 0.1f, 1.0f, 3.0f, true});
    EXPECT_EQ(p.buildProgress, 1638u * frame);
  }
  EXPECT_EQ(p.moveList, before);
  MoveListRefresh({"FEED", 0.1f, 1.0f, 3.0f, true});
  EXPECT_EQ(p.buildProgress, 0u);
  EXPECT_NE(p.moveList, before);
  Picture fresh = MakePicture(128, 128);
  BuildMoveList(fresh, 128 * 128, 3.0f, 1.0f, 1);
  EXPECT_EQ(p.moveList, fresh.moveList);
}

// Negative and NaN amounts start no rebuild, and an empty name leaves the primary list exactly as
// Add built it.
TEST_F(PictureCommands, RefreshWithNegativeOrEmptyAmountRebuildsNothing) {
  Picture& p = Add("FEED", 16, 16);
  for (const float amount : {-0.5f, -1e9f, NAN}) {
    MoveListRefresh({"FEED", amount, 1.0f, 3.0f, true});
    EXPECT_EQ(p.buildProgress, 0u) << amount;
  }
  MoveListRefresh({"", 1.0f, 1.0f, 3.0f, true});  // an empty name selects no picture
  Picture fresh = MakePicture(16, 16);
  BuildMoveList(fresh, 256, 0.1f, 0.5f, 0);
  EXPECT_EQ(p.moveList, fresh.moveList);
}

// Takes the picture by value, so the caller's pixels stay untouched. This is the result of warping
// by its own list at blend 0.
std::vector<uint32_t> WarpedByOwnList(Picture copy) {
  const std::vector<MoveEntry> own = copy.moveList;
  ApplyMoveListsScalar(copy, own, 0);
  return copy.pixels;
}

// "OTHER" names no picture, so the render falls back to the picture's own primary list, whatever
// the other arguments are.
TEST_F(PictureCommands, RenderWithAnotherSecondNameWarpsByTheOwnPrimaryList) {
  std::mt19937 random(7);
  Picture& p = Add("SWIRL", 32, 32);
  for (uint32_t& word : p.pixels) word = static_cast<uint32_t>(random());
  const std::vector<uint32_t> want = WarpedByOwnList(p);
  MoveListRender({"SWIRL", "OTHER", 0.37f}, 11);
  EXPECT_EQ(p.pixels, want);
}

TEST_F(PictureCommands, RenderWithSameNamesBlendsTowardsTheNextList) {
  Picture& p = Add("SWIRL", 32, 32, 255);
  Picture want = p;
  // The render below, with 0.5 and frame 1, is expected to reach the full blend of 32767 towards
  // nextMoveList.
  ApplyMoveListsScalar(want, want.nextMoveList, 32767);  // sin(pi / 2) = 1
  MoveListRender({"SWIRL", "SWIRL", 0.5f}, 1);
  EXPECT_EQ(p.pixels, want.pixels);
}

// Only the 8 x 8 picture's pixels are checked. It must come out warped by its own list and never
// by the 64 x 64 picture's list.
TEST_F(PictureCommands, RenderNeverTakesTheListOfAPictureOfAnotherSize) {
  std::mt19937 random(9);
  Add("A", 64, 64);
  Picture& small = Add("AB", 8, 8);
  for (uint32_t& word : small.pixels) word = static_cast<uint32_t>(random());
  const std::vector<uint32_t> want = WarpedByOwnList(small);
  MoveListRender({"A", "X", 0.25f}, 3);
  EXPECT_EQ(spriteState.pictureTable[1].pixels, want);
}

// Copies of the picture drawn by each amount, to compare what the amounts draw.
std::vector<uint32_t> Drawn(int32_t style, int32_t amount) {
  // Reseeding makes every call draw from the same random sequence, so two results differ only by
  // style and amount.
  spriteState.pictureRandomState = kPictureRandomSeed;
  Picture p = MakePicture(64, 48);
  DrawPictureEffect(p, 100, style, amount, 0.01f);
  return p.pixels;
}

TEST_F(PictureCommands, SpectrumStylesDrawAtMost512ColumnsAndNothingForOneOrNone) {
  // Bands get a repeating pattern from 0 to 0.3, so the spectrum columns leave visible marks.
  for (int i = 0; i < kSpectrumBands; ++i) smoothedSpectrum[i] = 0.05f * (i % 7);
  const std::vector<uint32_t> untouched = MakePicture(64, 48).pixels;
  for (const int32_t style : {10, 11}) {
    // Amounts above 512 draw the same as 512, while 511 differs, so the cap sits exactly at 512.
    EXPECT_EQ(Drawn(style, 600), Drawn(style, 512)) << style;
    EXPECT_NE(Drawn(style, 512), Drawn(style, 511)) << style;
    for (const int32_t amount : {-7, 0, 1}) EXPECT_EQ(Drawn(style, amount), untouched) << style << " " << amount;
    EXPECT_NE(Drawn(style, 2), untouched) << style;
  }
}

TEST_F(PictureCommands, PatternsWithNegativeAmountDrawNothing) {
  const std::vector<uint32_t> untouched = MakePicture(64, 48).pixels;
  // A very negative amount must not wrap around into a huge pattern.
  for (const int32_t style : {0, 1}) {
    EXPECT_EQ(Drawn(style, -2000000000), untouched) << style;
    EXPECT_NE(Drawn(style, 4), untouched) << style;
  }
}

TEST(PictureDrawing, BitmapModes) {
  const uint32_t black = 0, red = PixelWord(200, 0, 0), dest = PixelWord(100, 100, 100, 255);
  struct Case { int32_t mode; uint32_t source; uint32_t want; };
  // Mode 0 copies even black and mode 1 skips black. Mode 2 averages, so red gives 150, 50, 50
  // with alpha 127. Mode 3 adds with saturation, so 200 + 100 gives 255. An unknown mode leaves
  // the destination as it was.
  const Case cases[] = {
      {0, black, black},
      {0, red, red},
      {1, black, dest},
      {1, red, red},
      {2, black, dest},
      {2, red, PixelWord(150, 50, 50, 127)},
      {3, red, PixelWord(255, 100, 100, 255)},
      {7, red, dest},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(4 * 4, dest);
    const uint32_t source[2] = {c.source, c.source};
    // The 2 x 1 source is centred at (3, 3), so its top-left is 3 - 2 / 2 = 2 and 3 - 1 / 2 = 3.
    BlitImage({pixels.data(), 4, 4}, source, 2, 1, 3, 3, c.mode);  // top-left corner at (2, 3)
    EXPECT_EQ(pixels[3 * 4 + 2], c.want) << "mode " << c.mode;
    EXPECT_EQ(pixels[3 * 4 + 3], c.want) << "mode " << c.mode;
    EXPECT_EQ(pixels[3 * 4 + 1], dest) << "mode " << c.mode;
  }
}

TEST(PictureDrawing, BitmapIsClippedAtEveryEdge) {
  std::vector<uint32_t> source(5 * 5);
  // Source words 1..25 make every copied pixel identify its source position, and 0 marks an
  // uncovered pixel.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i + 1);
  // Centres put the top-left at (cx - 2, cy - 2). That covers fully inside, overlaps past each
  // edge, and positions such as (6, 6) and (2, 7) that cover nothing.
  const std::pair<int, int> centres[] = {{0, 0}, {3, 3}, {-2, 1}, {5, 5}, {6, 6}, {-3, -3}, {2, 7}};
  for (const auto& [cx, cy] : centres) {
    std::vector<uint32_t> pixels(4 * 4, 0);
    BlitImage({pixels.data(), 4, 4}, source.data(), 5, 5, cx, cy, 0);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const int sx = x - (cx - 2), sy = y - (cy - 2);
        const bool covered = sx >= 0 && sx < 5 && sy >= 0 && sy < 5;
        EXPECT_EQ(pixels[y * 4 + x], covered ? source[sy * 5 + sx] : 0u) << cx << "," << cy << " at " << x << "," << y;
      }
    }
  }
}

TEST(PictureDrawing, JitterCircleStaysNearItsRadius) {
  spriteState.pictureRandomState = kPictureRandomSeed;
  std::vector<uint32_t> pixels(64 * 64, 0);
  DrawJitterCircle({pixels.data(), 64, 64}, 32, 32, 20, 0xFEFEFEu);
  int drawn = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (pixels[y * 64 + x] == 0) continue;
      ++drawn;
      EXPECT_NEAR(std::hypot(x - 32, y - 32), 20, 6) << x << "," << y;
    }
  }
  // A radius of 20 has a circumference near 126, so fewer than 60 pixels would leave visible gaps.
  EXPECT_GT(drawn, 60);
  const uint32_t state = spriteState.pictureRandomState;
  DrawJitterCircle({pixels.data(), 64, 64}, 32, 32, -1, 0xFFu);
  EXPECT_EQ(spriteState.pictureRandomState, state);  // a negative radius draws nothing
}

// Neither call may draw. An overflowing radius or far-off centre must not be walked pixel by
// pixel.
TEST(PictureDrawing, HugeCirclesOutsideThePictureReturnAtOnce) {
  std::vector<uint32_t> pixels(16 * 16, 0);
  DrawJitterCircle({pixels.data(), 16, 16}, 8, 8, 2000000000, 0xFFu);
  DrawJitterCircle({pixels.data(), 16, 16}, -2000000000, 8, 30, 0xFFu);
  EXPECT_EQ(pixels, std::vector<uint32_t>(16 * 16, 0));
}

// Each call multiplies the state by 22695477 modulo 2^32 and returns its upper 16 bits. The local
// copy starts where the test expects kPictureRandomSeed to put the engine.
TEST(PictureDrawing, RandomGeneratorFollowsItsRecurrence) {
  spriteState.pictureRandomState = kPictureRandomSeed;
  uint32_t state = 0xC31040;
  for (int i = 0; i < 5; ++i) {
    state *= 22695477u;
    EXPECT_EQ(NextPictureRandom(), state >> 16);
  }
}

}  // namespace
