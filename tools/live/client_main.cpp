// glzeph-live: the author's end of the live link. Connects to an engine in debug mode, moves its
// play position, pauses it, and pushes timelines compiled from their text on every save; `run`
// also rebuilds the production's other files when they change and restarts the engine where it was.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asset_loop.h"
#include "live_connection.h"
#include "live_protocol.h"
#include "source_check.h"
#include "timeline_text.h"

namespace fs = std::filesystem;

namespace {

// How often watch and the interactive mode look for saved timeline files.
constexpr int kWatchIntervalMs = 50;

using Link = LiveClientLink;

bool SendText(Link& link, const std::string& text) { return link.Send(text); }

// Reads what the engine sent within timeoutMs; the first line starting with prefix, or an ERROR
// line, lands in found and ends the wait. False when the connection is gone, said on stderr.
bool Receive(Link& link, int timeoutMs, const std::string& prefix = "", std::string* found = nullptr) {
  if (link.Receive(timeoutMs, prefix, found)) return true;
  std::fprintf(stderr, "glzeph-live: %s\n", link.problem().c_str());
  return false;
}

bool Connect(Link& link, int port) {
  if (!link.Open(port, 2000)) {
    std::fprintf(stderr, "glzeph-live: %s\n", link.problem().c_str());
    return false;
  }
  // The first position report follows the greeting within a frame or two once loading is over.
  std::string position;
  return Receive(link, 1000, "POS", &position) && position.rfind("ERROR", 0) != 0;
}

bool Seek(Link& link, int64_t units) {
  units = std::clamp<int64_t>(units, 0, INT32_MAX);
  link.position = static_cast<int32_t>(units);
  return SendText(link, "SEEK " + std::to_string(units) + "\n");
}

// The timeline text files of folder in name order, as the production build reads them.
std::vector<fs::path> TimelineFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The folder of the production a timeline folder belongs to.
fs::path ProductionFolder(const fs::path& timelineFolder) {
  fs::path folder = fs::absolute(timelineFolder).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  return folder.parent_path();
}

// The definition files the build checks the timeline's names against: the production's ini
// folder beside the timeline folder, when it has one.
std::vector<std::string> DefinitionFiles(const fs::path& timelineFolder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ProductionFolder(timelineFolder) / "ini", error))
    if (entry.path().extension() == ".ini") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Checks the folder's files as the build does and compiles them as one timeline. Every finding is
// printed with its file and line; a warning lets the timeline through, an error stops it and
// lands in failure too.
bool CompileFolder(const fs::path& folder, CompiledTimeline& compiled, std::string& failure) {
  const std::vector<fs::path> files = TimelineFiles(folder);
  if (files.empty()) {
    failure = folder.string() + ": no timeline .txt files";
    std::fprintf(stderr, "%s\n", failure.c_str());
    return false;
  }
  const std::vector<std::string> paths(files.begin(), files.end());
  std::vector<CheckMessage> messages;
  const bool ok = CheckAndCompileSources(DefinitionFiles(folder), paths, &compiled, messages);
  for (const CheckMessage& message : messages) {
    std::fprintf(stderr, "%s\n", FormatCheckMessage(message).c_str());
    if (!ok && message.error && failure.empty()) failure = FormatCheckMessage(message);
  }
  return ok;
}

bool Push(Link& link, const std::vector<uint8_t>& bytes) {
  std::string reply;
  if (!SendText(link, "IMAGE " + std::to_string(bytes.size()) + "\n") ||
      !SendText(link, std::string(bytes.begin(), bytes.end())) || !SendText(link, "END\n") ||
      !Receive(link, 3000, "IMAGE OK", &reply) || reply != "IMAGE OK") {
    std::fprintf(stderr, "glzeph-live: the engine did not take the timeline\n");
    return false;
  }
  return true;
}

// What is wrong with the timeline goes to the engine's window as well as to the terminal.
bool Fault(Link& link, const std::string& failure) {
  SendText(link, "FAULT " + FaultLineText(failure) + "\n");
  return false;
}

