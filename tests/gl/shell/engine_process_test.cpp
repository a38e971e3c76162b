// Runs the engine as a user would, on the sample production the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/png_io.h"
#include <nlohmann/json.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "launcher/launcher.h"
#include "platform/display_modes.h"
#include "shell/display.h"
#include "support/fixtures.h"

namespace {

struct EngineRun {
  int exitCode;
  std::string output;  // stdout and stderr together
};

EngineRun RunProgram(const std::string& program, const std::string& arguments,
                     const std::string& environment = "") {
  const std::string command = environment + " " + (BinaryDir() / program).string() + " " + arguments + " 2>&1";
  EngineRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

EngineRun RunEngine(const std::string& arguments, const std::string& environment = "") {
  return RunProgram("src/shell/glzeph", arguments, environment);
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Production() { return (BinaryDir() / "run").string(); }

}  // namespace

TEST(EngineProcess, CaptureIsRepeatableByteForByte) {
  const auto first = ScratchDir("capture-a");
  const auto second = ScratchDir("capture-b");
  const std::string range = " --from 30.5 --to 31.5 --step 20 --size 200x150";
  const EngineRun a = RunEngine("--data " + Production() + " --capture " + first.string() + range);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  // Nobody watches a capture: the software renderer's warning comes once, without the advice
  // about a settings screen.
  const std::string warning = "not 3d-hardware-accelerated";
  const size_t at = a.output.find(warning);
  EXPECT_NE(at, std::string::npos) << a.output;
  EXPECT_EQ(a.output.find(warning, at + 1), std::string::npos) << a.output;
  EXPECT_EQ(a.output.find("Settings Screen"), std::string::npos) << a.output;
  const EngineRun b = RunEngine("--data " + Production() + " --capture " + second.string() + range);
  ASSERT_EQ(b.exitCode, 0) << b.output;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(first)) {
    ++frames;
    const auto twin = second / entry.path().filename();
    ASSERT_TRUE(std::filesystem::exists(twin)) << twin;
    EXPECT_EQ(Slurp(entry.path()), Slurp(twin)) << entry.path().filename();
  }
  EXPECT_EQ(frames, 4);  // frames 1830, 1850, 1870, 1890
  EXPECT_TRUE(std::filesystem::exists(first / "frame_001830.png"));
}

TEST(EngineProcess, FailuresGiveAMessageAndANonZeroExit) {
  const auto empty = ScratchDir("no-music");
  // The production with a definition file on disk (which comes before the archive) that ends the
  // run during loading, once the sound is open.
  const auto badDefinition = ScratchDir("bad-definition");
  for (const char* name : {"tessaven.dat", "sunhalver.mp3", "marlutine.mod"})
    std::filesystem::create_symlink(std::filesystem::path(Production()) / name, badDefinition / name);
  std::filesystem::create_directories(badDefinition / "scr");
  std::ofstream(badDefinition / "scr/script_pelkin.ini", std::ios::binary)
      << "[MATERIALS]\r\nPARAM=CLOUDS,TEX\\CLOUDS.TEX,2x6,RGB,MIP,REPEAT,1,0,1\r\n";
  const struct {
    std::string arguments, environment, message;
    int exitCode;
  } cases[] = {
      {"--windowed abc", "", "\"abc\" is an invalid float", 1},
      // A start time would be ignored by a run over a range: refused before anything opens.
      {"--capture x 12", "", "the start time 12 is for playback", 2},
      {"--export ''", "", "--export wants a file name", 2},
      {"--export x.mp4 --fps 24", "", "--fps wants 60, 50, 30", 2},
      // The band of a 642-wide picture is 289 rows: the encoder needs even sides.
      {"--export x.mp4 --size 642x482 --aspect band", "", "an even width and height, not 642x289", 1},
      {"--windowed", "env -u DISPLAY", "no X display", 1},
      // The hint is a command that runs as printed, with an X server of its own.
      {"--windowed", "env -u DISPLAY", "  xvfb-run -a " + (BinaryDir() / "src/shell/glzeph").string() + " --data ", 1},
      {"--data " + empty.string() + " --capture " + (empty / "frames").string(), "",
       "Couldn't load sunhalver.mp3!", 1},
      {"--frobnicate", "", "unknown option --frobnicate", 2},
      // An empty folder is no folder: without the check the run became playback behind a dialog.
      {"--capture ''", "", "--capture wants a folder name", 2},
      {"--windowed 0x0", "", "--windowed wants WxH", 2},
      // An early end still closes the sound it opened (it crashed at exit when it did not).
      {"--data " + Production() + " --capture /proc/none/frames --size 64x48", "", "cannot create /proc/none/frames",
       1},
      {"--data " + badDefinition.string() + " --capture " + (badDefinition / "frames").string() + " --size 64x48",
       "", "\"2X6\" is an invalid integer (scr\\script_pelkin.ini, line 2)", 1},
      {"--capture x --from 10 --to 5", "", "--to must not come before --from", 2},
      {"--capture x --step 2147483647", "", "--step wants a count from 1 to 216000", 2},
      {"--capture " + (empty / "big").string() + " --size 16384x16384", "", "capture limit of 4096", 1},
      {"--help", "", "--capture DIR", 0},
      {"--export x.mp4", "PATH=/nonexistent", "needs the ffmpeg program", 1},
      {"--export /nonexistent/x.mp4", "", "cannot write /nonexistent/x.mp4", 1},
      {"--export x.avi", "", "wants a .mp4 or .webm file", 1},
      {"--data " + Production() + " --benchmark --from 200 --size 64x48", "", "benchmark: no frame to render", 1},
      {"--benchmark --size 0x0", "", "--size wants WxH", 2},
      {"--benchmark --size 8000x600", "", "exceed the capture limit", 1},
      {"--benchmark --from 10 --to 5", "", "--to must not come before --from", 2},
      {"--benchmark --capture x", "", "cannot be combined", 2},
      {"--data " + Production() + " --benchmark-json /nonexistent/b.json", "", "cannot write /nonexistent/b.json", 1},
      // No sound device: the message names the way out.
      {"--data " + Production() + " --windowed 320x240 --batch --sound default", "SDL_AUDIODRIVER=nosuchdriver",
       "Couldn't init FMOD!\nTo play without sound, start with --sound none", 1},
  };
  for (const auto& c : cases) {
    const EngineRun run = RunEngine(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

TEST(EngineProcess, ExportWritesEveryFrameOfTheRangeWithItsSoundtrack) {
  const auto video = ScratchDir("export") / "two-seconds.mp4";
  const EngineRun run =
      RunEngine("--data " + Production() + " --export " + video.string() + " --from 30 --to 32 --size 320x240");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("exported 121 frames (1800 to 1920)"), std::string::npos) << run.output;
  FILE* probe = popen(("ffprobe -v error -show_entries stream=codec_type,width,height,nb_frames,duration"
                       " -of compact=p=0 " + video.string()).c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char videoLine[256] = {}, audioLine[256] = {};
  ASSERT_NE(std::fgets(videoLine, sizeof videoLine, probe), nullptr);
  ASSERT_NE(std::fgets(audioLine, sizeof audioLine, probe), nullptr);
  char extra[256];
  EXPECT_EQ(std::fgets(extra, sizeof extra, probe), nullptr) << "more than two streams: " << extra;
  pclose(probe);
  const std::string streamVideo = videoLine, streamAudio = audioLine;
  EXPECT_NE(streamVideo.find("width=320|height=240"), std::string::npos) << streamVideo;
  EXPECT_NE(streamVideo.find("nb_frames=121"), std::string::npos) << streamVideo;
  const size_t at = streamAudio.find("duration=");
  ASSERT_NE(streamAudio.find("codec_type=audio"), std::string::npos) << streamAudio;
  ASSERT_NE(at, std::string::npos) << streamAudio;
  // One AAC frame (1024 samples, 23 ms) of slack: the encoder pads to whole frames.
  EXPECT_NEAR(std::stod(streamAudio.substr(at + 9)), 121 / 60.0, 0.025) << streamAudio;
}

namespace {

// Runs steps (bash) in dir against the engine in debug mode on the sample production, once it
// plays; start, when given, is the command (run in the background) that starts it instead. The
// steps have the client as `live`, the engine (or start's command) as $pid, its log as engine.log, the
// port file as port, and helpers: `pixel` prints the colour at the centre of the window as
// "R G B" (read back from the X screen, as a person sees it), `pixel_at PX PY` the colour at PX %
// of the width and PY % of the height from the top left, `await_pixel R G B` waits up to five
// seconds for that colour at the centre, and `frame_sum` prints a checksum of the whole window. The result is the script's exit code; its output and the
// engine's come with it.
EngineRun LiveSession(const std::filesystem::path& dir, const std::string& steps, const std::string& start = "") {
  const auto script = dir / "live.sh";
  std::ofstream(script)
      << "cd '" << dir.string() << "'\n"
      << "export GLZEPH_LIVE_PORT=0 GLZEPH_LIVE_PORT_FILE='" << (dir / "port").string() << "'\n"
      << "live() { '" << (BinaryDir() / "tools/live/glzeph-live").string() << "' \"$@\"; }\n"
      << (start.empty() ? "'" + (BinaryDir() / "src/shell/glzeph").string() + "' --data '" + Production() +
                              "' --live --batch --sound none"
                        : start)
      << " 2> engine.log &\n"
      << "pid=$!\n"
         // Waits for it to end, so that nothing it started is left for the next test to find.
         "trap 'kill $pid 2> /dev/null; wait $pid 2> /dev/null' EXIT\n"
         "for i in $(seq 300); do\n"
         "  at=$(live pos 2> /dev/null | cut -d' ' -f1); [ -n \"$at\" ] && [ \"$at\" -ge 0 ] && break; sleep 0.1\n"
         "done\n"
         // A window without a manager may sit a pixel off the screen's corner.
         "grab() {\n"
         "  window=$(xdotool search --onlyvisible --name '^glZEPH$' | head -n 1)\n"
         "  eval $(xdotool getwindowgeometry --shell \"$window\")\n"
         "  ffmpeg -v error -f x11grab -video_size \"$(($1))x$(($2))\" -i \"$DISPLAY+$((X + $3 < 0 ? 0 : X + $3)),$((Y + $4 < 0 ? 0 : Y + $4))\" \\\n"
         "    -frames:v 1 -f rawvideo -pix_fmt rgb24 -\n"
         "}\n"
         "pixel_at() { grab 2 2 \"WIDTH * $1 / 100\" \"HEIGHT * $2 / 100\" | head -c 3 | od -An -tu1 | xargs; }\n"
         "pixel() { pixel_at 50 50; }\n"
         "frame_sum() { grab WIDTH HEIGHT 0 0 | md5sum | cut -d' ' -f1; }\n"
         "await_pixel() {\n"
         "  for i in $(seq 50); do [ \"$(pixel)\" = \"$*\" ] && return 0; sleep 0.1; done\n"
         "  echo \"the window shows $(pixel), not $*\"; return 1\n"
         "}\n"
      << steps << "\n"
      << "kill -0 $pid || { echo 'the engine ended'; exit 91; }\n"
         "exit 0\n";
  const int status =
      std::system(("bash '" + script.string() + "' > '" + (dir / "out.log").string() + "' 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out.log") + Slurp(dir / "engine.log")};
}

// A timeline folder for the client whose one layer clears the screen to a colour.
void WriteClearTimeline(const std::filesystem::path& folder, const char* r, const char* g, const char* b) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "10-clear.txt") << "timeline \"clear\"\nstart 0\nend 100\n"
                                            "layer \"clear\"\n  start 0\n  length 100\n  depth 0\n"
                                            "  effect GL CLEARCOLOR\n    R = " << r << "\n    G = " << g
                                         << "\n    B = " << b << "\n    A = 1\n"
                                            "  effect GL STATE\n    NAME = \"CLEAR\"\n    VALUE = 7\n";
}

}  // namespace

TEST(EngineProcess, BenchmarkPrintsEverySectionAndTheLoadingStages) {
  const auto json = ScratchDir("benchmark") / "figures.json";
  const auto plot = json.parent_path() / "figures.png";
  // Across the first mark, so that two sections hold frames.
  const EngineRun run =
      RunEngine("--data " + Production() + " --benchmark --from 15 --to 15.6 --size 160x120 --benchmark-json " +
                json.string() + " --benchmark-plot " + plot.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("timedemo: frames 900 to 936 at 160x120"), std::string::npos) << run.output;
  const std::string written = Slurp(json);
  // The production's marks cut its timeline into six sections; all are listed, with or without frames.
  for (const char* section : {"0.00-15.37 s", "15.37-30.72 s", "30.72-61.43 s", "61.43-76.80 s",
                              "76.80-107.52 s", "107.52-109.52 s"}) {
    EXPECT_NE(run.output.find(section), std::string::npos) << section << "\n" << run.output;
    EXPECT_NE(written.find(std::string("\"") + section + "\""), std::string::npos) << section << "\n" << written;
  }
  for (const char* line : {"total", "stage 1: materials and textures", "stage 13: timeline", "start to first frame"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_NE(written.find("\"total\": {\"frames\": 37,"), std::string::npos) << written;
  // The worst frames are named with what drew them, in the table and in the file.
  for (const char* line : {"worst frame of each section, and what drew it:", "the 10 slowest frames of the run:",
                           "layer "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  for (const char* key : {"\"median_ms\": ", "\"worst\": {\"frame\": ", "\"slowest\": [", "\"drawn_by\": \"layer "})
    EXPECT_NE(written.find(key), std::string::npos) << key << "\n" << written;
  PngImage image;
  std::string error;
  ASSERT_TRUE(ReadPng(plot.string(), image, error)) << error;
  EXPECT_EQ(image.width, 600 + 16);  // 37 frames spread over the narrowest plot

  // A run that fails leaves the figures of the last good one as they were.
  const EngineRun failed =
      RunEngine("--data " + Production() + " --benchmark --from 200 --size 64x48 --benchmark-json " + json.string());
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_EQ(Slurp(json), written);
}

// Debug mode with the project's link library, driven by the client as an author would.
TEST(EngineProcess, LiveLinkSeeksPausesAndReloadsWhileItPlays) {
  const auto dir = ScratchDir("live");
  const auto broken = dir / "broken", empty = dir / "empty";
  std::filesystem::create_directories(broken);
  std::filesystem::create_directories(empty);
  std::ofstream(broken / "10-bad.txt") << "timeline \"x\"\nstart zero\n";
  // Compiles, but holds no layer: the engine must keep the timeline it plays.
  std::ofstream(empty / "10-empty.txt") << "timeline \"x\"\nstart 0\nend 10\n";
  const EngineRun run = LiveSession(
      dir, "live seek 4 || exit 3\n"
           "sleep 0.3\n"
           "live pause || exit 4\n"
           "sleep 0.3\n"
           "a=$(live pos | cut -d' ' -f1); sleep 0.5; b=$(live pos | cut -d' ' -f1)\n"
           "echo \"paused at $a then $b\"\n"
           // Played on from 4 s until the pause arrived: up to 2 s on a loaded machine.
           "[ \"$a\" = \"$b\" ] && [ \"$a\" -ge 100 ] && [ \"$a\" -le 150 ] || exit 5\n"
           // The production's tempo line: 125 BPM, a bar 1.92 s or 48 units, the first at 0.
           "live --timeline '" + (SourceDir() / "production/timeline").string() + "' step bar || exit 6\n"
           "sleep 0.3; c=$(live pos | cut -d' ' -f1); echo \"the next bar at $c\"\n"
           "[ \"$c\" = $(((a / 48 + 1) * 48)) ] || exit 7\n"
           "live --timeline broken push 2>&1 | grep -q '10-bad.txt:2:' || exit 8\n"
           "live --timeline empty push || exit 9\n"
           "live --timeline '" + (SourceDir() / "production/timeline").string() + "' push || exit 10\n"
           "sleep 0.3\n"
           "[ $(grep -c 'previous one plays on' engine.log) = 1 ] || exit 12\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// What the author pushes shows on screen; what a stray program sends changes nothing.
TEST(EngineProcess, LiveLinkShowsAPushedTimelineAndIgnoresGarbage) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = ScratchDir("live-pixels");
  WriteClearTimeline(dir / "red", "1", "0", "0");
  WriteClearTimeline(dir / "blue", "0", "0", "1");
  const EngineRun run = LiveSession(
      dir, "live --timeline red push || exit 3\n"
           "await_pixel 255 0 0 || exit 4\n"
           "live --timeline blue push || exit 5\n"
           "await_pixel 0 0 255 || exit 6\n"
           // A line that is no message, then an image that is no timeline.
           "exec 3<> /dev/tcp/127.0.0.1/$(cat port)\n"
           "printf 'GLZEPH-LIVE 2\\n\\001\\002 rm -rf /\\n' >&3; timeout 2 cat <&3; exec 3>&-\n"
           "exec 3<> /dev/tcp/127.0.0.1/$(cat port)\n"
           "printf 'GLZEPH-LIVE 2\\nIMAGE 8\\nJUNKJUNKEND\\n' >&3; timeout 2 grep -m 1 'IMAGE OK' <&3; exec 3>&-\n"
           "sleep 0.5\n"
           "grep -q 'malformed message' engine.log || exit 7\n"
           "grep -q 'previous one plays on' engine.log || exit 8\n"
           "await_pixel 0 0 255 || exit 9\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A timeline pushed while the position holds still replaces the one that plays: the author
// edits a paused frame and sees the edit without moving on.
TEST(EngineProcess, LiveLinkReloadsWhilePaused) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = ScratchDir("live-paused");
  WriteClearTimeline(dir / "red", "1", "0", "0");
  WriteClearTimeline(dir / "green", "0", "1", "0");
  const EngineRun run = LiveSession(
      dir, "live --timeline red push || exit 3\n"
           "await_pixel 255 0 0 || exit 4\n"
           "live pause || exit 5\n"
           "sleep 0.3; a=$(live pos | cut -d' ' -f1)\n"
           "live --timeline green push || exit 6\n"
           "await_pixel 0 255 0 || exit 7\n"
           "b=$(live pos | cut -d' ' -f1); echo \"paused at $a, then $b\"\n"
           "[ \"$a\" = \"$b\" ] || exit 8\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Paused, the picture stands still (the soft body and the sprites do not step on) and the sound
// with it; play moves it again.
TEST(EngineProcess, LiveLinkHoldsThePictureStillWhilePaused) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = ScratchDir("live-still");
  const EngineRun run = LiveSession(
      dir, "live seek 5 || exit 3\n"
           "sleep 1\n"
           "live pause || exit 4\n"
           "sleep 0.5\n"
           "a=$(frame_sum); sleep 0.7; b=$(frame_sum); p=$(live pos | cut -d' ' -f1)\n"
           "echo \"paused: $a then $b at $p\"\n"
           "[ -n \"$a\" ] && [ \"$a\" = \"$b\" ] || exit 5\n"
           "live step frame || exit 6\n"
           "sleep 0.3; q=$(live pos | cut -d' ' -f1); c=$(frame_sum)\n"
           "echo \"a step later: $c at $q\"\n"
           "[ \"$q\" = $((p + 1)) ] && [ \"$c\" != \"$b\" ] || exit 7\n"
           "sleep 0.5; [ \"$(frame_sum)\" = \"$c\" ] || exit 8\n"
           "live play || exit 9\n"
           "sleep 0.5; [ \"$(frame_sum)\" != \"$c\" ] || exit 10\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A timeline that does not compile is named over the picture, even while paused, until one that
// compiles comes; the picture under it plays on as it was.
TEST(EngineProcess, LiveLinkShowsATimelineFaultOverThePicture) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = ScratchDir("live-fault");
  WriteClearTimeline(dir / "red", "1", "0", "0");
  std::filesystem::create_directories(dir / "broken");
  std::ofstream(dir / "broken" / "10-bad.txt") << "timeline \"x\"\nstart zero\n";
  const EngineRun run = LiveSession(
      dir, "live --timeline red push || exit 3\n"
           "await_pixel 255 0 0 || exit 4\n"
           "live pause || exit 5\n"
           "[ \"$(pixel_at 95 24)\" = '255 0 0' ] || exit 6\n"
           "live --timeline broken push 2> /dev/null && exit 7\n"
           "for i in $(seq 50); do [ \"$(pixel_at 95 24)\" != '255 0 0' ] && break; sleep 0.1; done\n"
           "echo \"under the fault: $(pixel_at 95 24), centre $(pixel)\"\n"
           "[ \"$(pixel_at 95 24)\" != '255 0 0' ] || exit 8\n"
           "[ \"$(pixel)\" = '255 0 0' ] || exit 9\n"
           "live --timeline red push || exit 10\n"
           "for i in $(seq 50); do [ \"$(pixel_at 95 24)\" = '255 0 0' ] && break; sleep 0.1; done\n"
           "[ \"$(pixel_at 95 24)\" = '255 0 0' ] || exit 11\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A saved texture program is rebuilt by the build's own rules and the engine restarted on the new
// archive, paused at the position it had; a program that does not assemble leaves the engine
// alone. The production is a scratch one of one sprite whose material is a flat colour, built by
// a scratch project with this build's tools.
TEST(EngineProcess, LiveLinkRebuildsAChangedAssetAndComesBackWhereItWas) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = ScratchDir("live-assets");
  const auto production = dir / "production";
  for (const char* folder : {"ini", "textures", "timeline"}) std::filesystem::create_directories(production / folder);
  std::ofstream(production / "ini" / "10-panel.ini") << "[MATERIALS]\nPARAM=PANEL,TEX\\PANEL.TEX,64,RGB,NORMAL,REPEAT,1,0,0\n"
                                                        "[SPRITES]\nPARAM=PANEL,PANEL,REPLACE,0.6,0.6\n";
  std::ofstream(production / "textures" / "panel.txt") << "section 0\nFill layer=4 r=255 g=0 b=0\n";
  std::ofstream(production / "timeline" / "10-panel.txt")
      << "timeline \"panel\"\nstart 0\nend 9\n"
         "layer \"panel\"\n  start 0\n  length 10\n  depth 12\n"
         "  effect SPRITE MATERIAL\n    NAME = \"PANEL\"\n    MATERIALN = \"PANEL\"\n    ENV = \"REPLACE\"\n"
         "  effect SPRITE ANIMATE\n    NAME = \"PANEL\"\n    X = 0.5\n    Y = 0.5\n    DX = 0.6\n    DY = 0.6\n"
         "  effect SPRITE RENDER\n    NAME = \"PANEL\"\n    DEPTH = 0\n    STYLE = 0\n";
  std::filesystem::create_directories(dir / "project");
  std::ofstream project(dir / "project" / "CMakeLists.txt");
  project << "cmake_minimum_required(VERSION 3.25)\nproject(scratch NONE)\n";
  for (const char* tool : {"sqpc", "texasm", "imgenc", "max3ds", "zippack", "musicgen"})
    project << "add_executable(" << tool << " IMPORTED)\nset_target_properties(" << tool
            << " PROPERTIES IMPORTED_LOCATION " << (BinaryDir() / "tools" / tool / tool).string() << ")\n";
  project << "include(" << (SourceDir() / "cmake/Production.cmake").string() << ")\n"
          << "glzeph_production(scratch SOURCE_DIR " << production.string() << " RUN_DIR " << (dir / "run").string()
          << " STAGE_DIR " << (dir / "stage").string() << " MUSIC_BARS 4)\n";
  project.close();
  const std::string build = (dir / "build").string();
  ASSERT_EQ(std::system(("cmake -S '" + (dir / "project").string() + "' -B '" + build + "' -G Ninja > '" +
                         (dir / "configure.log").string() + "' 2>&1 && cmake --build '" + build + "' >> '" +
                         (dir / "configure.log").string() + "' 2>&1")
                            .c_str()),
            0)
      << Slurp(dir / "configure.log");
  // The client itself in the background (not the shell function), so that $pid is the client.
  const std::string run = "'" + (BinaryDir() / "tools/live/glzeph-live").string() +
                          "' --timeline production/timeline --build build --engine '" +
                          (BinaryDir() / "src/shell/glzeph").string() + "' run --batch --sound none > run.log";
  const EngineRun session = LiveSession(
      dir, "await_pixel 255 0 0 || exit 3\n"
           "live seek 3 || exit 4\n"
           "sleep 0.3; live pause || exit 5; sleep 0.3\n"
           "a=$(live pos | cut -d' ' -f1)\n"
           "sed -i 's/r=255 g=0 b=0/r=0 g=0 b=255/' production/textures/panel.txt\n"
           "for i in $(seq 600); do grep -q 'the engine is back' run.log && break; sleep 0.1; done\n"
           "await_pixel 0 0 255 || exit 6\n"
           "b=$(live pos); echo \"paused at $a, after the restart: $b\"\n"
           "[ \"$(echo $b | cut -d' ' -f1)\" = \"$a\" ] || exit 7\n"
           "echo \"$b\" | grep -q paused || exit 8\n"
           // A program that does not assemble: the build fails, the engine plays on untouched.
           "echo 'NoSuchOperation layer=4' >> production/textures/panel.txt\n"
           "for i in $(seq 600); do grep -q 'the build failed' engine.log && break; sleep 0.1; done\n"
           "grep -q 'the build failed' engine.log || exit 9\n"
           "grep -q 'NoSuchOperation' engine.log || exit 10\n"
           "[ $(grep -c 'the engine is back' run.log) = 1 ] || exit 11\n"
           "await_pixel 0 0 255 || exit 12\n"
           "[ \"$(live pos | cut -d' ' -f1)\" = \"$a\" ] || exit 13\n",
      run);
  EXPECT_EQ(session.exitCode, 0) << session.output << Slurp(dir / "run.log");
}

namespace {

// A listening socket on 127.0.0.1 that holds a port for as long as it lives.
struct PortHolder {
  int socket = -1;
  int port = 0;
  PortHolder() {
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket, 1) != 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port = ntohs(address.sin_port);
  }
  ~PortHolder() {
    if (socket >= 0) close(socket);
  }
};

}  // namespace

// Debug mode needs the link library. A plain start asks about it only when an author put the
// library next to the program, and the link does not listen unless debug mode is chosen; --live
// that cannot start the link says why and ends, rather than falling back to a launcher that would
// wait for a click.
TEST(EngineProcess, LiveLinkOnlyWhereTheLibraryIsAndOnlyInDebugMode) {
  const auto alone = ScratchDir("no-library");
  std::filesystem::copy_file(BinaryDir() / "src/shell/glzeph", alone / "glzeph");
  const auto beside = ScratchDir("library-beside");
  std::filesystem::copy_file(BinaryDir() / "src/shell/glzeph", beside / "glzeph");
  std::filesystem::copy_file(BinaryDir() / "tools/live/glzeph_live.so", beside / "glzeph_live.so");
  const PortHolder busy;
  ASSERT_GT(busy.port, 0);
  const std::string play = " --data " + Production() + " --batch --windowed 320x240 --sound none 108.5";
  const struct {
    std::filesystem::path program;
    std::string arguments, environment;
    int exitCode;
    std::string message, absent;
  } cases[] = {
      {alone / "glzeph", "--live" + play, "", 1, "no live-link library", "System Launcher"},
      {BinaryDir() / "src/shell/glzeph", "--live" + play, "GLZEPH_LIVE_PORT=" + std::to_string(busy.port), 1,
       "the live link did not start", "System Launcher"},
      {alone / "glzeph", "--live" + play, "GLZEPH_LIVE_LIBRARY=" + (alone / "none.so").string(), 1,
       (alone / "none.so").string(), "System Launcher"},
      // The question is answered No in a batch run; the production then plays to its end.
      {beside / "glzeph", play.substr(1), "GLZEPH_LIVE_PORT=0", 0, "QOR_DEBUG_MODE=TRUE", "listening on"},
      {alone / "glzeph", play.substr(1), "", 0, "", "QOR_DEBUG_MODE"},
  };
  for (const auto& c : cases) {
    const EngineRun run = RunProgram(c.program.string(), c.arguments, "timeout 120 env " + c.environment);
    const std::string context = c.program.string() + " " + c.arguments + " " + c.environment + "\n" + run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << context;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << context;
    EXPECT_EQ(run.output.find(c.absent), std::string::npos) << context;
  }
}

TEST(EngineProcess, CaptureStopsWhereTheSoundtrackEnds) {
  const auto frames = ScratchDir("capture-end");
  // The sample soundtrack is shorter than 1000 s, whatever the timeline says.
  const EngineRun run = RunEngine("--data " + Production() + " --capture " + frames.string() +
                                  " --from 1000 --to 2000 --size 64x48");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("no frame to render"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Couldn't get time synced"), std::string::npos) << run.output;
}

TEST(EngineProcess, SceneinfoNamesAMissingFile) {
  const EngineRun run = RunProgram("tools/sceneinfo/sceneinfo", "'NO\\SUCH.INI'");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("cannot find NO\\SUCH.INI"), std::string::npos) << run.output;
}

TEST(EngineProcess, VersionReportsTheProbeAndHiddenExtensions) {
  const EngineRun normal = RunEngine("--version");
  ASSERT_EQ(normal.exitCode, 0) << normal.output;
  EXPECT_NE(normal.output.find("hardware accelerated: no"), std::string::npos) << normal.output;
  EXPECT_NE(normal.output.find("multitexture: yes"), std::string::npos) << normal.output;
  const EngineRun hidden = RunEngine(
      "--version", "MESA_EXTENSION_OVERRIDE='-GL_ARB_texture_env_dot3 -GL_EXT_texture_env_dot3 -GL_ARB_multitexture'");
  EXPECT_NE(hidden.output.find("multitexture: no"), std::string::npos) << hidden.output;
  EXPECT_NE(hidden.output.find("dot3: no"), std::string::npos) << hidden.output;
}

namespace {

// Starts the engine in the production folder with arguments, runs `start` (which may answer the
// launcher), waits for the engine's window, runs `check` on it ($window, $pid), gives it a moment to
// load and play, and presses Escape. The exit code is the engine's, or 3: it ended before Escape,
// 4: Escape did not end it, 5: the check failed; the output is the engine's.
EngineRun PlayAndEscape(const std::string& name, const std::string& arguments, const std::string& start,
                  const std::string& check) {
  const auto dir = ScratchDir(name);
  const auto script = dir / "escape.sh";
  std::ofstream(script) << "cd '" << Production() << "'\n"
                        << "'" << (BinaryDir() / "src/shell/glzeph").string() << "' " << arguments
                        << " > '" << (dir / "engine.log").string() << "' 2>&1 &\n"
                        << "pid=$!\n"
                        << start << "\n"
                        << "for i in $(seq 100); do\n"
                           "  window=$(xdotool search --onlyvisible --name '^glZEPH$' | head -n 1)\n"
                           "  [ -n \"$window\" ] && break; sleep 0.1\n"
                           "done\n"
                           "sleep 3\n"
                           "kill -0 $pid 2> /dev/null || exit 3\n"
                        << check << "\n"
                        << "xdotool windowfocus --sync \"$window\"; xdotool key Escape\n"
                           "for i in $(seq 50); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done\n"
                           "if kill -0 $pid 2> /dev/null; then kill $pid; exit 4; fi\n"
                           "wait $pid\n";
  const int status = std::system(("bash '" + script.string() + "'").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "engine.log")};
}

}  // namespace

TEST(EngineProcess, EscapeEndsPlaybackWithExitCodeZero) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const EngineRun run = PlayAndEscape("escape", "--windowed 320x240 --sound none --batch 2", "", "");
  EXPECT_EQ(run.exitCode, 0) << "3: ended before Escape, 4: Escape did not end it\n" << run.output;
}

TEST(EngineProcess, LaunchersDefaultFullScreenPlaysOnTheDesktopsMode) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const DisplayModeList modes = ListDisplayModes();
  const DisplayMode chosen = ChosenMode(modes, DefaultModeIndex(modes));
  if (!IsDesktopMode(modes.current, chosen.width, chosen.height, chosen.bits))
    GTEST_SKIP() << "this display offers 800x600 / 32 beside its own mode: the default needs a mode switch";
  // "Let's trip!" has the focus: Return starts with everything as the launcher offers it. As in
  // the Escape test, playback starts at 2 s.
  const std::string start =
      "launcher=$(timeout 10 xdotool search --sync --onlyvisible --name '^glZEPH System Launcher$' | head -n 1)\n"
      "[ -n \"$launcher\" ] || exit 6\n"
      "sleep 0.3; xdotool windowfocus --sync \"$launcher\" key Return";
  // The window covers the whole screen, as a game mode of the screen's size would.
  const std::string check = "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
                            "[ \"$WIDTH\" = " + std::to_string(modes.current.width) + " ] && [ \"$HEIGHT\" = " +
                            std::to_string(modes.current.height) + " ] || exit 5";
  const EngineRun run = PlayAndEscape("launcher-default", "--sound none --batch 2", start, check);
  EXPECT_EQ(run.exitCode, 0) << "3: ended before Escape, 4: Escape did not end it, 5: not full screen, "
                                "6: no launcher\n" << run.output;
}

// Without its timeline the production cannot run: a capture and a playback both say why and end
// with exit code 1, whether the archive is missing, empty, a folder, cut short or serves a
// damaged entry.
TEST(EngineProcess, TimelineThatCannotBeLoadedEndsTheRun) {
  const std::string archive = Slurp(BinaryDir() / "run/tessaven.dat");
  const size_t name = archive.find("scr/script.sqp");
  ASSERT_NE(name, std::string::npos);
  enum ArchiveKind { kNone, kFile, kFolder };
  std::string method12 = archive;
  method12[name - 30 + 8] = 12;  // the compression method of the timeline's local header
  const struct {
    const char* what;
    ArchiveKind archive;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"no archive", kNone, "", "no archive is open"},
      {"empty archive", kFile, "", "is an empty file"},
      {"archive is a folder", kFolder, "",
       "cannot open tessaven.dat: disk error 21 (Is a directory)"},
      {"archive cut short", kFile, archive.substr(0, archive.size() / 2), "is damaged at offset"},
      {"damaged timeline entry", kFile, method12, "\"scr\\script.sqp\" cannot be read"},
  };
  for (const auto& c : cases) {
    const auto data = ScratchDir("no-timeline");
    for (const char* music : {"sunhalver.mp3", "marlutine.mod"}) {
      std::filesystem::create_symlink(BinaryDir() / "run" / music, data / music);
    }
    if (c.archive == kFile) std::ofstream(data / "tessaven.dat", std::ios::binary) << c.bytes;
    if (c.archive == kFolder) std::filesystem::create_directory(data / "tessaven.dat");
    const std::string modes[] = {" --capture " + (data / "frames").string() + " --to 1",
                                 " --windowed 320x240 --sound none --batch"};
    for (const std::string& mode : modes) {
      const EngineRun run = RunEngine("--data " + data.string() + mode, "timeout 120");
      const std::string context = std::string(c.what) + mode + "\n" + run.output;
      EXPECT_EQ(run.exitCode, 1) << context;
      EXPECT_NE(run.output.find(c.reason), std::string::npos) << context;
      EXPECT_NE(run.output.find("The timeline scr\\script.sqp could not be loaded."),
                std::string::npos)
          << context;
    }
  }
}

namespace {

// ffprobe's "key=value|..." line of each stream of a video: video first, then audio.
std::vector<std::string> ProbeStreams(const std::filesystem::path& video) {
  std::vector<std::string> lines;
  FILE* probe = popen(("ffprobe -v error -show_entries stream=codec_type,width,height,nb_frames,duration"
                       " -of compact=p=0 '" + video.string() + "'").c_str(), "r");
  if (probe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, probe) != nullptr) lines.emplace_back(line);
  pclose(probe);
  return lines;
}

double Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 1);
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a bash script in a scratch folder named name, with the production folder as its working
// folder and $engine, $dir and $log set; returns the script's exit code and the engine's log.
EngineRun RunEngineScript(const std::string& name, const std::string& body) {
  const auto dir = ScratchDir(name);
  const auto script = dir / "run.sh";
  std::ofstream(script) << "cd '" << Production() << "'\n"
                        << "engine='" << (BinaryDir() / "src/shell/glzeph").string() << "'\n"
                        << "dir='" << dir.string() << "'\nlog=\"$dir/engine.log\"\n"
                        << body;
  const int status = std::system(("bash '" + script.string() + "'").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "engine.log")};
}

// Pixels of an RGB24 frame that have exactly the colour r, g, b.
double ShareOfColour(const std::string& rgb, uint8_t r, uint8_t g, uint8_t b) {
  if (rgb.size() < 3) return 0;
  size_t same = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (static_cast<uint8_t>(rgb[i]) == r && static_cast<uint8_t>(rgb[i + 1]) == g && static_cast<uint8_t>(rgb[i + 2]) == b)
      ++same;
  return static_cast<double>(same) / static_cast<double>(rgb.size() / 3);
}

}  // namespace

// 30 frames a second of a 16:9 size: every other frame, cut from the 4:3 picture, not stretched.
TEST(EngineProcess, ExportAtThirtyFramesASecondOfAWideSize) {
  const auto video = ScratchDir("export-30") / "wide.mp4";
  const EngineRun run = RunEngine("--data " + Production() + " --export " + video.string() +
                                  " --from 30 --to 32 --size 320x180 --fps 30 --quality 23");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("exported 61 frames (1800 to 1920) at 30 fps, 320x180 (the middle of a 320x240 picture)"),
            std::string::npos)
      << run.output;
  const auto streams = ProbeStreams(video);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_NE(streams[0].find("width=320|height=180"), std::string::npos) << streams[0];
  EXPECT_EQ(Field(streams[0], "nb_frames"), 61) << streams[0];
  EXPECT_NEAR(Field(streams[0], "duration"), 61 / 30.0, 0.001) << streams[0];
  EXPECT_NEAR(Field(streams[1], "duration"), 121 / 60.0, 0.025) << streams[1];
}

// An export starts at frame 0 and ends with the music, past the end of the timeline.
TEST(EngineProcess, ExportHoldsFrameZeroAndTheEndOfTheMusic) {
  const auto dir = ScratchDir("export-ends");
  const EngineRun start =
      RunEngine("--data " + Production() + " --export " + (dir / "start.mp4").string() + " --to 0.25 --size 64x48");
  ASSERT_EQ(start.exitCode, 0) << start.output;
  EXPECT_NE(start.output.find("exported 16 frames (0 to 15)"), std::string::npos) << start.output;
  const EngineRun end =
      RunEngine("--data " + Production() + " --export " + (dir / "end.mp4").string() + " --from 109 --size 64x48");
  ASSERT_EQ(end.exitCode, 0) << end.output;
  // The sample's music lasts 109.94 s, its timeline 109.52 s.
  EXPECT_NE(end.output.find("exported 57 frames (6540 to 6596)"), std::string::npos) << end.output;
  const auto streams = ProbeStreams(dir / "end.mp4");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(Field(streams[0], "nb_frames"), 57) << streams[0];
  EXPECT_GT(Field(streams[1], "duration"), 0.93) << streams[1];
}

// Whatever goes wrong, an existing video stays as it was and nothing is left beside it.
TEST(EngineProcess, ExportReplacesAVideoOnlyWhenTheNewOneIsComplete) {
  const auto dir = ScratchDir("export-keep");
  const auto video = dir / "out" / "video.mp4";
  std::filesystem::create_directories(video.parent_path());
  std::ofstream(video) << "the old video";
  // An encoder that reads everything and fails.
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\ncat > /dev/null\nexit 1\n";
  std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::owner_all);
  const EngineRun failed = RunEngine("--data " + Production() + " --export " + video.string() + " --to 0.2 --size 64x48",
                                     "PATH='" + bin.string() + "':$PATH");
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_NE(failed.output.find("ffmpeg failed (exit 1)"), std::string::npos) << failed.output;
  EXPECT_EQ(Slurp(video), "the old video");
  EXPECT_EQ(FilesIn(video.parent_path()), std::vector<std::string>{"video.mp4"});

  // Ended by SIGTERM while it encodes.
  const std::string script =
      "'" + (BinaryDir() / "src/shell/glzeph").string() + "' --data '" + Production() + "' --export '" + video.string() +
      "' --from 30 --size 64x48 > '" + (dir / "engine.log").string() + "' 2>&1 &\n"
      "pid=$!\n"
      "for i in $(seq 600); do ls '" + video.parent_path().string() + "'/.video.mp4.* > /dev/null 2>&1 && break; "
      "sleep 0.1; done\n"
      "kill -TERM $pid\n"
      "wait $pid\n"
      "echo \"status $?\"\n";
  std::ofstream(dir / "kill.sh") << script;
  ASSERT_NE(std::system(("bash '" + (dir / "kill.sh").string() + "' > '" + (dir / "kill.log").string() + "' 2>&1").c_str()),
            -1);
  // 143: ended by SIGTERM, as the signal would have it, after removing what it had written.
  EXPECT_NE(Slurp(dir / "kill.log").find("status 143"), std::string::npos)
      << Slurp(dir / "kill.log") << Slurp(dir / "engine.log");
  EXPECT_EQ(Slurp(video), "the old video");
  EXPECT_EQ(FilesIn(video.parent_path()), std::vector<std::string>{"video.mp4"});
}

// An empty PATH entry means the folder the user started in, never the production's folder.
TEST(EngineProcess, ExportRunsTheEncoderOfTheUsersPath) {
  const auto dir = ScratchDir("export-path");
  const auto production = dir / "production";
  const auto user = dir / "user";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(production);
  for (const char* name : {"tessaven.dat", "sunhalver.mp3", "marlutine.mod"})
    std::filesystem::create_symlink(std::filesystem::path(Production()) / name, production / name);
  std::ofstream(production / "ffmpeg") << "#!/bin/sh\ntouch '" << (dir / "planted-ran").string() << "'\nexit 1\n";
  std::filesystem::permissions(production / "ffmpeg", std::filesystem::perms::owner_all);
  const EngineRun run = RunEngine("--data '" + production.string() + "' --export '" + (user / "v.mp4").string() +
                                      "' --to 0.1 --size 64x48",
                                  "cd '" + user.string() + "' && PATH=:$PATH");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "planted-ran"));
  EXPECT_TRUE(std::filesystem::exists(user / "v.mp4"));
}

