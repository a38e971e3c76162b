// The launcher: the settings window shown before anything else starts, and the display gamma.
//
// Owns: launcherSettings, the launcher window, the saved gamma ramp. Depends on the platform layer
// (display modes, gamma ramp, message boxes), FLTK for the window, and TextureSettings, whose
// three launcher fields it fills. The display itself is opened by the caller's opener, so this
// subsystem stays below the shell.
#pragma once

#include <functional>
#include <string>

#include "launcher/launcher_settings.h"
#include "platform/display_modes.h"

using DisplayOpener = std::function<void(int width, int height, int colourBits, bool fullScreen,
                                         unsigned extraDisplayFlags)>;

// Shows the launcher until it is closed, then sets launcherSettings and the launcher fields of
// displayConfig.textureSettings and calls openDisplay with the chosen mode and extraDisplayFlags. "Outta here!"
// ends the process with exit code 0 instead. Without a display it shows "Launcher: WinCreate
// failed." and returns without calling openDisplay.
void RunLauncher(unsigned extraDisplayFlags, const DisplayOpener& openDisplay);

// The text of a resolution entry, e.g. "640x480 / 16".
std::string ModeText(const DisplayMode& mode);

// The entry selected when the launcher opens: the first that begins with "800x600 / 32", else the
// mode in force; -1 when neither is in the list (the mode in force is then used).
int DefaultModeIndex(const DisplayModeList& list);

// The mode an entry stands for; -1 (no selection) stands for the mode in force.
DisplayMode ChosenMode(const DisplayModeList& list, int index);