// Compiles and pushes the folder; tempo follows the timeline's tempo line when it compiles.
bool PushFolder(Link& link, const fs::path& folder, std::optional<Tempo>* tempo = nullptr) {
  CompiledTimeline compiled;
  std::string failure;
  if (!CompileFolder(folder, compiled, failure)) return Fault(link, failure);
  if (tempo != nullptr) *tempo = compiled.timeline.tempo;
  if (!Push(link, compiled.bytes)) return false;
  std::printf("pushed %zu bytes from %zu files\n", compiled.bytes.size(),
              TimelineFiles(folder).size());
  return true;
}

std::map<fs::path, fs::file_time_type> Stamps(const fs::path& folder) {
  std::map<fs::path, fs::file_time_type> stamps;
  std::error_code error;
  for (const fs::path& file : TimelineFiles(folder)) stamps[file] = fs::last_write_time(file, error);
  return stamps;
}

std::string Clock(int32_t units, const std::optional<Tempo>& tempo) {
  char text[80];
  const double seconds = units * kLiveUnitMs / 1000.0;
  if (!tempo) {
    std::snprintf(text, sizeof text, "%6.2f s", seconds);
    return text;
  }
  // A position on the grid shows the beat it stands for, though units of 40 ms fall beside it.
  const BarBeat at = BarBeatAt(seconds, *tempo, kLiveUnitMs / 2000.0);
  std::snprintf(text, sizeof text, "%6.2f s  bar %lld beat %lld", seconds,
                static_cast<long long>(at.bar), static_cast<long long>(at.beat));
  return text;
}

enum class StepUnit { kFrame, kBeat, kBar };

// The position steps units away (back when negative); beats and bars land on the grid of the
// timeline's tempo line, without which they have no meaning.
std::optional<int64_t> Step(int32_t position, const std::optional<Tempo>& tempo, StepUnit unit,
                            int steps) {
  if (unit == StepUnit::kFrame) return int64_t{position} + steps;
  if (!tempo) {
    std::fprintf(stderr, "glzeph-live: the timeline has no tempo line: beat and bar steps need one\n");
    return std::nullopt;
  }
  return StepOnGrid(position, kLiveUnitMs, *tempo, unit == StepUnit::kBeat ? 1 : tempo->beatsPerBar,
                    steps);
}

// Keys: space pause/play, , . frame, [ ] beat, { } bar (back/forward), 0 start, q quit.
int Interactive(Link& link, const fs::path& folder) {
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::fprintf(stderr, "space pause/play  , . frame  [ ] beat  { } bar  0 start  q quit\n");
  auto stamps = Stamps(folder);
  std::optional<Tempo> tempo;
  CompiledTimeline compiled;
  std::string failure;  // already printed; the keys still move the position
  if (CompileFolder(folder, compiled, failure)) tempo = compiled.timeline.tempo;
  int code = 0;
  for (bool running = true; running;) {
    if (!Receive(link, kWatchIntervalMs)) {
      std::fprintf(stderr, "\nglzeph-live: the engine closed the link\n");
      code = 1;
      break;
    }
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) == 1) {
      const std::map<char, std::pair<StepUnit, int>> steps = {
          {',', {StepUnit::kFrame, -1}}, {'.', {StepUnit::kFrame, 1}}, {'[', {StepUnit::kBeat, -1}},
          {']', {StepUnit::kBeat, 1}},   {'{', {StepUnit::kBar, -1}},  {'}', {StepUnit::kBar, 1}}};
      if (key == 'q') running = false;
      else if (key == ' ') SendText(link, link.paused ? "PLAY\n" : "PAUSE\n");
      else if (key == '0') Seek(link, 0);
      else if (steps.count(key) != 0) {
        const auto [unit, direction] = steps.at(key);
        if (const auto to = Step(link.position, tempo, unit, direction)) Seek(link, *to);
      }
    }
    const auto now = Stamps(folder);
    if (now != stamps) {
      stamps = now;
      std::fprintf(stderr, "\r\033[K");
      PushFolder(link, folder, &tempo);
    }
    std::fprintf(stderr, "\r\033[K%s  %s", Clock(link.position, tempo).c_str(), link.paused ? "paused" : "playing");
  }
  std::fprintf(stderr, "\n");
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return code;
}

