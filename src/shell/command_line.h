// The command line: the one positional argument is the start time in seconds; options start with
// "--" and choose what the launcher would otherwise ask, or switch to frame capture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/display_config.h"

struct CommandLine {
  bool help = false;
  bool version = false;
  bool batch = false;
  bool live = false;  // debug mode without asking, when the live-link library is there  // messages only on stderr, nothing waits for a click
  // Display chosen on the command line (the launcher is skipped when any of these is given).
  bool displayChosen = false;
  int width = 800;
  int height = 600;
  int colourBits = 32;
  bool fullScreen = false;
  std::optional<int> soundDriver;  // 0 default, 1 none, 2 PulseAudio, 3 ALSA
  std::string dataDir;
  GlCapabilityLimits glCapabilityLimits;  // --gl-caps: what to give up of what the driver offers
  // Frame capture.
  std::string captureDir;
  double captureFrom = 0;
  std::optional<double> captureTo;
  int captureStep = 1;
  // Timedemo over the same range as capture, at the size of a window.
  bool benchmark = false;
  std::string benchmarkJson;
  // Video export over the same range and size as capture.
  std::string exportFile;
  std::vector<std::string> positional;
  std::string error;  // set when the command line cannot be understood
};

// A capture step above an hour of frames would skip the whole production.
constexpr int kMaxCaptureStep = 60 * 60 * 60;
// Windows and full-screen modes: far beyond any screen, small enough for int arithmetic on pixels.
constexpr int kMaxDisplaySide = 16384;

CommandLine ParseCommandLine(int argc, char** argv);
std::string UsageText();
