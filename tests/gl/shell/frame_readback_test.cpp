// Frames read back through pixel buffers and through plain reads: the same bytes, each slot
// holding its own frame, and nothing of the read-back left bound for the engine's other reads.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "shell/frame_readback.h"
#include "support/gl_test_window.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

void Fill(int x, int y, int width, int height, Rgb colour) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The whole window in one colour, one pixel in another at (x, y).
void DrawFrame(Rgb background, int x, int y, Rgb mark) {
  Fill(0, 0, kGlTestWidth, kGlTestHeight, background);
  Fill(x, y, 1, 1, mark);
}

Rgb At(const uint8_t* rgb, const FramePlan& plan, int x, int y) {
  const uint8_t* pixel = rgb + (static_cast<size_t>(y) * plan.outputWidth + x) * 3;
  return {pixel[0], pixel[1], pixel[2]};
}

void ExpectColour(Rgb got, Rgb wanted, const char* what) {
  EXPECT_EQ(got.r, wanted.r) << what;
  EXPECT_EQ(got.g, wanted.g) << what;
  EXPECT_EQ(got.b, wanted.b) << what;
}

GLint Integer(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

}  // namespace

TEST(FrameReadback, BothPathsGiveTheSameFramesSlotBySlot) {
  ASSERT_TRUE(PixelBuffersAvailable()) << "llvmpipe offers pixel buffer objects";
  const Rgb red{200, 10, 20}, blue{5, 30, 220}, white{255, 255, 255}, black{0, 0, 0};
  // A part of the window (x 10 to 109, y 20 to 69) inside a larger black frame, and the whole window.
  FramePlan inside;
  inside.renderWidth = kGlTestWidth;
  inside.renderHeight = kGlTestHeight;
  inside.sourceX = 10;
  inside.sourceY = 20;
  inside.copyWidth = 100;
  inside.copyHeight = 50;
  inside.outputWidth = 121;  // odd: rows are not 4-byte aligned
  inside.outputHeight = 60;
  inside.destX = 7;
  inside.destY = 4;
  const FramePlan whole = WholeWindowPlan(kGlTestWidth, kGlTestHeight);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (const FramePlan& plan : {inside, whole}) {
    std::vector<uint8_t> frames[2][2];  // [path][slot]
    for (const bool pixelBuffers : {true, false}) {
      FrameReadback readback;
      ASSERT_TRUE(OpenFrameReadback(readback, plan, pixelBuffers));
      EXPECT_EQ(readback.pixelBuffers, pixelBuffers);
      // Two frames in the two slots: the second read must not touch the first slot.
      DrawFrame(red, 12, 21, white);
      ReadFrameIntoSlot(readback, 0);
      DrawFrame(blue, 12, 21, black);
      ReadFrameIntoSlot(readback, 1);
      // The engine's own reads (the flares' depth test) go to memory, with its packing.
      EXPECT_EQ(Integer(GL_PIXEL_PACK_BUFFER_BINDING_ARB), 0);
      EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 4);
      EXPECT_EQ(Integer(GL_PACK_ROW_LENGTH), 0);
      for (int slot = 0; slot < 2; ++slot) {
        const uint8_t* pixels = SlotPixels(readback, slot);
        ASSERT_NE(pixels, nullptr);
        frames[pixelBuffers][slot].assign(pixels, pixels + FrameBytes(plan));
      }
      EXPECT_EQ(Integer(GL_PIXEL_PACK_BUFFER_BINDING_ARB), 0);
      // Read again after the slot was handed out and released: the black around stays black.
      ReleaseSlot(readback, 0);
      DrawFrame(red, 12, 21, white);
      ReadFrameIntoSlot(readback, 0);
      const uint8_t* again = SlotPixels(readback, 0);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(again, again + FrameBytes(plan)), frames[pixelBuffers][0]);
      CloseFrameReadback(readback);
    }
    EXPECT_EQ(frames[true][0], frames[false][0]);
    EXPECT_EQ(frames[true][1], frames[false][1]);
    const uint8_t* first = frames[false][0].data();
    const uint8_t* second = frames[false][1].data();
    // Window pixel (12, 21) lands at (12 - sourceX + destX, 21 - sourceY + destY).
    const int markX = 12 - plan.sourceX + plan.destX, markY = 21 - plan.sourceY + plan.destY;
    ExpectColour(At(first, plan, markX, markY), white, "mark of the first frame");
    ExpectColour(At(second, plan, markX, markY), black, "mark of the second frame");
    ExpectColour(At(first, plan, markX + 1, markY), red, "first frame");
    ExpectColour(At(second, plan, markX + 1, markY), blue, "second frame");
    ExpectColour(At(first, plan, plan.outputWidth - 1, plan.outputHeight - 1),
                 plan.destX + plan.copyWidth < plan.outputWidth ? black : red, "top right corner");
    if (plan.destX > 0) ExpectColour(At(first, plan, plan.destX - 1, markY), black, "left of the kept part");
  }
  // The window is shared with the other tests of this program.
  glClearColor(0, 0, 0, 0);
}
