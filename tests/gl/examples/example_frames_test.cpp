// Chosen frames of every example, captured small under every capability set the engine can be
// told to play with, compared with the pictures in reference/EXAMPLE/SET/ (or reference/EXAMPLE/all/
// where a set draws the frame as with every capability). A frame that does not
// match is written with a picture of the difference to failed/ in this test's build folder.
// A change meant to alter the pictures updates them with one command (look at them before
// committing):
//   GLZEPH_UPDATE_REFERENCES=1 xvfb-run -a ctest --test-dir build -R gl_examples
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/frame_compare.h"

namespace {

namespace fs = std::filesystem;

struct ExampleFrames {
  const char* example;
  double fromSeconds;  // the capture renders every frame from here, so carried state is as in playback
  int step;            // and keeps every step-th frame up to the last one
  int frames;
};

constexpr ExampleFrames kExamples[] = {
    {"formats", 1, 240, 2},
    {"landscape", 2, 186, 3},  // the dunes alone, the water under the sand, the heat haze
    {"maps", 1, 300, 2},
    {"materials", 1, 300, 2},
    {"motion", 1, 300, 2},  // the second frame is through the second camera
    {"pictures", 1, 180, 2},  // the images drawn and streaming outward
    {"softfur", 1, 180, 2},
    {"sprites", 1, 240, 2},  // the second frame shows the second material
};

constexpr const char* kCapabilitySets[] = {
    "all", "no-dot3", "no-combine", "no-multitexture", "no-env-add", "no-stencil", "no-lock-arrays", "minimal",
};

std::string FrameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return name;
}

// Captures the example's frames under one capability set into dir; false when the engine failed.
bool Capture(const ExampleFrames& example, const std::string& set, const fs::path& dir) {
  const double to = example.fromSeconds + double(example.step * (example.frames - 1)) / 60.0;
  const std::string command = (BinaryDir() / "src/shell/glzeph").string() + " --data " +
                              (BinaryDir() / "examples" / example.example).string() + " --gl-caps " + set +
                              " --capture " + dir.string() + " --from " + std::to_string(example.fromSeconds) +
                              " --to " + std::to_string(to) + " --step " + std::to_string(example.step) +
                              " --size 160x120 > " + (dir / "engine.log").string() + " 2>&1";
  return std::system(command.c_str()) == 0;
}

void CompareWithReference(const fs::path& captured, const fs::path& reference, const fs::path& failedAs) {
  PngImage got, want;
  std::string error;
  ASSERT_TRUE(ReadPng(captured.string(), got, error)) << error;
  ASSERT_TRUE(ReadPng(reference.string(), want, error)) << error << " (make it with GLZEPH_UPDATE_REFERENCES=1)";
  if (FramesMatch(got, want)) return;
  fs::create_directories(failedAs.parent_path());
  fs::copy_file(captured, failedAs.string() + ".png", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(WritePng(failedAs.string() + "-diff.png", DifferencePicture(got, want), error)) << error;
  ADD_FAILURE() << captured.filename() << " differs from " << reference << " in " << DifferingPixels(got, want)
                << " pixels; see " << failedAs.string() << ".png and -diff.png";
}

// Writes the captured frame as the set's reference, unless it matches the frame drawn with every
// capability (then any old picture of the set goes).
void UpdateReference(const fs::path& captured, const fs::path& withAll, const fs::path& reference) {
  if (reference != withAll && fs::exists(withAll)) {
    PngImage got, all;
    std::string error;
    ASSERT_TRUE(ReadPng(captured.string(), got, error)) << error;
    ASSERT_TRUE(ReadPng(withAll.string(), all, error)) << error;
    if (FramesMatch(got, all)) {
      fs::remove(reference);
      return;
    }
  }
  fs::create_directories(reference.parent_path());
  fs::copy_file(captured, reference, fs::copy_options::overwrite_existing);
}

TEST(ExampleFrames, EveryExampleHasChosenFrames) {
  std::set<std::string> chosen;
  for (const ExampleFrames& example : kExamples) chosen.insert(example.example);
  for (const fs::directory_entry& entry : fs::directory_iterator(SourceDir() / "examples")) {
    if (entry.is_directory()) {
      EXPECT_TRUE(chosen.count(entry.path().filename().string())) << entry.path() << " has no frames in kExamples";
    }
  }
}

TEST(ExampleFrames, MatchTheirReferencesUnderEveryCapabilitySet) {
  const bool update = std::getenv("GLZEPH_UPDATE_REFERENCES") != nullptr;
  const fs::path failed = BinaryDir() / "tests/gl/examples/failed";
  for (const ExampleFrames& example : kExamples) {
    for (const char* set : kCapabilitySets) {
      SCOPED_TRACE(std::string(example.example) + " under " + set);
      const fs::path dir = ScratchDir(std::string("example-") + example.example + "-" + set);
      ASSERT_TRUE(Capture(example, set, dir)) << "the engine failed; see " << (dir / "engine.log");
      const fs::path examples = SourceDir() / "tests/gl/examples/reference" / example.example;
      const int first = int(example.fromSeconds * 60 + 0.5);
      for (int k = 0; k < example.frames; ++k) {
        const std::string name = FrameName(first + k * example.step);
        // A set whose frame looks as it does with every capability keeps no picture of its own.
        fs::path reference = examples / set / name;
        if (!fs::exists(reference)) reference = examples / "all" / name;
        if (update) {
          UpdateReference(dir / name, examples / "all" / name, examples / set / name);
          continue;
        }
        CompareWithReference(dir / name, reference,
                             failed / (std::string(example.example) + "-" + set + "-" + name.substr(0, 12)));
      }
    }
  }
}

// A relative capture folder is where the user stands, not inside the production --data names.
TEST(ExampleFrames, RelativeCaptureFolderIsTakenFromWhereTheUserStands) {
  const fs::path here = ScratchDir("example-relative-capture");
  const fs::path example = BinaryDir() / "examples" / kExamples[0].example;
  const std::string command = "cd " + here.string() + " && " + (BinaryDir() / "src/shell/glzeph").string() +
                              " --data " + example.string() +
                              " --capture frames --from 1 --to 1 --size 64x48 > engine.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (here / "engine.log");
  EXPECT_TRUE(fs::exists(here / "frames" / FrameName(60)));
  EXPECT_FALSE(fs::exists(example / "frames"));
}

}  // namespace
