#include "shell/benchmark_plot.h"

#include <gtest/gtest.h>

namespace {

struct Pixel {
  int r, g, b;
};

Pixel At(const PngImage& image, int x, int y) {
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

// The column holding a pixel of the colour, or -1.
int ColumnWith(const PngImage& image, Pixel colour) {
  for (int x = 0; x < image.width; ++x)
    for (int y = 0; y < image.height; ++y) {
      const Pixel p = At(image, x, y);
      if (p.r == colour.r && p.g == colour.g && p.b == colour.b) return x;
    }
  return -1;
}

}  // namespace

TEST(BenchmarkPlot, ScaleCoversTheSlowFramesButNotOneStall) {
  EXPECT_NEAR(PlotTopMs(std::vector<double>(100, 0.005)), 2000.0 / 60, 1e-9);  // at least two frames
  EXPECT_NEAR(PlotTopMs(std::vector<double>(100, 0.030)), 3000.0 / 60, 1e-9);  // 37.5 ms: three frames
  std::vector<double> stall(1000, 0.010);
  stall[500] = 0.420;  // one frame of 420 ms among 1000: the slowest 1 % is 10 frames, mean 51 ms
  EXPECT_LT(PlotTopMs(stall), 0.420 * 1000);
}

TEST(BenchmarkPlot, OnePointAFrameAndAMarkAtEachSection) {
  std::vector<double> seconds(1000, 0.008);
  seconds[700] = 0.030;  // the one slow frame: red
  const PngImage image = PlotFrameTimes(seconds, 100, {{0, 599}, {600, 1200}});
  EXPECT_EQ(image.channels, 3);
  EXPECT_EQ(image.width, 1000 + 16);
  EXPECT_EQ(image.height, 360 + 16);
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 3);
  // Frame i of 1000 on 1000 columns is at column 8 + i * 999 / 999.
  EXPECT_EQ(ColumnWith(image, {240, 70, 60}), 8 + 700);
  // The second section starts at frame 600, index 500; the first starts before the range.
  EXPECT_EQ(ColumnWith(image, {70, 110, 230}), 8 + 500);
  // Fewer frames than the narrowest plot are spread over it; a single one does not divide by zero.
  EXPECT_EQ(PlotFrameTimes({0.01, 0.02}, 0, {}).width, 600 + 16);
  EXPECT_EQ(PlotFrameTimes({0.01}, 0, {}).width, 600 + 16);
  EXPECT_EQ(PlotFrameTimes({}, 0, {{0, 10}}).width, 600 + 16);
}
