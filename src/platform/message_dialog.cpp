// The FLTK dialogs behind ShowWarning and AskYesNo. A dialog shows above the engine's window
// (which may cover the whole screen) and is gone from the X server when it returns: the engine
// goes back to its GLUT loop and never lets FLTK run again, so nothing is left to a later flush.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <GL/glx.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <utility>

#include "platform/message_box.h"
#include "platform/x_display.h"

namespace {

constexpr int kMargin = 10;
constexpr int kIconSide = 50;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kTextWidthLimit = 600;

// Asks the window manager to keep the dialog above other windows and raises it; without a window
// manager (Xvfb) the raise alone decides.
void KeepAbove(Fl_Window& window, Window owner) {
  Display* display = fl_display;
  const Window dialog = fl_xid(&window);
  if (owner != 0) XSetTransientForHint(display, dialog, owner);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = dialog;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XRaiseWindow(display, dialog);
  XFlush(display);
}

// Centred on the engine's window when there is one (the message is about it), else on the screen;
// always wholly on the screen.
std::pair<int, int> Placement(Display* glDisplay, Window owner, int width, int height) {
  int x = (Fl::w() - width) / 2, y = (Fl::h() - height) / 2;
  XWindowAttributes attributes;
  int ownerX = 0, ownerY = 0;
  Window child = 0;
  if (owner != 0 && XGetWindowAttributes(glDisplay, owner, &attributes) != 0 &&
      XTranslateCoordinates(glDisplay, owner, DefaultRootWindow(glDisplay), 0, 0, &ownerX, &ownerY, &child) != 0) {
    x = ownerX + (attributes.width - width) / 2;
    y = ownerY + (attributes.height - height) / 2;
  }
  return {std::clamp(x, 0, std::max(0, Fl::w() - width)), std::clamp(y, 0, std::max(0, Fl::h() - height))};
}

struct Answer {
  bool given = false;
  bool yes = false;
};

void OnYes(Fl_Widget*, void* data) { *static_cast<Answer*>(data) = {true, true}; }

// Also the window's close button: a warning has nothing else to answer.
void OnNo(Fl_Widget*, void* data) { *static_cast<Answer*>(data) = {true, false}; }

bool FltkDialog(const std::string& body, const std::string& caption, bool question) {
  // FLTK ends the process when it cannot open the display, so ask X first.
  if (!XDisplayAvailable()) return false;
  fl_open_display();
  // The engine's window, when one is open: its map requests reach the server before the dialog's,
  // so that it cannot come up on top of the dialog.
  Display* glDisplay = glXGetCurrentDisplay();
  const Window owner = glDisplay != nullptr ? glXGetCurrentDrawable() : 0;
  if (glDisplay != nullptr) XSync(glDisplay, False);

  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textWidth = kTextWidthLimit, textHeight = 0;
  fl_measure(body.c_str(), textWidth, textHeight);
  // The box draws its label a few pixels in from its edges: without the slack lines wrap again.
  textWidth = std::max(textWidth + kMargin, 2 * kButtonWidth + kMargin);
  textHeight = std::max(textHeight, kIconSide);
  const int width = 3 * kMargin + kIconSide + textWidth;
  const int height = 3 * kMargin + textHeight + kButtonHeight;

  Answer answer;
  const auto [x, y] = Placement(glDisplay, owner, width, height);
  Fl_Double_Window window(x, y, width, height);
  window.copy_label(caption.c_str());
  Fl_Box icon(kMargin, kMargin, kIconSide, kIconSide, question ? "?" : "!");
  icon.box(FL_THIN_UP_BOX);
  icon.labelfont(FL_TIMES_BOLD);
  icon.labelsize(34);
  icon.color(FL_WHITE);
  icon.labelcolor(question ? FL_BLUE : FL_RED);
  Fl_Box text(2 * kMargin + kIconSide, kMargin, textWidth, textHeight);
  text.copy_label(body.c_str());
  text.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  const int buttonY = height - kMargin - kButtonHeight;
  // A question's default button is Yes: Return accepts what the program offers.
  Fl_Return_Button defaultButton(width - kMargin - kButtonWidth, buttonY, kButtonWidth, kButtonHeight,
                        question ? "Yes" : "Close");
  defaultButton.callback(OnYes, &answer);
  Fl_Button no(width - 2 * (kMargin + kButtonWidth), buttonY, kButtonWidth, kButtonHeight, "No");
  no.callback(OnNo, &answer);
  if (!question) no.hide();
  window.end();
  window.set_modal();
  window.callback(OnNo, &answer);
  window.show();
  Fl::flush();
  KeepAbove(window, owner);
  while (!answer.given && window.shown()) Fl::wait();
  window.hide();
  // The unmap must reach the server now: FLTK does not run again to flush it later.
  Fl::flush();
  XSync(fl_display, False);
  return answer.yes;
}

}  // namespace

void EnableMessageDialogs() { SetMessageDialog(FltkDialog); }
