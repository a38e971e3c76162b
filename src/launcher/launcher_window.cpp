#include "launcher/launcher_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>

#include "base/display_config.h"
#include "launcher/launcher.h"

namespace {

// The window is 210 x 385 with a 3-pixel dialog frame; control places are given inside it.
constexpr int kWindowWidth = 210;
constexpr int kWindowHeight = 385;
constexpr int kFrame = 3;
// A list's closed field: the font's cell height plus its edit border.
constexpr int kListHeight = 21;

// Tahoma at a 15-pixel cell height is a 12-pixel em. Where Tahoma is missing, the condensed
// DejaVu Sans comes closest to its width, so the longest check-box text still fits.
constexpr Fl_Font kFont = FL_FREE_FONT;
constexpr Fl_Fontsize kFontSize = 12;
const Fl_Color kLabelColour = fl_rgb_color(0, 0, 128);
constexpr Fl_Boxtype kDialogFrame = FL_FREE_BOXTYPE;

struct PaintedLabel {
  const char* text;
  int x, y;
};
constexpr PaintedLabel kLabels[] = {{"Resolution / Bits", 10, 10},
                                    {"Textures", 10, 90},
                                    {"Sound Driver", 10, 190},
                                    {"Gamma Correction", 10, 250}};

// Outer layer light and black, inner layer white and dark grey, then the face colour: the raised
// frame of a dialog.
void DrawDialogFrame(int x, int y, int w, int h, Fl_Color colour) {
  fl_frame("RRAAXXMMRRRR", x, y, w, h);
  fl_color(colour);
  fl_rectf(x + kFrame, y + kFrame, w - 2 * kFrame, h - 2 * kFrame);
}

// The labels are painted by the window rather than being widgets of their own.
class LauncherFrame : public Fl_Window {
 public:
  LauncherFrame(int x, int y) : Fl_Window(x, y, kWindowWidth, kWindowHeight) {}

  void draw() override {
    Fl_Window::draw();
    fl_font(kFont, kFontSize);
    fl_color(kLabelColour);
    for (const PaintedLabel& label : kLabels) {
      // Top-left aligned like the labels' rectangles: the first line's top at y.
      fl_draw(label.text, kFrame + label.x, kFrame + label.y + fl_height() - fl_descent());
    }
  }

  // Escape would close an FLTK window; here only a real close (or the start button) does.
  int handle(int event) override {
    if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) return 1;
    return Fl_Window::handle(event);
  }
};

// The default push button: the usual bevel inside a black line, so Enter's target is visible.
class DefaultButton : public Fl_Button {
 public:
  using Fl_Button::Fl_Button;

  void draw() override {
    Fl_Button::draw();
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
  }
};

std::vector<Fl_Menu_Item> MenuItems(const std::vector<const char*>& texts) {
  std::vector<Fl_Menu_Item> items;
  for (const char* text : texts) {
    Fl_Menu_Item item{};
    item.text = text;  // set directly: Fl_Menu_::add would read the "/" in mode texts as submenus
    item.labelfont_ = kFont;
    item.labelsize_ = kFontSize;
    items.push_back(item);
  }
  items.push_back(Fl_Menu_Item{});
  return items;
}

