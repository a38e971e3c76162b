// How capture and export make frames of any shape from the 4:3 picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/letterbox.h"

TEST(FramePlan, SizesAndCropsForEachShape) {
  const struct {
    int32_t width, height;
    FrameShape shape;
    FramePlan plan;  // render, source, copy, output, destination
  } cases[] = {
      // 4:3 sizes are drawn and kept as they are, except for the band.
      {640, 480, FrameShape::kCrop, {640, 480, 0, 0, 640, 480, 640, 480, 0, 0}},
      {640, 480, FrameShape::kPad, {640, 480, 0, 0, 640, 480, 640, 480, 0, 0}},
      {640, 480, FrameShape::kBand, {640, 480, 0, 96, 640, 288, 640, 288, 0, 0}},
      // 16:9 cut from a 4:3 picture as wide: only rows of the black bars go.
      {1280, 720, FrameShape::kCrop, {1280, 960, 0, 120, 1280, 720, 1280, 720, 0, 0}},
      {1920, 1080, FrameShape::kCrop, {1920, 1440, 0, 180, 1920, 1080, 1920, 1080, 0, 0}},
      // ... or a 4:3 picture as high, black at the sides.
      {1280, 720, FrameShape::kPad, {960, 720, 0, 0, 960, 720, 1280, 720, 160, 0}},
      // The band alone: as wide as asked, as high as the band, whatever height was asked.
      {1280, 720, FrameShape::kBand, {1280, 960, 0, 192, 1280, 576, 1280, 576, 0, 0}},
      {1920, 864, FrameShape::kBand, {1920, 1440, 0, 288, 1920, 864, 1920, 864, 0, 0}},
      // Taller than 4:3: crop cuts the sides, pad puts black above and below.
      {480, 640, FrameShape::kCrop, {853, 640, 186, 0, 480, 640, 480, 640, 0, 0}},
      {480, 640, FrameShape::kPad, {480, 360, 0, 0, 480, 360, 480, 640, 0, 140}},
      // An odd difference leaves the extra row on the far side.
      {100, 74, FrameShape::kCrop, {100, 75, 0, 0, 100, 74, 100, 74, 0, 0}},
      {1, 1, FrameShape::kCrop, {1, 1, 0, 0, 1, 1, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const FramePlan p = PlanFrame(c.width, c.height, c.shape);
    const FramePlan& e = c.plan;
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + FrameShapeName(c.shape);
    EXPECT_EQ(p.renderWidth, e.renderWidth) << what;
    EXPECT_EQ(p.renderHeight, e.renderHeight) << what;
    EXPECT_EQ(p.sourceX, e.sourceX) << what;
    EXPECT_EQ(p.sourceY, e.sourceY) << what;
    EXPECT_EQ(p.copyWidth, e.copyWidth) << what;
    EXPECT_EQ(p.copyHeight, e.copyHeight) << what;
    EXPECT_EQ(p.outputWidth, e.outputWidth) << what;
    EXPECT_EQ(p.outputHeight, e.outputHeight) << what;
    EXPECT_EQ(p.destX, e.destX) << what;
    EXPECT_EQ(p.destY, e.destY) << what;
  }
}

// The plan drives a glReadPixels into a buffer of the output's size: every rectangle must lie
// inside what it is read from and written to, and the picture must stay 4:3, for any size the
// command line lets through.
TEST(FramePlan, RectanglesStayInsideForEverySize) {
  const int32_t sides[] = {1, 2, 3, 5, 64, 99, 100, 480, 481, 640, 720, 1023, 1080, 1920, 4096, 16384};
  for (const FrameShape shape : {FrameShape::kCrop, FrameShape::kPad, FrameShape::kBand})
    for (const int32_t width : sides)
      for (const int32_t height : sides) {
        const FramePlan p = PlanFrame(width, height, shape);
        const std::string what = std::to_string(width) + "x" + std::to_string(height) + " " + FrameShapeName(shape);
        ASSERT_GE(p.copyWidth, 1) << what;
        ASSERT_GE(p.copyHeight, 1) << what;
        ASSERT_GE(p.sourceX, 0) << what;
        ASSERT_GE(p.sourceY, 0) << what;
        ASSERT_LE(p.sourceX + p.copyWidth, p.renderWidth) << what;
        ASSERT_LE(p.sourceY + p.copyHeight, p.renderHeight) << what;
        ASSERT_GE(p.destX, 0) << what;
        ASSERT_GE(p.destY, 0) << what;
        ASSERT_LE(p.destX + p.copyWidth, p.outputWidth) << what;
        ASSERT_LE(p.destY + p.copyHeight, p.outputHeight) << what;
        // 4:3 to within the rounding of one side.
        ASSERT_LE(std::abs(int64_t{p.renderWidth} * 3 - int64_t{p.renderHeight} * 4), 3) << what;
        if (shape != FrameShape::kBand) {
          ASSERT_EQ(p.outputWidth, width) << what;
          ASSERT_EQ(p.outputHeight, height) << what;
        }
      }
}

TEST(FramePlan, NamesAndDescriptions) {
  for (const char* name : {"crop", "pad", "band"}) {
    FrameShape shape = FrameShape::kCrop;
    ASSERT_TRUE(ParseFrameShape(name, shape)) << name;
    EXPECT_STREQ(FrameShapeName(shape), name);
  }
  FrameShape shape = FrameShape::kPad;
  EXPECT_FALSE(ParseFrameShape("Crop", shape));
  EXPECT_FALSE(ParseFrameShape("", shape));
  EXPECT_EQ(shape, FrameShape::kPad);
  EXPECT_EQ(DescribeFramePlan(PlanFrame(640, 480, FrameShape::kCrop), FrameShape::kCrop), "640x480");
  EXPECT_EQ(DescribeFramePlan(PlanFrame(1280, 720, FrameShape::kBand), FrameShape::kBand),
            "1280x576 (the letterbox band of a 1280x960 picture)");
  EXPECT_EQ(DescribeFramePlan(PlanFrame(1280, 720, FrameShape::kPad), FrameShape::kPad),
            "1280x720 (a 960x720 picture with black around it)");
}
