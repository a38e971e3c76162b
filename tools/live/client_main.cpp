// glzeph-live: the author's end of the live link. Connects to an engine in debug mode, moves its
// play position, pauses it, and pushes timelines compiled from their text on every save.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

#include "live_connection.h"
#include "live_protocol.h"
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

// Compiles the folder's files as one timeline; a failure is printed with its file and line, and
// lands in failure too.
bool CompileFolder(const fs::path& folder, CompiledTimeline& compiled, std::string& failure) {
  const std::vector<fs::path> files = TimelineFiles(folder);
  if (files.empty()) {
    failure = folder.string() + ": no timeline .txt files";
    std::fprintf(stderr, "%s\n", failure.c_str());
    return false;
  }
  const std::vector<std::string> paths(files.begin(), files.end());
  if (CompileTimelineFiles(paths, compiled, failure)) return true;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return false;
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

int Usage() {
  std::fprintf(stderr,
               "usage: glzeph-live [--timeline DIR] [COMMAND]\n"
               "  (none, on a terminal)  interactive: keys move, pause and step; saves are pushed\n"
               "  pos                    print the position (units of 40 ms, seconds, bar, beat)\n"
               "  seek SECONDS | seek mark N\n"
               "  pause | play\n"
               "  step frame|beat|bar [-]  one unit of 40 ms, a beat or a bar, back with -\n"
               "  push                   compile the timeline folder and send it once\n"
               "  watch                  push on every save of a timeline file\n"
               "The timeline folder is production/timeline unless --timeline names one;\n"
               "GLZEPH_LIVE_PORT chooses the port (default %d); GLZEPH_LIVE_PORT_FILE names a file\n"
               "the engine writes its port to, which the client then reads.\n",
               kDefaultLivePort);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path folder = "production/timeline";
  if (args.size() >= 2 && args[0] == "--timeline") {
    folder = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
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