int Watch(Link& link, const fs::path& folder) {
  auto stamps = Stamps(folder);
  std::printf("watching %s\n", folder.string().c_str());
  std::fflush(stdout);
  // A look at the folder costs a few stat calls; looking often keeps the wait after a save short.
  while (Receive(link, kWatchIntervalMs)) {
    const auto now = Stamps(folder);
    if (now == stamps) continue;
    stamps = now;
    PushFolder(link, folder);
    std::fflush(stdout);
  }
  std::fprintf(stderr, "glzeph-live: the engine closed the link\n");
  return 1;
}

// ---------------------------------------------------------------- run: the loop for every file

// How often `run` looks at the production's other files: a look walks the whole folder.
constexpr int kAssetIntervalMs = 250;

volatile std::sig_atomic_t stopRequested = 0;

struct EngineSetup {
  std::string binary;
  std::vector<std::string> args;
  fs::path portFile;
};

// Starts the engine and connects once it plays (its loading done); false when it ended first or
// did not play within two minutes.
bool StartEngine(Link& link, ChildProcess& engine, const EngineSetup& setup) {
  std::error_code ignored;
  fs::remove(setup.portFile, ignored);  // the new engine writes its own
  // A fresh start: the old engine's position must not pass for the new one's.
  link.Close();
  link.position = -1;
  link.paused = false;
  if (!StartChild(engine, setup.binary, setup.args)) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until && !stopRequested) {
    int exitCode = 0;
    if (!ChildRunning(engine, exitCode)) {
      std::fprintf(stderr, "glzeph-live: the engine ended (exit code %d)\n", exitCode);
      return false;
    }
    if (!link.IsOpen() && fs::exists(setup.portFile, ignored)) {
      std::string why;
      const std::optional<int> port = LiveClientPort(why);
      if (!port || !Connect(link, *port)) {
        if (!port) std::fprintf(stderr, "glzeph-live: %s\n", why.c_str());
        return false;
      }
    }
    if (!link.IsOpen()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kWatchIntervalMs));
    } else {
      if (!Receive(link, kWatchIntervalMs)) return false;
      if (link.position >= 0) return true;
    }
  }
  if (!stopRequested) std::fprintf(stderr, "glzeph-live: the engine did not start playing within two minutes\n");
  return false;
}

// Runs the build's own target for the production, keeping the link alive meanwhile. False, with
// what the build printed, when it fails.
bool Rebuild(Link& link, const fs::path& buildDir, const ProductionBuild& production, const fs::path& log) {
  ChildProcess build;
  if (!StartChild(build, GLZEPH_CMAKE_COMMAND, {"--build", buildDir.string(), "--target", production.archiveTarget},
                  log.string()))
    return false;
  bool linked = true;
  int exitCode = 0;
  while (ChildRunning(build, exitCode)) {
    if (stopRequested) {
      StopChild(build);
      return false;
    }
    if (linked) linked = Receive(link, kWatchIntervalMs);
    else std::this_thread::sleep_for(std::chrono::milliseconds(kWatchIntervalMs));
  }
  if (exitCode == 0) return true;
  // The end of what it printed holds the error.
  std::ifstream in(log, std::ios::binary);
  std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  constexpr size_t kShownBytes = 16384;
  if (output.size() > kShownBytes) output = "...\n" + output.substr(output.size() - kShownBytes);
  std::fprintf(stderr, "%s\nglzeph-live: the build failed (exit code %d); the engine plays on as it was\n",
               output.c_str(), exitCode);
  return false;
}

// A new engine on the rebuilt production, at the position the old one had, paused if it was.
bool Restart(Link& link, ChildProcess& engine, const EngineSetup& setup, const std::optional<Tempo>& tempo) {
  const int32_t at = std::max(link.position, 0);
  const bool paused = link.paused;
  link.Close();
  StopChild(engine);
  if (!StartEngine(link, engine, setup)) return false;
  // Held first, so that the seek draws exactly the frame sought.
  if (paused && !SendText(link, "PAUSE\n")) return false;
  if (!Seek(link, at)) return false;
  std::printf("the engine is back at %s, %s\n", Clock(at, tempo).c_str(), paused ? "paused" : "playing");
  return true;
}