// A folder that holds frames of another capture is refused, or emptied of them when asked, so
// that the folder and the summary agree.
TEST(EngineProcess, CaptureIntoAFolderWithFramesNeedsOverwrite) {
  const auto frames = ScratchDir("capture-again");
  const std::string start = "--data " + Production() + " --capture " + frames.string() + " --size 64x48 --step 6 ";
  const EngineRun first = RunEngine(start + "--from 30 --to 30.2");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(FilesIn(frames).size(), 3u);
  const EngineRun refused = RunEngine(start + "--from 31 --to 31.1");
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_NE(refused.output.find("holds 3 frames already (frame_001800.png ...); give --overwrite"), std::string::npos)
      << refused.output;
  EXPECT_EQ(FilesIn(frames).size(), 3u);
  const EngineRun again = RunEngine(start + "--from 31 --to 31.1 --overwrite");
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("captured 2 frames"), std::string::npos) << again.output;
  EXPECT_EQ(FilesIn(frames), (std::vector<std::string>{"frame_001860.png", "frame_001866.png"}));
}

// A run that must show the whole production fails when part of it could not be read.
TEST(EngineProcess, CaptureWithoutItsDefinitionFileEndsNonZero) {
  const auto production = ScratchDir("no-definition");
  const auto stage = BinaryDir() / "production/stage";
  for (const char* name : {"obj", "pic", "tex"}) std::filesystem::create_symlink(stage / name, production / name);
  std::filesystem::create_directories(production / "scr");
  std::filesystem::create_symlink(stage / "scr/script.sqp", production / "scr/script.sqp");
  for (const char* name : {"sunhalver.mp3", "marlutine.mod"})
    std::filesystem::create_symlink(std::filesystem::path(Production()) / name, production / name);
  const EngineRun run = RunEngine("--data " + production.string() + " --capture " + (production / "frames").string() +
                                  " --from 40 --to 40 --size 64x48");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("capture: 1 resource could not be read; missing: scr\\script_pelkin.ini"),
            std::string::npos)
      << run.output;
}

