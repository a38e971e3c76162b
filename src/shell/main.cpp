// glZEPH: start-up runs once in a fixed order, then everything happens in the GLUT callbacks.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/display_config.h"
#include "base/report.h"
#include "data/archive.h"
#include "data/convert.h"
#include "data/resource.h"
#include "launcher/gamma.h"
#include "launcher/launcher.h"
#include "platform/leak_check.h"
#include "platform/message_box.h"
#include "platform/program_library.h"
#include "platform/x_display.h"
#include "shell/benchmark.h"
#include "shell/callbacks.h"
#include "shell/capture.h"
#include "shell/command_line.h"
#include "shell/display.h"
#include "shell/live_link.h"
#include "shell/music.h"
#include "shell/shell_state.h"
#include "shell/video_export.h"

namespace {

constexpr const char* kVersion = "glzeph 0.1.0";

// The display: from the command line when it chose one (with the launcher's default texture
// choices), else from the launcher window, which opens it itself.
// width x height: the window for the picture the run draws.
void ChooseAndOpenDisplay(const CommandLine& line, int width, int height) {
  if (line.displayChosen) {
    displayConfig.textureSettings.compressionRequested = true;
    displayConfig.textureSettings.trilinearFilter = true;
    displayConfig.textureSettings.textureDepth = 0;
    OpenDisplay(width, height, line.colourBits, line.fullScreen, GLUT_STENCIL);
    return;
  }
  bool opened = false;
  RunLauncher(GLUT_STENCIL, [&opened](int width, int height, int bits, bool fullScreen, unsigned flags) {
    OpenDisplay(width, height, bits, fullScreen, flags);
    opened = true;
  });
  // Without a display window there is nothing to play on; the launcher has said why.
  if (!opened) std::exit(1);
  shell.soundOutput = static_cast<SoundOutput>(launcherSettings.soundDriver);
}

int PrintVersion() {
  std::printf("%s\n", kVersion);
  if (!XDisplayAvailable()) {
    std::printf("no X display: OpenGL capabilities not probed\n");
    return 0;
  }
  SetMessageBatchMode(true);
  OpenDisplay(64, 64, 32, false, GLUT_STENCIL);
  std::printf("%s", DescribeGlCapabilities().c_str());
  return 0;
}

// word as one word of a shell command line.
std::string ShellWord(const std::string& word) {
  if (word.find_first_of(" '\"\\$`;&|<>()*?!#~") == std::string::npos) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A command that works as printed, from any folder: the program and the production by full path.
std::string NoDisplayHint() {
  const std::string program = ProgramPath().string();
  const std::string data = std::filesystem::current_path().string();
  return "no X display to show the production on (is DISPLAY set?).\n"
         "To render frames without a screen, run a capture under Xvfb, for example:\n"
         "  xvfb-run -a " + ShellWord(program) + " --data " + ShellWord(data) +
         " --capture " + ShellWord(data + "/frames") + " --from 0 --to 10 --step 6";
}

// True when no problem was found; otherwise the problem goes to stderr.
bool CaptureSizeAccepted(const std::string& problem) {
  if (problem.empty()) return true;
  Warn("display", problem);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  EnableMessageDialogs();
  CheckLeaksAtExit();
  const CommandLine line = ParseCommandLine(argc, argv);
  if (!line.error.empty()) {
    Warn("command line", line.error + "\n\n" + UsageText());
    return 2;
  }
  if (line.help) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }
  SetGlutArguments(argc, argv);
  // Before any display opens: the probe applies it, and --version then shows what is left.
  displayConfig.glCapabilityLimits = line.glCapabilityLimits;
  if (line.version) return PrintVersion();
  // The start time is checked now, before anything opens, though it is used when loading ends.
  if (line.positional.size() == 1) {
    try {
      shell.startTimeSeconds = StrToFloat(line.positional[0]);
      shell.startTimeGiven = true;
    } catch (const ConversionError& error) {
      Warn("command line", error.what());
      return 1;
    }
  }
  // A capture or an export of another shape than 4:3 draws the 4:3 picture and cuts or pads it;
  // the timedemo measures the window as it is.
  const bool recording = !line.captureDir.empty() || !line.exportFile.empty();
  const FramePlan plan = recording ? PlanFrame(line.width, line.height, line.frameShape)
                                   : WholeWindowPlan(line.width, line.height);
  ExportRequest exportRequest;
  if (!line.exportFile.empty()) {
    // Files are named from where the user stands, and ffmpeg is found on the user's PATH there,
    // before --data moves into the production (whose files must never run).
    exportRequest.file = std::filesystem::absolute(line.exportFile).string();
    exportRequest.fromSeconds = line.captureFrom;
    exportRequest.toSeconds = line.captureTo ? *line.captureTo : -1;
    exportRequest.fps = line.exportFps;
    exportRequest.crf = line.exportCrf;
    exportRequest.kbps = line.exportKbps;
    exportRequest.shape = line.frameShape;
    exportRequest.plan = plan;
    if (!CheckExportRequest(exportRequest)) return 1;
  }
  BenchmarkRequest benchmarkRequest{line.captureFrom, line.captureTo ? *line.captureTo : -1, "", ""};
  if (!line.benchmarkJson.empty())
    benchmarkRequest.jsonFile = std::filesystem::absolute(line.benchmarkJson).string();
  if (!line.benchmarkPlot.empty())
    benchmarkRequest.plotFile = std::filesystem::absolute(line.benchmarkPlot).string();
  // Frames go where the user stands too, not into the production folder --data moves to.
  const std::string captureFolder =
      line.captureDir.empty() ? std::string() : std::filesystem::absolute(line.captureDir).string();
  if (!line.dataDir.empty() && chdir(line.dataDir.c_str()) != 0) {
    Warn("command line", "cannot enter " + line.dataDir);
    return 1;
  }
  if (!XDisplayAvailable()) {
    Warn("display", NoDisplayHint());
    return 1;
  }

  shell.captureMode = !line.captureDir.empty() || !line.exportFile.empty() || line.benchmark;
  if (shell.captureMode && !CaptureSizeAccepted(CaptureSizeProblem(plan.renderWidth, plan.renderHeight))) return 1;
  if (shell.captureMode || line.batch) SetMessageBatchMode(true);
  AllocateLoadBuffer();
  shell.overlayOn = false;
  shell.barClearFrames = 0;
  // Debug mode only for playback on a screen.
  const LiveStart live = shell.captureMode ? LiveStart::Normal : ChooseLiveMode(line.live);
  if (live == LiveStart::Failed) return 1;
  shell.liveMode = live == LiveStart::Live;
  if (shell.liveMode) {
    displayConfig.textureSettings.compressionRequested = true;
    OpenDisplay(320, 240, 32, false, GLUT_STENCIL);
  } else {
    ChooseAndOpenDisplay(line, plan.renderWidth, plan.renderHeight);
  }
  // Refused before anything is loaded: a size the context cannot render would fail only after
  // the loading, or render garbage.
  if (shell.captureMode &&
      !CaptureSizeAccepted(CaptureSizeProblemForCurrentContext(plan.renderWidth, plan.renderHeight)))
    return 1;
  ApplyGammaChoice(launcherSettings.gammaChoice);
  shell.letterbox = true;
  if (line.soundOutput) shell.soundOutput = *line.soundOutput;
  if (shell.captureMode) shell.soundOutput = SoundOutput::Virtual;
  StartSound();
  SetGlDefaults();
  SetArrayDefaults();
  // A missing archive is normal (every file may be on disk); one that cannot be opened is named.
  if (!OpenArchive("tessaven.dat", false) && ArchiveError() != ENOENT) {
    Warn("data", "cannot open tessaven.dat: " + ArchiveErrorText(ArchiveError()));
  }
  glutKeyboardFunc(OnKey);
  glutDisplayFunc(OnDisplay);
  if (line.benchmark) std::exit(RunBenchmark(benchmarkRequest));
  if (shell.captureMode) {
    CaptureRequest request;
    request.folder = captureFolder;
    request.fromSeconds = line.captureFrom;
    request.toSeconds = line.captureTo ? *line.captureTo : -1;
    request.step = line.captureStep;
    request.overwrite = line.overwrite;
    request.shape = line.frameShape;
    request.plan = plan;
    std::exit(line.exportFile.empty() ? RunCapture(request) : RunExport(exportRequest));
  }
  glutMainLoop();
  return 0;
}
