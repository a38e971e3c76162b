// The command line: the one positional argument is the start time in seconds; options start with
// "--" and choose what the launcher would otherwise ask, or switch to frame capture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/display_config.h"
#include "platform/sound.h"
#include "shell/letterbox.h"

struct CommandLine {
  bool help = false;
  bool version = false;
  bool batch = false;  // messages only on stderr, nothing waits for a click
  bool live = false;  // debug mode without asking, when the live-link library is there
  // Display chosen on the command line (the launcher is skipped when any of these is given).
  bool displayChosen = false;
  int width = 800;
  int height = 600;
  int colourBits = 32;
  bool fullScreen = false;
  std::optional<SoundOutput> soundOutput;
  std::string dataDir;
  GlCapabilityLimits glCapabilityLimits;  // --gl-caps: what to give up of what the driver offers
  // Frame capture.
  std::string captureDir;
  double captureFrom = 0;
  std::optional<double> captureTo;
  int captureStep = 1;
  bool overwrite = false;  // a capture may replace the frames of an earlier one in its folder
  // How a capture or export of a size that is not 4:3 is made from the 4:3 picture.
  FrameShape frameShape = FrameShape::kCrop;
  // Timedemo over the same range as capture, at the size of a window.
  bool benchmark = false;
  std::string benchmarkJson;
  std::string benchmarkPlot;  // a PNG of every frame's time
  // Video export over the same range and size as capture.
  std::string exportFile;
  int exportFps = 60;
  int exportCrf = -1;   // constant quality (lower is better); -1: the codec's default
  int exportKbps = 0;   // a bit rate instead of constant quality; 0: none
  std::vector<std::string> positional;
  std::string error;  // set when the command line cannot be understood
};

// A capture step above an hour of frames would skip the whole production.
constexpr int kMaxCaptureStep = 60 * 60 * 60;
// Windows and full-screen modes: far beyond any screen, small enough for int arithmetic on pixels.
constexpr int kMaxDisplaySide = 16384;

// Frame rates an export can have: the production's own and the two that divide it or nearly.
constexpr int kExportFrameRates[] = {60, 50, 30};
constexpr int kMaxExportCrf = 51;
constexpr int kMinExportKbps = 100;
constexpr int kMaxExportKbps = 200'000;

// "--quality": a constant-quality value from 0 to kMaxExportCrf, or a bit rate such as "8M" or
// "2500k" within the bounds above. False when the text is neither.
bool ParseExportQuality(const std::string& text, int& crf, int& kbps);

CommandLine ParseCommandLine(int argc, char** argv);
std::string UsageText();