// A plain start as a new user makes it: the first window is the launcher, not a question, and
// its quit button ends the run with exit code 0.
TEST(EngineProcess, PlainStartShowsTheLauncherFirst) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const EngineRun run = RunEngineScript("plain-start",
      "\"$engine\" --sound none > \"$log\" 2>&1 &\n"
      "pid=$!\n"
      "for i in $(seq 150); do\n"
      "  first=$(xdotool search --onlyvisible --name '^(QOR|Warning|glZEPH System Launcher)$' | head -n 1)\n"
      "  [ -n \"$first\" ] && break; sleep 0.1\n"
      "done\n"
      "[ -n \"$first\" ] || { kill $pid; exit 3; }\n"
      "name=$(xdotool getwindowname \"$first\")\n"
      "[ \"$name\" = 'glZEPH System Launcher' ] || { echo \"first window: $name\" >> \"$log\"; kill $pid; exit 4; }\n"
      "sleep 0.3; xdotool mousemove --window \"$first\" 160 344 click 1\n"  // "Outta here!"
      "for i in $(seq 50); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done\n"
      "if kill -0 $pid 2> /dev/null; then kill $pid; exit 5; fi\n"
      "wait $pid\n");
  EXPECT_EQ(run.exitCode, 0) << "3: no window, 4: another window came first, 5: quitting did not end it\n"
                             << run.output;
}

