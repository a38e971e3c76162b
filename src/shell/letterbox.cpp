#include "shell/letterbox.h"

#include <GL/gl.h>

#include "data/convert.h"

LetterboxBand LetterboxLowerBar(int32_t windowHeight) { return {0, RoundHalfEven(0.2 * windowHeight)}; }

LetterboxBand LetterboxUpperBar(int32_t windowHeight) {
  return {RoundHalfEven(0.8 * windowHeight), RoundHalfEven(0.2 * windowHeight)};
}

LetterboxBand LetterboxPicture(int32_t windowHeight) {
  return {RoundHalfEven(0.2 * windowHeight), RoundHalfEven(0.6 * windowHeight)};
}

void ScissorToBand(LetterboxBand band, int32_t windowWidth) { glScissor(0, band.y, windowWidth, band.height); }

namespace {

constexpr struct {
  FrameShape shape;
  const char* name;
} kShapeNames[] = {{FrameShape::kCrop, "crop"}, {FrameShape::kPad, "pad"}, {FrameShape::kBand, "band"}};

int32_t FourThirdsHeight(int32_t width) { return RoundHalfEven(width * 3.0 / 4.0); }
int32_t FourThirdsWidth(int32_t height) { return RoundHalfEven(height * 4.0 / 3.0); }

}  // namespace

bool ParseFrameShape(const std::string& name, FrameShape& shape) {
  for (const auto& entry : kShapeNames)
    if (name == entry.name) {
      shape = entry.shape;
      return true;
    }
  return false;
}

const char* FrameShapeName(FrameShape shape) {
  for (const auto& entry : kShapeNames)
    if (entry.shape == shape) return entry.name;
  return "?";
}

FramePlan WholeWindowPlan(int32_t width, int32_t height) {
  return {width, height, 0, 0, width, height, width, height, 0, 0};
}

FramePlan PlanFrame(int32_t width, int32_t height, FrameShape shape) {
  // 64-bit: sides reach 16384 on the command line.
  const bool wide = int64_t{width} * 3 >= int64_t{height} * 4;
  FramePlan plan = WholeWindowPlan(width, height);
  switch (shape) {
    case FrameShape::kCrop:
      if (wide) {
        plan.renderHeight = FourThirdsHeight(width);
        plan.sourceY = (plan.renderHeight - height) / 2;
      } else {
        plan.renderWidth = FourThirdsWidth(height);
        plan.sourceX = (plan.renderWidth - width) / 2;
      }
      break;
    case FrameShape::kPad:
      if (wide) {
        plan.renderWidth = plan.copyWidth = FourThirdsWidth(height);
        plan.destX = (width - plan.renderWidth) / 2;
      } else {
        plan.renderHeight = plan.copyHeight = FourThirdsHeight(width);
        plan.destY = (height - plan.renderHeight) / 2;
      }
      break;
    case FrameShape::kBand: {
      plan.renderHeight = FourThirdsHeight(width);
      const LetterboxBand band = LetterboxPicture(plan.renderHeight);
      plan.sourceY = band.y;
      plan.copyHeight = plan.outputHeight = band.height;
      break;
    }
  }
  return plan;
}

std::string DescribeFramePlan(const FramePlan& plan, FrameShape shape) {
  const std::string output = std::to_string(plan.outputWidth) + "x" + std::to_string(plan.outputHeight);
  if (plan.renderWidth == plan.outputWidth && plan.renderHeight == plan.outputHeight) return output;
  const std::string picture = std::to_string(plan.renderWidth) + "x" + std::to_string(plan.renderHeight);
  switch (shape) {
    case FrameShape::kCrop:
      return output + " (the middle of a " + picture + " picture)";
    case FrameShape::kPad:
      return output + " (a " + picture + " picture with black around it)";
    case FrameShape::kBand:
      return output + " (the letterbox band of a " + picture + " picture)";
  }
  return output;
}
