// Reference frames of the production's 3D finale, captured by the engine and compared with the
// PNGs in reference/ with a tolerance (llvmpipe rounding may move a few edge pixels). When a change
// is meant to alter them, regenerate and look at them before committing:
//   GLZEPH_UPDATE_REFERENCES=1 ctest --test-dir build -R gl_shell   (under xvfb-run)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/png_io.h"
#include "support/fixtures.h"
#include "support/frame_compare.h"

namespace {

struct ReferenceFrame {
  const char* scene;
  double seconds;
  const char* file;  // frame_NNNNNN.png of the capture, NNNNNN = round(seconds x 60)
};
// Each capture starts a second early, so that one-time work of a layer's first frame (a GRAB's
// snapshot) is not what the reference shows.

constexpr ReferenceFrame kFrames[] = {
    {"planet", 80.0, "frame_004800.png"},
    {"temple", 88.0, "frame_005280.png"},
    {"morph", 100.0, "frame_006000.png"},
};

TEST(ProductionFrames, FinaleScenesMatchTheirReferences) {
  const bool update = std::getenv("GLZEPH_UPDATE_REFERENCES") != nullptr;
  for (const ReferenceFrame& frame : kFrames) {
    SCOPED_TRACE(frame.scene);
    const auto dir = ScratchDir(std::string("frames-") + frame.scene);
    const std::string command = (BinaryDir() / "src/shell/glzeph").string() + " --data " +
                                (BinaryDir() / "run").string() + " --capture " + dir.string() + " --from " +
                                std::to_string(frame.seconds - 1) + " --to " + std::to_string(frame.seconds) +
                                " --step 60 --size 320x240 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto captured = dir / frame.file;
    const auto reference = SourceDir() / "tests/gl/shell/reference" / (std::string(frame.scene) + ".png");
    if (update) {
      std::filesystem::copy_file(captured, reference, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    PngImage got, want;
    std::string error;
    ASSERT_TRUE(ReadPng(captured.string(), got, error)) << error;
    ASSERT_TRUE(ReadPng(reference.string(), want, error)) << error;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.channels, want.channels);
    EXPECT_TRUE(FramesMatch(got, want)) << DifferingPixels(got, want) << " pixels differ";
  }
}

}  // namespace
