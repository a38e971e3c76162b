// The hull of the texels a flare texture adds light with: small pictures drawn by hand (which
// texels count, the octagon's eight bounds), then the polygon a scissor is built from, checked
// against every texel that counts and against the corners it must leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gl/texel_hull.h"

namespace {

// A picture from rows of characters, first row first: '.' adds nothing (all zero), '#' adds
// (grey 200, alpha 255), 'a' has colour but alpha 0, 'c' has alpha but black colour.
std::vector<uint8_t> Picture(const std::vector<std::string>& rows) {
  std::vector<uint8_t> rgba;
  for (const std::string& row : rows)
    for (const char c : row) {
      const uint8_t grey = (c == '#' || c == 'a') ? 200 : 0;
      const uint8_t alpha = (c == '#' || c == 'c') ? 255 : 0;
      rgba.insert(rgba.end(), {grey, grey, grey, alpha});
    }
  return rgba;
}

TexelHull Hull(int32_t w, int32_t h, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY, int32_t minSum,
               int32_t maxSum, int32_t minDiff, int32_t maxDiff) {
  return {false, w, h, minX, maxX, minY, maxY, minSum, maxSum, minDiff, maxDiff};
}

TEST(TexelHull, CountsTheTexelsWhoseColourIsAboveZero) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    TexelHull expected;
  } cases[] = {
      {"nothing adds", {"....", "....", "...."}, {true, 4, 3}},
      {"alpha on black", {"cccc", "cccc", "cccc"}, {true, 4, 3}},
      // Filtered together, the two give colour and alpha: the coloured one counts.
      {"colour without alpha beside alpha on black", {"....", ".ac.", "...."}, Hull(4, 3, 1, 1, 1, 1, 2, 2, 0, 0)},
      {"one texel", {"....", "....", "..#."}, Hull(4, 3, 2, 2, 2, 2, 4, 4, 0, 0)},
      {"every texel", {"###", "###"}, Hull(3, 2, 0, 2, 0, 1, 0, 3, -1, 2)},
      // A ring: the box is the whole picture, the diagonals cut its empty corners.
      {"ring",
       {"..##..",  //
        ".#..#.",  //
        "#....#",  //
        "#....#",  //
        ".#..#.",  //
        "..##.."},
       Hull(6, 6, 0, 5, 0, 5, 2, 8, -3, 3)},
      {"diagonal line", {"#...", ".#..", "..#."}, Hull(4, 3, 0, 2, 0, 2, 0, 4, 0, 0)},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> rgba = Picture(c.rows);
    const int32_t w = static_cast<int32_t>(c.rows[0].size()), h = static_cast<int32_t>(c.rows.size());
    EXPECT_EQ(FindTexelHull(rgba.data(), w, h), c.expected) << c.name;
  }
  EXPECT_TRUE(FindTexelHull(nullptr, 4, 4).empty);
  EXPECT_EQ(HullCorners(TexelHull{true, 4, 4}, nullptr), 0);
}

// Whether (x, y), in texels, lies inside the polygon (texture coordinates) or on its edge.
bool Inside(const float (*corners)[2], int count, double w, double h, double x, double y) {
  for (int i = 0; i < count; ++i) {
    const double ax = corners[i][0] * w, ay = corners[i][1] * h;
    const double bx = corners[(i + 1) % count][0] * w, by = corners[(i + 1) % count][1] * h;
    if ((bx - ax) * (y - ay) - (by - ay) * (x - ax) < -1e-6) return false;
  }
  return true;
}

TEST(TexelHull, PolygonHoldsEveryTexelThatAddsWithATexelOfMarginAndCutsEmptyCorners) {
  // A disc in a 64 x 64 picture, the shape of the production's glow.
  const int n = 64;
  std::vector<uint8_t> rgba(n * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
      if (dx * dx + dy * dy < 30 * 30) std::fill_n(&rgba[(y * n + x) * 4], 4, uint8_t{255});
    }
  const TexelHull hull = FindTexelHull(rgba.data(), n, n);
  float corners[kHullMaxCorners][2];
  const int count = HullCorners(hull, corners);
  ASSERT_EQ(count, 8);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (rgba[(y * n + x) * 4] == 0) continue;
      // The texel and the band of one texel around it, where a linear filter still reaches it.
      for (const double px : {x - 1.0, x + 2.0})
        for (const double py : {y - 1.0, y + 2.0})
          EXPECT_TRUE(Inside(corners, count, n, n, std::clamp(px, 0.0, 64.0), std::clamp(py, 0.0, 64.0)))
              << "texel " << x << ", " << y;
    }
  for (const auto& [x, y] : {std::pair{0.5, 0.5}, {63.5, 0.5}, {0.5, 63.5}, {63.5, 63.5}, {6.0, 6.0}})
    EXPECT_FALSE(Inside(corners, count, n, n, x, y)) << x << ", " << y;
  // Never past the texture.
  for (int i = 0; i < count; ++i) {
    EXPECT_GE(corners[i][0], 0.0f);
    EXPECT_LE(corners[i][0], 1.0f);
    EXPECT_GE(corners[i][1], 0.0f);
    EXPECT_LE(corners[i][1], 1.0f);
  }
  // A texture that adds everywhere keeps its four corners.
  const std::vector<uint8_t> full(8 * 4 * 4, 255);
  EXPECT_EQ(HullCorners(FindTexelHull(full.data(), 8, 4), corners), 4);
}

TEST(TexelHull, KnownUntilForgotten) {
  const TexelHull hull = Hull(4, 4, 1, 2, 1, 2, 2, 4, -1, 1);
  EXPECT_EQ(KnownTexelHull(7001), nullptr);
  RecordTexelHull(7001, hull);
  ASSERT_NE(KnownTexelHull(7001), nullptr);
  EXPECT_EQ(*KnownTexelHull(7001), hull);
  ForgetTexelHull(7001);
  EXPECT_EQ(KnownTexelHull(7001), nullptr);
}

}  // namespace
