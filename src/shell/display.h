// Opening the GLUT display (window or game mode), probing OpenGL once, and the default GL state.
#pragma once

#include <string>

#include "platform/display_modes.h"

void OpenDisplay(int width, int height, int colourBits, bool fullScreen, unsigned extraDisplayFlags);
void ProbeGlCapabilities();
// The GL state contract (gl/gl_state.h), the hidden cursor and the reshape and idle callbacks.
void SetGlDefaults();
// The first clear of every buffer, with the clear values the contract set.
void SetArrayDefaults();

// True when the screen is in the mode asked for already, so full screen needs no mode switch.
bool IsDesktopMode(const DisplayMode& desktop, int width, int height, int colourBits);
// "800x600:32": the string GLUT's game mode is asked for.
std::string GameModeString(int width, int height, int colourBits);
// True for renderers that draw on the CPU (Mesa's llvmpipe, softpipe and swrast).
bool IsSoftwareRenderer(const std::string& vendor, const std::string& renderer);
// One line per probed capability, for --version.
std::string DescribeGlCapabilities();

// The program's arguments, for glutInit.
void SetGlutArguments(int argc, char** argv);
