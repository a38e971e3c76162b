// The launcher window: its controls, their texts, initial states and places.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display_modes.h"

class Fl_Window;
class Fl_Choice;
class Fl_Check_Button;
class Fl_Button;
struct Fl_Menu_Item;

struct LauncherWindow {
  DisplayModeList modes;
  std::vector<std::string> modeTexts;
  std::vector<Fl_Menu_Item> modeItems, textureItems, soundItems, gammaItems;
  Fl_Window* window = nullptr;
  Fl_Choice* resolution = nullptr;
  Fl_Check_Button* fullScreen = nullptr;
  Fl_Choice* textures = nullptr;
  Fl_Check_Button* compression = nullptr;
  Fl_Check_Button* trilinear = nullptr;
  Fl_Choice* sound = nullptr;
  Fl_Choice* gamma = nullptr;
  Fl_Button* start = nullptr;
  Fl_Button* quit = nullptr;

  LauncherWindow();
  ~LauncherWindow();
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;
};

// Builds the window centred on the screen, with every control in its initial state. The window
// is not shown yet.
std::unique_ptr<LauncherWindow> CreateLauncherWindow(const DisplayModeList& modes);

// Reads the controls into launcherSettings and the launcher fields of displayConfig.textureSettings.
void ReadLauncherControls(const LauncherWindow& launcher);