// The first file that is new, changed or gone.
fs::path FirstChange(const FolderStamps& before, const FolderStamps& now) {
  for (const auto& [path, stamp] : now) {
    const auto it = before.find(path);
    if (it == before.end() || !(it->second == stamp)) return path;
  }
  for (const auto& [path, stamp] : before)
    if (now.count(path) == 0) return path;
  return {};
}

int Run(const fs::path& folder, const fs::path& buildDir, const std::string& engineBinary,
        const std::vector<std::string>& engineArgs) {
  const fs::path production = ProductionFolder(folder);
  std::string why;
  const std::optional<ProductionBuild> build = FindProductionBuild(buildDir, production, why);
  if (!build) {
    std::fprintf(stderr, "glzeph-live: %s\n", why.c_str());
    return 1;
  }
  char workTemplate[] = "/tmp/glzeph-live-XXXXXX";
  if (mkdtemp(workTemplate) == nullptr) {
    std::fprintf(stderr, "glzeph-live: cannot make a work folder in /tmp: %s\n", std::strerror(errno));
    return 1;
  }
  const fs::path work = workTemplate;
  // The engine names its port in a file: the author's own when GLZEPH_LIVE_PORT_FILE names one
  // (other clients find the engine through it), else one of this run.
  const char* named = std::getenv(kLivePortFileVariable);
  EngineSetup setup;
  setup.portFile = named != nullptr && *named != 0 ? fs::absolute(named) : work / "port";
  setenv(kLivePortFileVariable, setup.portFile.c_str(), 1);
  setup.binary = engineBinary;
  setup.args = {"--data", build->data.string(), "--live"};
  setup.args.insert(setup.args.end(), engineArgs.begin(), engineArgs.end());
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, [](int) { stopRequested = 1; });

  Link link("glzeph-live");
  ChildProcess engine;
  int code = 1;
  if (StartEngine(link, engine, setup)) {
    std::printf("playing %s; watching %s\n", build->data.string().c_str(), production.string().c_str());
    std::fflush(stdout);
    auto timeline = Stamps(folder);
    auto assets = ProductionStamps(production, folder);
    std::optional<Tempo> tempo;
    CompiledTimeline compiled;
    std::string failure;
    if (CompileFolder(folder, compiled, failure)) tempo = compiled.timeline.tempo;
    auto lastLook = std::chrono::steady_clock::now();
    while (!stopRequested) {
      if (!Receive(link, kWatchIntervalMs)) {
        if (!stopRequested) std::fprintf(stderr, "glzeph-live: the engine closed the link\n");
        break;
      }
      if (const auto now = Stamps(folder); now != timeline) {
        timeline = now;
        PushFolder(link, folder, &tempo);
      }
      if (std::chrono::steady_clock::now() - lastLook < std::chrono::milliseconds(kAssetIntervalMs)) continue;
      lastLook = std::chrono::steady_clock::now();
      const auto now = ProductionStamps(production, folder);
      if (now == assets) continue;
      std::printf("%s changed: rebuilding\n", FirstChange(assets, now).string().c_str());
      std::fflush(stdout);
      assets = now;
      const auto started = std::chrono::steady_clock::now();
      if (!Rebuild(link, buildDir, *build, work / "build.log")) continue;
      std::printf("rebuilt in %.1f s; restarting the engine\n",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      std::fflush(stdout);
      if (!Restart(link, engine, setup, tempo)) break;
      std::fflush(stdout);
      // What the build saw is what the new engine plays.
      assets = ProductionStamps(production, folder);
    }
    code = stopRequested ? 0 : 1;
  }
  link.Close();
  StopChild(engine);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return code;
}