// On the software renderer the warning box comes up over the engine's window; once answered it is
// gone from the X server and the picture shows where it was.
TEST(EngineProcess, HardwareWarningIsGoneOnceAnswered) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const auto dir = std::filesystem::temp_directory_path() / "glzeph-test-warning-box";
  const EngineRun run = RunEngineScript("warning-box",
      "\"$engine\" --windowed 320x240 --sound none 2 > \"$log\" 2>&1 &\n"
      "pid=$!\n"
      "trap 'kill $pid 2> /dev/null' EXIT\n"
      "box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Warning$' | head -n 1)\n"
      "[ -n \"$box\" ] || exit 3\n"
      "window=$(xdotool search --onlyvisible --name '^glZEPH$' | head -n 1)\n"
      "[ -n \"$window\" ] || exit 4\n"
      "eval $(xdotool getwindowgeometry --shell \"$box\"); bx=$X by=$Y bw=$WIDTH bh=$HEIGHT\n"
      "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
      // The part of the engine's window that the box covers.
      "x0=$((bx > X ? bx : X)); y0=$((by > Y ? by : Y))\n"
      "x1=$((bx + bw < X + WIDTH ? bx + bw : X + WIDTH)); y1=$((by + bh < Y + HEIGHT ? by + bh : Y + HEIGHT))\n"
      "[ $x1 -gt $x0 ] && [ $y1 -gt $y0 ] || exit 5\n"
      "grab() { ffmpeg -nostdin -v error -f x11grab -video_size $((x1 - x0))x$((y1 - y0)) "
      "-i \"$DISPLAY+$x0,$y0\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -y \"$dir/$1\"; }\n"
      "sleep 0.5; grab before.rgb || exit 6\n"
      "xdotool mousemove --window \"$box\" $((bw - 55)) $((bh - 22)) click 1\n"  // "Close"
      "sleep 5\n"
      "kill -0 $pid 2> /dev/null || exit 7\n"
      "[ -z \"$(xdotool search --name '^Warning$')\" ] || exit 8\n"
      "grab after.rgb || exit 6\n");
  ASSERT_EQ(run.exitCode, 0) << "3: no box, 4: no engine window, 5: the box is not over the window, "
                                "6: no grab, 7: the engine ended, 8: a window of the box remains\n"
                             << run.output;
  // The box's face is FLTK's grey; the production's picture is not.
  EXPECT_GT(ShareOfColour(Slurp(dir / "before.rgb"), 0xc0, 0xc0, 0xc0), 0.5);
  EXPECT_LT(ShareOfColour(Slurp(dir / "after.rgb"), 0xc0, 0xc0, 0xc0), 0.05);
}