Fl_Choice* MakeList(int x, int y, const std::vector<Fl_Menu_Item>& items, int selected) {
  auto* list = new Fl_Choice(kFrame + x, kFrame + y, 135, kListHeight);
  list->textfont(kFont);
  list->textsize(kFontSize);
  list->menu(items.data());
  if (selected >= 0) {
    list->value(selected);
  } else {
    list->value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  return list;
}

Fl_Check_Button* MakeCheckBox(int x, int y, const char* text) {
  auto* box = new Fl_Check_Button(kFrame + x, kFrame + y, 175, 20, text);
  box->labelfont(kFont);
  box->labelsize(kFontSize);
  box->value(1);
  return box;
}

template <typename Button>
Fl_Button* MakeButton(int x, int y, const char* text) {
  auto* button = new Button(kFrame + x, kFrame + y, 75, 22, text);
  button->labelfont(kFont);
  button->labelsize(kFontSize);
  return button;
}

void CloseLauncher(LauncherWindow& launcher) {
  ReadLauncherControls(launcher);
  launcher.window->hide();
}

void OnStart(Fl_Widget*, void* data) { CloseLauncher(*static_cast<LauncherWindow*>(data)); }
void OnQuit(Fl_Widget*, void*) { std::exit(0); }
void OnWindowClose(Fl_Widget*, void* data) { CloseLauncher(*static_cast<LauncherWindow*>(data)); }

void FillModeItems(LauncherWindow& launcher) {
  for (const DisplayMode& mode : launcher.modes.modes) launcher.modeTexts.push_back(ModeText(mode));
  std::vector<const char*> texts;
  for (const std::string& text : launcher.modeTexts) texts.push_back(text.c_str());
  launcher.modeItems = MenuItems(texts);
}

void AddControls(LauncherWindow& launcher) {
  launcher.resolution = MakeList(20, 33, launcher.modeItems, DefaultModeIndex(launcher.modes));
  launcher.fullScreen = MakeCheckBox(20, 60, "Fullscreen");
  launcher.textures = MakeList(20, 113, launcher.textureItems, 0);
  launcher.compression = MakeCheckBox(20, 140, "Compression (Ugly+Fast)");
  launcher.trilinear = MakeCheckBox(20, 160, "TriLinear Filter (Pretty+Slow)");
  launcher.sound = MakeList(20, 213, launcher.soundItems, 0);
  // The labels keep their historic names, which mean nothing on Linux.
  launcher.sound->tooltip("Default: the output SDL picks\n"
                          "No Sound: silent, the music clock still runs\n"
                          "Direct Sound: PulseAudio\n"
                          "Windows Wave Out: ALSA");
  launcher.gamma = MakeList(20, 273, launcher.gammaItems, 0);
  launcher.start = MakeButton<DefaultButton>(10, 330, "Let's trip!");
  launcher.start->shortcut(FL_Enter);
  launcher.start->callback(OnStart, &launcher);
  launcher.quit = MakeButton<Fl_Button>(120, 330, "Outta here!");
  launcher.quit->callback(OnQuit);
}

}  // namespace

LauncherWindow::LauncherWindow() = default;

LauncherWindow::~LauncherWindow() { delete window; }

std::unique_ptr<LauncherWindow> CreateLauncherWindow(const DisplayModeList& modes) {
  auto launcher = std::make_unique<LauncherWindow>();
  launcher->modes = modes;
  FillModeItems(*launcher);
  launcher->textureItems = MenuItems({"Default", "16Bit (Ugly+Fast)", "32Bit (Pretty+Slow)"});
  launcher->soundItems = MenuItems({"Default", "No Sound", "Direct Sound", "Windows Wave Out"});
  launcher->gammaItems = MenuItems({"Default", "Darker", "Brighter", "Super Bright"});

  Fl::set_font(kFont, "Tahoma,DejaVu Sans Condensed");
  Fl::set_boxtype(kDialogFrame, DrawDialogFrame, kFrame, kFrame, 2 * kFrame, 2 * kFrame);
  const int x = Fl::x() + (Fl::w() - kWindowWidth) / 2;
  const int y = Fl::y() + (Fl::h() - kWindowHeight) / 2;
  auto* window = new LauncherFrame(x, y);
  launcher->window = window;
  window->label("glZEPH System Launcher");
  window->box(kDialogFrame);
  window->border(0);
  AddControls(*launcher);
  window->end();
  window->callback(OnWindowClose, launcher.get());
  return launcher;
}

void ReadLauncherControls(const LauncherWindow& launcher) {
  launcherSettings.fullscreen = launcher.fullScreen->value() != 0;
  displayConfig.textureSettings.compressionRequested = launcher.compression->value() != 0;
  displayConfig.textureSettings.trilinearFilter = launcher.trilinear->value() != 0;
  displayConfig.textureSettings.textureDepth = launcher.textures->value();
  launcherSettings.soundDriver = launcher.sound->value();
  launcherSettings.gammaChoice = launcher.gamma->value();
  const DisplayMode mode = ChosenMode(launcher.modes, launcher.resolution->value());
  launcherSettings.displayWidth = mode.width;
  launcherSettings.displayHeight = mode.height;
  launcherSettings.displayBits = mode.bits;
}