int Usage() {
  std::fprintf(stderr,
               "usage: glzeph-live [--timeline DIR] [--build DIR] [--engine PATH] [COMMAND]\n"
               "  (none, on a terminal)  interactive: keys move, pause and step; saves are pushed\n"
               "  pos                    print the position (units of 40 ms, seconds, bar, beat)\n"
               "  seek SECONDS | seek mark N\n"
               "  pause | play\n"
               "  step frame|beat|bar [-]  one unit of 40 ms, a beat or a bar, back with -\n"
               "  push                   compile the timeline folder and send it once\n"
               "  watch                  push on every save of a timeline file\n"
               "  run [ENGINE OPTION]...  start the engine in debug mode on the build of the production\n"
               "                         the timeline folder belongs to, push timeline saves, and on a\n"
               "                         save of any other file of the production rebuild it and\n"
               "                         restart the engine where it was (--build DIR: the build,\n"
               "                         default build; --engine PATH: default DIR/src/shell/glzeph)\n"
               "The timeline folder is production/timeline unless --timeline names one;\n"
               "GLZEPH_LIVE_PORT chooses the port (default %d); GLZEPH_LIVE_PORT_FILE names a file\n"
               "the engine writes its port to, which the client then reads.\n",
               kDefaultLivePort);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path folder = "production/timeline", buildDir = "build";
  std::string engine;
  while (args.size() >= 2 && (args[0] == "--timeline" || args[0] == "--build" || args[0] == "--engine")) {
    if (args[0] == "--timeline") folder = args[1];
    else if (args[0] == "--build") buildDir = args[1];
    else engine = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (!args.empty() && args[0] == "run")
    return Run(folder, buildDir, engine.empty() ? (buildDir / "src/shell/glzeph").string() : engine,
               std::vector<std::string>(args.begin() + 1, args.end()));
  std::string why;
  const std::optional<int> port = LiveClientPort(why);
  if (!port) {
    std::fprintf(stderr, "glzeph-live: %s\n", why.c_str());
    return 1;
  }
  if (args.empty() && !isatty(STDIN_FILENO)) return Usage();
  Link link("glzeph-live");
  if (!Connect(link, *port)) return 1;
  if (args.empty()) return Interactive(link, folder);
  const std::string& command = args[0];
  bool ok = true;
  // The marks and the tempo come from the timeline as it compiles now.
  CompiledTimeline compiled;
  const bool needsTimeline = (command == "seek" && args.size() == 3) ||
                             (command == "step" && args.size() >= 2 && args[1] != "frame") ||
                             (command == "pos" && !TimelineFiles(folder).empty());
  std::string failure;
  const bool compiledNow = needsTimeline && CompileFolder(folder, compiled, failure);
  const std::optional<Tempo> tempo = compiledNow ? compiled.timeline.tempo : std::nullopt;
  if (command == "pos" && args.size() == 1) {
    std::printf("%d  %s  %s\n", link.position, Clock(link.position, tempo).c_str(), link.paused ? "paused" : "playing");
  } else if (command == "seek" && args.size() == 3 && args[1] == "mark") {
    if (!compiledNow) return 1;
    const std::vector<double>& marks = compiled.timeline.marks;
    const int index = std::atoi(args[2].c_str());
    if (index < 1 || index > static_cast<int>(marks.size())) {
      std::fprintf(stderr, "glzeph-live: the timeline has %zu marks\n", marks.size());
      return 1;
    }
    ok = Seek(link, static_cast<int64_t>(marks[index - 1] * 1000 / kLiveUnitMs));
  } else if (command == "seek" && args.size() == 2) {
    char* end = nullptr;
    const double seconds = std::strtod(args[1].c_str(), &end);
    if (end == args[1].c_str() || *end != 0 || !(seconds >= 0) || seconds > 1e6) return Usage();
    ok = Seek(link, static_cast<int64_t>(seconds * 1000 / kLiveUnitMs));
  } else if (command == "pause" && args.size() == 1) {
    ok = SendText(link, "PAUSE\n");
  } else if (command == "play" && args.size() == 1) {
    ok = SendText(link, "PLAY\n");
  } else if (command == "step" && (args.size() == 2 || (args.size() == 3 && args[2] == "-"))) {
    const std::map<std::string, StepUnit> units = {
        {"frame", StepUnit::kFrame}, {"beat", StepUnit::kBeat}, {"bar", StepUnit::kBar}};
    if (units.count(args[1]) == 0) return Usage();
    const auto to = Step(link.position, tempo, units.at(args[1]), args.size() == 3 ? -1 : 1);
    if (!to) return 1;
    ok = Seek(link, *to);
  } else if (command == "push" && args.size() == 1) {
    ok = PushFolder(link, folder);
  } else if (command == "watch" && args.size() == 1) {
    return Watch(link, folder);
  } else {
    return Usage();
  }
  // Give the engine a frame to take the message before the connection closes.
  Receive(link, 100);
  link.Close();
  return ok ? 0 : 1;
}
