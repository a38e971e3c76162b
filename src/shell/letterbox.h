// The letterbox of full-screen play: black bars of a fifth of the window's height below and above
// a picture of three fifths. The one place that knows these fractions, and so also the place that
// decides how a 4:3 picture becomes a frame of another shape for capture and export.
#pragma once

#include <cstdint>
#include <string>

struct LetterboxBand {
  int32_t y = 0;
  int32_t height = 0;
};

LetterboxBand LetterboxLowerBar(int32_t windowHeight);
LetterboxBand LetterboxUpperBar(int32_t windowHeight);
LetterboxBand LetterboxPicture(int32_t windowHeight);

// glScissor to the band over the whole window width.
void ScissorToBand(LetterboxBand band, int32_t windowWidth);

// How a frame of a requested size is made from the 4:3 picture the projection draws, never by
// stretching it: crop keeps the middle of a 4:3 picture that covers the frame (for a wide frame
// that cuts only black bar), pad shows the whole 4:3 picture inside the frame with black around
// it, band keeps only the letterbox band of a 4:3 picture as wide as the frame (2.22:1, no bars).
enum class FrameShape { kCrop, kPad, kBand };

// Names as the command line spells them; false for a name it does not know.
bool ParseFrameShape(const std::string& name, FrameShape& shape);
const char* FrameShapeName(FrameShape shape);

// Coordinates in GL's convention: x from the left, y from the bottom row.
struct FramePlan {
  int32_t renderWidth = 0, renderHeight = 0;  // the window the 4:3 picture is drawn in
  int32_t sourceX = 0, sourceY = 0;           // the part of it kept
  int32_t copyWidth = 0, copyHeight = 0;
  int32_t outputWidth = 0, outputHeight = 0;  // the frame written
  int32_t destX = 0, destY = 0;               // where the kept part lies in it; the rest is black
};

// The plan for a requested frame size (each side at least 1). A 4:3 size gives the picture as it
// is in crop and pad; band gives a frame as wide as asked and as high as the band, whatever height
// was asked.
FramePlan PlanFrame(int32_t width, int32_t height, FrameShape shape);
// A plan that keeps a window of that size as it is (the timedemo's).
FramePlan WholeWindowPlan(int32_t width, int32_t height);
// "1280x720 (crop of a 1280x960 picture)", for the summary that tells the user what they got.
std::string DescribeFramePlan(const FramePlan& plan, FrameShape shape);
