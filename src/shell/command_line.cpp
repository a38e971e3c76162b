#include "shell/command_line.h"

#include <cstdio>

#include "data/convert.h"

namespace {

// "WxH" or "WxH:BITS", each side from 1 to maxSide.
bool ParseMode(const std::string& text, int maxSide, int& width, int& height, int* bits) {
  int w = 0, h = 0, b = 0, consumed = 0;
  if (std::sscanf(text.c_str(), "%dx%d:%d%n", &w, &h, &b, &consumed) == 3 &&
      consumed == static_cast<int>(text.size()) && bits != nullptr) {
    *bits = b;
  } else if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &consumed) != 2 ||
             consumed != static_cast<int>(text.size())) {
    return false;
  }
  if (w < 1 || h < 1 || w > maxSide || h > maxSide) return false;
  width = w;
  height = h;
  return true;
}

std::string SideRange(int maxSide) { return "each side from 1 to " + std::to_string(maxSide); }

bool ParseSound(const std::string& text, std::optional<int>& driver) {
  const char* names[] = {"default", "none", "pulse", "alsa"};
  for (int i = 0; i < 4; ++i)
    if (text == names[i]) {
      driver = i;
      return true;
    }
  return false;
}

}  // namespace

std::string UsageText() {
  return "usage: glzeph [options] [start-seconds]\n"
         "\n"
         "Plays the production in the current folder (tessaven.dat or the same files on disk,\n"
         "sunhalver.mp3 and marlutine.mod). Without display options the launcher window asks for\n"
         "the display mode, textures, sound output and gamma; --mode, --windowed and --capture\n"
         "skip it, so scripted and headless runs never wait for a click.\n"
         "\n"
         "  start-seconds        start playback at this music time\n"
         "  --mode WxH[:BITS]    full-screen game mode of that size (skips the launcher)\n"
         "  --windowed [WxH]     a window, 800x600 unless a size is given (skips the launcher)\n"
         "  --sound OUTPUT       default, none, pulse or alsa\n"
         "  --data DIR           run in DIR instead of the current folder\n"
         "  --capture DIR        render frames to DIR/frame_NNNNNN.png on a virtual clock, no\n"
         "                       launcher and no sound device; the same command gives the same\n"
         "                       frames\n"
         "  --export FILE        render a video with its soundtrack on the virtual clock through\n"
         "                       ffmpeg: FILE.mp4 (H.264, AAC) or FILE.webm (VP9, Opus)\n"
         "  --benchmark          timedemo: draw every frame of the range as fast as possible on the\n"
         "                       virtual clock, then print frame rates per section of the\n"
         "                       timeline and the time of each loading stage (default size 800x600)\n"
         "  --benchmark-json FILE  the same, also writing the figures to FILE as JSON\n"
         "    --from S --to S   time range in seconds (default: from the start to where the\n"
         "                      soundtrack or the timeline ends, whichever comes first)\n"
         "    --step N          capture: write every Nth frame (default 1, at most 216000: an\n"
         "                       hour); every frame of the range is still drawn, in order, so\n"
         "                       effects that carry state from frame to frame look as they do\n"
         "                       in playback\n"
         "    --size WxH        frame size (default 640x480, at most 4096 a side)\n"
         "  --live               debug mode without asking: a 320x240 window, looping playback\n"
         "                       that the glzeph-live client moves and reloads; glzeph_live.so\n"
         "                       comes from GLZEPH_LIVE_LIBRARY, the program's folder or the\n"
         "                       build's tools/live (see the README, Authoring)\n"
         "  --batch              never wait for a click: messages go to stderr only\n"
         "  --version            print the version and the OpenGL capabilities found\n"
         "  --help               this text\n"
         "\n"
         "Keys: Escape quits, d shows the statistics overlay.\n";
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool sizeGiven = false;
  bool capture = false;
  auto fail = [&line](const std::string& message) {
    if (line.error.empty()) line.error = message;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        fail(arg + " needs " + what);
        return "";
      }
      return argv[++i];
    };
    auto seconds = [&](const std::string& text) -> double {
      try {
        return StrToFloat(text);
      } catch (const ConversionError& error) {
        fail(error.what());
        return 0;
      }
    };
    if (arg.rfind("--", 0) != 0) {
      line.positional.push_back(arg);
    } else if (arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--live") {
      line.live = true;
    } else if (arg == "--batch") {
      line.batch = true;
    } else if (arg == "--mode") {
      if (!ParseMode(value("a mode WxH[:BITS]"), kMaxDisplaySide, line.width, line.height, &line.colourBits))
        fail("--mode wants WxH or WxH:BITS, " + SideRange(kMaxDisplaySide));
      line.fullScreen = true;
      line.displayChosen = true;
    } else if (arg == "--windowed") {
      // The size is optional; what follows is taken as one when it has the form of a size, so
      // that a bad size is named as such rather than read as the start time.
      if (i + 1 < argc && std::string(argv[i + 1]).find('x') != std::string::npos &&
          std::string(argv[i + 1]).rfind("--", 0) != 0 &&
          !ParseMode(argv[++i], kMaxDisplaySide, line.width, line.height, nullptr))
        fail("--windowed wants WxH, " + SideRange(kMaxDisplaySide));
      line.fullScreen = false;
      line.displayChosen = true;
    } else if (arg == "--sound") {
      if (!ParseSound(value("an output"), line.soundDriver))
        fail("--sound wants default, none, pulse or alsa");
    } else if (arg == "--data") {
      line.dataDir = value("a folder");
    } else if (arg == "--capture") {
      line.captureDir = value("a folder");
      // An empty folder name would otherwise turn the capture into playback.
      if (line.captureDir.empty()) fail("--capture wants a folder name");
      capture = true;
      line.displayChosen = true;
    } else if (arg == "--benchmark") {
      line.benchmark = true;
      line.displayChosen = true;
    } else if (arg == "--benchmark-json") {
      line.benchmarkJson = value("a file");
      if (line.benchmarkJson.empty()) fail("--benchmark-json wants a file name");
      line.benchmark = true;
      line.displayChosen = true;
    } else if (arg == "--export") {
      line.exportFile = value("a file");
      line.displayChosen = true;
    } else if (arg == "--from") {
      line.captureFrom = seconds(value("seconds"));
      if (line.captureFrom < 0) fail("--from wants a time of 0 seconds or more");
    } else if (arg == "--to") {
      line.captureTo = seconds(value("seconds"));
      if (*line.captureTo < 0) fail("--to wants a time of 0 seconds or more");
    } else if (arg == "--step") {
      const std::string text = value("a frame count");
      try {
        line.captureStep = StrToInt(text);
      } catch (const ConversionError& error) {
        fail(error.what());
      }
      if (line.captureStep < 1 || line.captureStep > kMaxCaptureStep)
        fail("--step wants a count from 1 to " + std::to_string(kMaxCaptureStep));
    } else if (arg == "--size") {
      if (!ParseMode(value("a size WxH"), kMaxDisplaySide, line.width, line.height, nullptr))
        fail("--size wants WxH, " + SideRange(kMaxDisplaySide));
      sizeGiven = true;
    } else {
      fail("unknown option " + arg);
    }
  }
  if (!line.captureDir.empty() && !line.exportFile.empty())
    fail("--capture and --export cannot be combined");
  if (line.benchmark && (!line.captureDir.empty() || !line.exportFile.empty()))
    fail("--benchmark cannot be combined with --capture or --export");
  if (line.captureTo && *line.captureTo < line.captureFrom)
    fail("--to must not come before --from: the range would hold no frame");
  if ((capture || !line.exportFile.empty()) && !sizeGiven) {
    line.width = 640;
    line.height = 480;
  }
  return line;
}
