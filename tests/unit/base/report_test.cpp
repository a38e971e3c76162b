// Every line the engine says on stderr names the program and the part that speaks, and a
// warning meant once is said once until the program starts again.
#include "base/report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string Said(const std::function<void()>& speak) {
  testing::internal::CaptureStderr();
  speak();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Report, LinesNameProgramAndModule) {
  const struct {
    std::function<void()> speak;
    std::string line;
  } cases[] = {
      {[] { Note("capture", "removed 3 frames"); }, "glzeph: capture: removed 3 frames\n"},
      {[] { Warn("scene", "DEFS.INI, line 3: refused"); }, "glzeph: scene: DEFS.INI, line 3: refused\n"},
      // A text that ends its own line gets no empty line after it.
      {[] { Warn("display", "no display.\nTry this"); }, "glzeph: display: no display.\nTry this\n"},
      {[] { Warn("display", "usage follows\n"); }, "glzeph: display: usage follows\n"},
      {[] { WriteReportLine("Warning: Slow."); }, "Warning: Slow.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(c.speak), c.line);
}

TEST(Report, WarnOnceSpeaksOncePerKeyUntilProgramStart) {
  reportState = {};
  EXPECT_EQ(Said([] { WarnOnce("stencil", "render", "no stencil"); }), "glzeph: render: no stencil\n");
  // The key decides, not the text: a second text under the same key stays unsaid.
  EXPECT_EQ(Said([] { WarnOnce("stencil", "render", "no stencil, again"); }), "");
  EXPECT_EQ(Said([] { WarnOnce("budget 1", "scene", "over budget"); }), "glzeph: scene: over budget\n");
  EXPECT_FALSE(WarnOnce("budget 1", "scene", "over budget"));
  reportState = {};
  EXPECT_TRUE(WarnOnce("stencil", "render", "no stencil"));
  reportState = {};
}
