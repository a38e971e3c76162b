/*
 * Turns argv into a CommandLine in one pass, then checks how the options combine. Each option sets
 * its fields and notes that it was given. Every error goes through fail, which keeps only the
 * first message, so parsing carries on past a bad argument and the caller sees the earliest
 * problem. After the loop, combination rules refuse options that the chosen kind of run would
 * ignore. Capture and export get a default size of 640x480 when --size is absent. Arguments that
 * do not start with "--" are positional and taken as a playback start time.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "data/convert.h"

namespace {

// "WxH" or "WxH:BITS", each side from 1 to maxSide.
bool ParseMode(const std::string& text, int maxSide, int& width, int& height, int* bits) {
  // The WxH:BITS form is tried first, and it is accepted only when bits is non-null. Otherwise the
  // second sscanf stops at the colon, consumed falls short of the length, and the text is refused.
  // So "800x600:32" is refused for --windowed and --size. %n also rejects trailing text such as
  // "800x600x". Nothing is written to width, height or bits unless the whole check passes.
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

bool ParseSound(const std::string& text, std::optional<SoundOutput>& output) {
  static constexpr struct {
    const char* name;
    SoundOutput output;
  } kOutputs[] = {{"default", SoundOutput::Default},
                  {"none", SoundOutput::None},
                  {"pulse", SoundOutput::PulseAudio},
                  {"alsa", SoundOutput::Alsa}};
  // Names must match exactly and case-sensitively. On failure, output is left as it was.
  for (const auto& choice : kOutputs)
    if (text == choice.name) {
      output = choice.output;
      return true;
    }
  return false;
}

std::string FrameRateList() {
  std::string list;
  // Joins the rates with ", ", in the order of kExportFrameRates, for use in the --fps error
  // message.
  for (const int rate : kExportFrameRates) list += (list.empty() ? "" : ", ") + std::to_string(rate);
  return list;
}

}  // namespace

bool ParseExportQuality(const std::string& text, int& crf, int& kbps) {
  // The text is split into leading digits and a unit. "17" gives crf 17 and kbps 0. "8M" gives
  // 8000 kbps and crf -1. "2500k" gives 2500 kbps. "8.5M" is refused because its unit reads as
  // ".5M". Exactly one of crf and kbps is in use on success; the other holds its sentinel.
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Nine digits fit an int; more are beyond every bound here.
  if (digits == 0 || digits > 9) return false;
  // stoi cannot overflow here, because there are at most nine digits.
  const int number = std::stoi(text.substr(0, digits));
  const std::string unit = text.substr(digits);
  if (unit.empty()) {
    if (number > kMaxExportCrf) return false;
    crf = number;
    kbps = 0;
    return true;
  }
  // The rate is held in int64_t, so a nine-digit count of megabits times 1000 does not overflow
  // before the range check.
  int64_t rate = number;
  if (unit == "M" || unit == "m")
    rate *= 1000;
  else if (unit != "k" && unit != "K")
    return false;
  if (rate < kMinExportKbps || rate > kMaxExportKbps) return false;
  kbps = static_cast<int>(rate);
  crf = -1;
  return true;
}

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
         "  --gl-caps SET        play with fewer OpenGL capabilities than the driver offers, to\n"
         "                       see the fallbacks of older cards: all (default), no-dot3,\n"
         "                       no-combine, no-multitexture, no-env-add, no-stencil,\n"
         "                       no-lock-arrays, no-separate-specular (several joined by\n"
         "                       commas) or minimal (all of them)\n"
         "  --capture DIR        render frames to DIR/frame_NNNNNN.png on a virtual clock, no\n"
         "                       launcher and no sound device; the same command gives the same\n"
         "                       frames\n"
         "  --export FILE        render a video with its soundtrack on the virtual clock through\n"
         "                       ffmpeg: FILE.mp4 (H.264 4:2:0, x264 preset ultrafast, tune\n"
         "                       animation, AAC 192 kb/s) or FILE.webm (VP9 4:2:0, cpu-used 4,\n"
         "                       Opus 160 kb/s); the whole soundtrack by default, from frame 0\n"
         "                       to its last sound\n"
         "    --fps N           export: 60 (every frame, the default), 50 (the frame nearest\n"
         "                       each fiftieth of a second of music) or 30 (every other frame)\n"
         "    --quality Q       export: constant quality 0 to 51, lower is better (default 17\n"
         "                       for .mp4, 31 for .webm), or a bit rate such as 8M or 2500k\n"
         "  --benchmark          timedemo: draw every frame of the range as fast as possible on the\n"
         "                       virtual clock, then print frame rates per section of the\n"
         "                       timeline with the median and the worst frame of each section,\n"
         "                       the ten slowest frames of the run with what drew them, and the\n"
         "                       time of each loading stage (default size 800x600)\n"
         "  --benchmark-json FILE  the same, also writing the figures to FILE as JSON\n"
         "  --benchmark-plot FILE  the same, also writing a PNG plot of every frame's time to FILE\n"
         "    --from S --to S   time range in seconds (default: from the start to where the\n"
         "                      soundtrack or the timeline ends, whichever comes first; an\n"
         "                      export: the whole soundtrack)\n"
         "    --step N          capture: write every Nth frame (default 1, at most 216000: an\n"
         "                       hour); every frame of the range is still drawn, in order, so\n"
         "                       effects that carry state from frame to frame look as they do\n"
         "                       in playback\n"
         "    --size WxH        frame size (default 640x480, at most 4096 a side)\n"
         "    --aspect SHAPE    capture and export of a size that is not 4:3: the 4:3 picture is\n"
         "                       never stretched; crop (default) keeps its middle, pad shows it\n"
         "                       whole with black around it, band keeps only its letterbox band\n"
         "                       (2.22:1, as wide as --size, its height set by the band)\n"
         "    --overwrite       capture into a folder that holds frames of an earlier capture:\n"
         "                       remove those frames first (without it such a folder is refused)\n"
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

// The Given flags and capture only record what appeared on the line. The combination checks after
// the loop use them, which makes those checks independent of the order of the options.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool sizeGiven = false, stepGiven = false, rangeGiven = false, exportOptionGiven = false,
       shapeGiven = false;
  bool capture = false;
  // Only the first message is kept. Messages caused by an earlier failure, such as parsing the
  // empty string that value returns, are therefore dropped.
  auto fail = [&line](const std::string& message) {
    if (line.error.empty()) line.error = message;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument by advancing i. When none is left, it reports that the option
    // needs a value and returns an empty string.
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        fail(arg + " needs " + what);
        return "";
      }
      return argv[++i];
    };
    // A conversion error is reported through fail, and 0 is returned in place of the time.
    auto seconds = [&](const std::string& text) -> double {
      try {
        return StrToFloat(text);
      } catch (const ConversionError& error) {
        fail(error.what());
        return 0;
      }
    };
    // Only a leading "--" marks an option. A single-dash argument such as "-5" is taken as
    // positional.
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
      // fullScreen and displayChosen are set even when the mode text was refused. Width and height
      // then keep their earlier values, and colourBits changes only when the :BITS form matched.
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
      // By this point "--windowed 1024x768" has consumed its size, while "--windowed 30" has left
      // 30 for the start time. Without a size, width and height keep the values already in line.
      line.fullScreen = false;
      line.displayChosen = true;
    } else if (arg == "--sound") {
      if (!ParseSound(value("an output"), line.soundOutput)) fail("--sound wants default, none, pulse or alsa");
    } else if (arg == "--data") {
      line.dataDir = value("a folder");
    } else if (arg == "--gl-caps") {
      std::string error;
      if (!ParseGlCapabilitySet(value("a capability set"), line.glCapabilityLimits, error))
        fail("--gl-caps: " + error);
    } else if (arg == "--capture") {
      line.captureDir = value("a folder");
      // An empty folder name would otherwise turn the capture into playback.
      if (line.captureDir.empty()) fail("--capture wants a folder name");
      // The local capture flag, rather than captureDir, marks a capture for the later checks. An
      // empty folder name already failed above and still counts as a capture there.
      capture = true;
      line.displayChosen = true;
    } else if (arg == "--benchmark") {
      line.benchmark = true;
      line.displayChosen = true;
    } else if (arg == "--benchmark-json") {
      // --benchmark-json implies --benchmark, so it needs no separate flag.
      line.benchmarkJson = value("a file");
      if (line.benchmarkJson.empty()) fail("--benchmark-json wants a file name");
      line.benchmark = true;
      line.displayChosen = true;
    } else if (arg == "--benchmark-plot") {
      // --benchmark-plot likewise turns on the benchmark and skips the launcher.
      line.benchmarkPlot = value("a file");
      if (line.benchmarkPlot.empty()) fail("--benchmark-plot wants a file name");
      line.benchmark = true;
      line.displayChosen = true;
    } else if (arg == "--export") {
      line.exportFile = value("a file");
      // Like --capture: an empty name would otherwise turn the export into playback.
      if (line.exportFile.empty()) fail("--export wants a file name");
      line.displayChosen = true;
    } else if (arg == "--fps") {
      const std::string text = value("a frame rate");
      // The rate is matched by comparing strings with to_string, so "060" or "60.0" are refused.
      const int* known = std::find_if(std::begin(kExportFrameRates), std::end(kExportFrameRates),
                                      [&text](int rate) { return text == std::to_string(rate); });
      if (known == std::end(kExportFrameRates))
        fail("--fps wants " + FrameRateList() + ", not \"" + text + "\"");
      else
        line.exportFps = *known;
      // The flag is set even for a refused value, because it only feeds the check that --fps and
      // --quality belong to an export.
      exportOptionGiven = true;
    } else if (arg == "--quality") {
      const std::string text = value("a quality or a bit rate");
      if (!ParseExportQuality(text, line.exportCrf, line.exportKbps))
        fail("--quality wants a constant quality from 0 to " + std::to_string(kMaxExportCrf) +
             " or a bit rate from " + std::to_string(kMinExportKbps) + "k to " +
             std::to_string(kMaxExportKbps / 1000) + "M, not \"" + text + "\"");
      exportOptionGiven = true;
    } else if (arg == "--aspect") {
      const std::string text = value("a shape");
      if (!ParseFrameShape(text, line.frameShape)) fail("--aspect wants crop, pad or band, not \"" + text + "\"");
      shapeGiven = true;
    } else if (arg == "--overwrite") {
      line.overwrite = true;
    } else if (arg == "--from") {
      // The time is parsed first and checked for sign afterwards. A bad number has already failed,
      // and the sign message after it is dropped.
      line.captureFrom = seconds(value("seconds"));
      rangeGiven = true;
      if (line.captureFrom < 0) fail("--from wants a time of 0 seconds or more");
    } else if (arg == "--to") {
      line.captureTo = seconds(value("seconds"));
      rangeGiven = true;
      if (*line.captureTo < 0) fail("--to wants a time of 0 seconds or more");
    } else if (arg == "--step") {
      const std::string text = value("a frame count");
      stepGiven = true;
      try {
        // On a conversion error captureStep keeps its earlier value. The range check below may
        // then add a message, which fail drops.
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
  // The combination checks run after the loop, so the order of options on the line does not change
  // the outcome.
  if (!line.captureDir.empty() && !line.exportFile.empty())
    fail("--capture and --export cannot be combined");
  if (line.benchmark && (!line.captureDir.empty() || !line.exportFile.empty()))
    fail("--benchmark cannot be combined with --capture or --export");
  // What a run would silently leave unused is refused, so that nobody waits for a result that
  // was never going to come the way they asked.
  const bool video = !line.exportFile.empty();
  const bool rangeRun = capture || video || line.benchmark;
  // --step only makes sense for a capture, which writes a subset of frames. Export and benchmark
  // use every frame.
  if (stepGiven && !capture)
    fail("--step is for --capture: an export and a timedemo use every frame of the range");
  if (line.live && rangeRun)
    fail("--live is for playback on a screen; it cannot be combined with --capture, --export or --benchmark");
  // For example, "glzeph 10 20" fails with "one start time at most, not 2 (10, 20)".
  if (line.positional.size() > 1)
    fail("one start time at most, not " + std::to_string(line.positional.size()) + " (" + line.positional[0] +
         ", " + line.positional[1] + ")");
  if (!line.positional.empty() && rangeRun)
    fail("the start time " + line.positional[0] +
         " is for playback; --capture, --export and --benchmark take --from and --to");
  // These options only act on range runs, so they are refused for playback.
  if ((rangeGiven || sizeGiven) && !rangeRun)
    fail("--from, --to and --size are for --capture, --export and --benchmark");
  if (exportOptionGiven && !video) fail("--fps and --quality are for --export");
  if (shapeGiven && !capture && !video) fail("--aspect is for --capture and --export");
  if (line.overwrite && !capture) fail("--overwrite is for --capture");
  // The order is checked only when --to was given. Equal times are allowed.
  if (line.captureTo && *line.captureTo < line.captureFrom)
    fail("--to must not come before --from: the range would hold no frame");
  // A benchmark without --size keeps the size already held in line. Capture and export fall back
  // to 640x480.
  if ((capture || !line.exportFile.empty()) && !sizeGiven) {
    line.width = 640;
    line.height = 480;
  }
  return line;
}
