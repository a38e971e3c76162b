#include "platform/message_box.h"

#include <algorithm>

#include "base/report.h"

namespace {

bool batchMode = false;
MessageDialog dialog = nullptr;

// Message texts break lines with a lone CR, the one line break every message is written with;
// a terminal and the dialogs want LF.
std::string WithLineFeeds(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

bool Report(const std::string& text, const std::string& caption, bool question, const std::string& advice) {
  const bool personAtScreen = !batchMode && dialog != nullptr;
  const std::string body = WithLineFeeds(personAtScreen && !advice.empty() ? text + "\r" + advice : text);
  WriteReportLine(caption + ": " + body);
  if (!personAtScreen) return false;
  return dialog(body, caption, question);
}

}  // namespace

void SetMessageBatchMode(bool batch) { batchMode = batch; }

void SetMessageDialog(MessageDialog newDialog) { dialog = newDialog; }

void ShowWarning(const std::string& text, const std::string& caption, const std::string& advice) {
  Report(text, caption, false, advice);
}

bool AskYesNo(const std::string& text, const std::string& caption) { return Report(text, caption, true, ""); }