// Capture and export read frames back through pixel buffers where the driver has them, through
// plain reads where it does not, and the frames are the same either way.
TEST(EngineProcess, FramesAreTheSameWithAndWithoutPixelBuffers) {
  const std::string noBuffers = "MESA_EXTENSION_OVERRIDE=-GL_ARB_pixel_buffer_object";
  const auto buffered = ScratchDir("readback-buffered"), plain = ScratchDir("readback-plain");
  // Padded: the kept part lies inside black.
  const std::string range = " --from 31 --to 31.5 --step 10 --size 200x150 --aspect pad";
  const EngineRun a = RunEngine("--data " + Production() + " --capture " + buffered.string() + range);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  const EngineRun b = RunEngine("--data " + Production() + " --capture " + plain.string() + range, noBuffers);
  ASSERT_EQ(b.exitCode, 0) << b.output;
  const std::vector<std::string> frames = FilesIn(buffered);
  EXPECT_EQ(frames.size(), 4u);
  EXPECT_EQ(FilesIn(plain), frames);
  for (const std::string& name : frames) EXPECT_EQ(Slurp(buffered / name), Slurp(plain / name)) << name;

  const auto video = ScratchDir("readback-export") / "plain.mp4";
  const EngineRun exported =
      RunEngine("--data " + Production() + " --export " + video.string() + " --from 30 --to 30.5 --size 96x72",
                noBuffers);
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  EXPECT_NE(exported.output.find("exported 31 frames (1800 to 1830)"), std::string::npos) << exported.output;
  EXPECT_NE(exported.output.find("read back through plain reads"), std::string::npos) << exported.output;
  const auto streams = ProbeStreams(video);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(Field(streams[0], "nb_frames"), 31) << streams[0];
}

