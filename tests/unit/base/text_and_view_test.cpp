// Names compare upper-cased byte by byte whatever the locale, and the camera's axes that
// billboards are spanned by.
#include <gtest/gtest.h>

#include <string>

#include "base/camera_view.h"
#include "base/text_case.h"

TEST(TextCase, OnlyPlainLettersChange) {
  const struct {
    std::string text, upper;
  } cases[] = {
      {"", ""},
      {"Spot-a", "SPOT-A"},
      // The neighbours of a and z, and bytes above 127 (Latin-1 and UTF-8 letters), stay.
      {"`az{@AZ[", "`AZ{@AZ["},
      {"Spot\xe4-a", "SPOT\xe4-A"},
      {"k\xc3\xa4se", "K\xc3\xa4SE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCased(c.text), c.upper) << c.text;
    std::string inPlace = c.text;
    UpperCaseLetters(inPlace);
    EXPECT_EQ(inPlace, c.upper) << c.text;
  }
}

TEST(CameraView, AxesOfACamera) {
  const struct {
    Vec3 eye, target;
    CameraAxes axes;
  } cases[] = {
      // A level camera: up is +z, side is to its left.
      {{0, 0, 0}, {5, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{2, 3, 1}, {2, -1, 1}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      // Straight down there is no side to take: the billboard collapses instead of turning NaN.
      {{0, 0, 9}, {0, 0, 1}, {{0, 0, -1}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    const CameraAxes axes = CameraAxesOf(c.eye, c.target);
    EXPECT_EQ(axes.dir, c.axes.dir);
    EXPECT_EQ(axes.side, c.axes.side);
    EXPECT_EQ(axes.up, c.axes.up);
  }
}
