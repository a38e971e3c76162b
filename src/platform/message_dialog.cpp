// The FLTK dialogs behind ShowWarning and AskYesNo.
#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include "platform/message_box.h"
#include "platform/x_display.h"

namespace {

bool FltkDialog(const std::string& body, const std::string& caption, bool question) {
  // FLTK ends the process when it cannot open the display, so ask X first.
  if (!XDisplayAvailable()) return false;
  fl_message_title(caption.c_str());
  if (!question) {
    fl_alert("%s", body.c_str());
    return false;
  }
  // fl_choice numbers its buttons from the left: 0 = "No", 1 = "Yes".
  return fl_choice("%s", "No", "Yes", nullptr, body.c_str()) == 1;
}

}  // namespace

void EnableMessageDialogs() { SetMessageDialog(FltkDialog); }