// The fill figures of a short run: the raw rate at the run's size, each section's pixels a frame
// and its ratio; without occlusion queries the raw rate still, the rest null.
TEST(EngineProcess, BenchmarkMeasuresFillPerSection) {
  const auto dir = ScratchDir("benchmark-fill");
  const struct {
    std::string environment;
    bool counted;
  } cases[] = {{"", true}, {"MESA_EXTENSION_OVERRIDE=-GL_ARB_occlusion_query", false}};
  for (const auto& c : cases) {
    const auto file = dir / (c.counted ? "counted.json" : "uncounted.json");
    const EngineRun run = RunEngine("--data " + Production() + " --benchmark --from 15 --to 15.6 --size 160x120 "
                                    "--benchmark-json " + file.string(), c.environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("fill: the driver fills "), std::string::npos) << run.output;
    const nlohmann::json json = nlohmann::json::parse(Slurp(file));
    const auto& raw = json["raw_fill"];
    EXPECT_GT(raw["pixels_per_second"].get<double>(), 0);
    EXPECT_EQ(raw["pixels"].get<int64_t>(), raw["batches"].get<int64_t>() * raw["quads_per_batch"].get<int64_t>() * 160 * 120);
    EXPECT_EQ(json["fill_counted"].get<bool>(), c.counted);
    int withFrames = 0;
    for (const auto& section : json["sections"]) {
      if (section["frames"].get<int>() == 0 || !c.counted) {
        EXPECT_TRUE(section["pixels_per_frame"].is_null()) << section;
        EXPECT_TRUE(section["time_to_fill_ratio"].is_null()) << section;
        continue;
      }
      ++withFrames;
      // Something is drawn, and the window is filled far fewer than a thousand times over.
      const double pixels = section["pixels_per_frame"].get<double>();
      EXPECT_GT(pixels, 0) << section;
      EXPECT_LT(pixels, 1000.0 * 160 * 120) << section;
      EXPECT_GT(section["time_to_fill_ratio"].get<double>(), 0) << section;
      EXPECT_NEAR(section["fill_ms_per_frame"].get<double>(), pixels / raw["pixels_per_second"].get<double>() * 1000,
                  2e-3)
          << section;
    }
    EXPECT_EQ(withFrames, c.counted ? 2 : 0);
  }
}
