// Warnings name the setting to change only when someone at the screen can change it.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string shownBody;

bool RecordingDialog(const std::string& body, const std::string&, bool) {
  shownBody = body;
  return false;
}

}  // namespace

TEST(MessageBox, AdviceOnlyForAPersonAtTheScreen) {
  const struct {
    bool batch;
    std::string printed, shown;
  } cases[] = {
      {false, "Warning: Slow.\nPick another.\n", "Slow.\nPick another."},
      // Capture, export, benchmark and --batch: one line on stderr, no dialog, no advice.
      {true, "Warning: Slow.\n", ""},
  };
  SetMessageDialog(RecordingDialog);
  for (const auto& c : cases) {
    shownBody.clear();
    SetMessageBatchMode(c.batch);
    testing::internal::CaptureStderr();
    ShowWarning("Slow.", "Warning", "Pick another.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.batch;
    EXPECT_EQ(shownBody, c.shown) << c.batch;
  }
  SetMessageDialog(nullptr);
  SetMessageBatchMode(false);
}
