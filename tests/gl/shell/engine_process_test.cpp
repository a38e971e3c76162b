// Runs the engine as a user would, on the sample production the build made.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/fixtures.h"

namespace {

struct EngineRun {
  int exitCode;
  std::string output;  // stdout and stderr together
};

EngineRun RunEngine(const std::string& arguments, const std::string& environment = "") {
  const std::string command = environment + " " + (BinaryDir() / "src/shell/glzeph").string() +
                              " " + arguments + " 2>&1";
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
  const struct {
    std::string arguments, environment, message;
    int exitCode;
  } cases[] = {
      {"--capture x abc", "", "\"abc\" is an invalid float", 1},
      {"--windowed", "env -u DISPLAY", "no X display", 1},
      {"--data " + empty.string() + " --capture " + (empty / "frames").string(), "",
       "Couldn't load sunhalver.mp3!", 1},
      {"--frobnicate", "", "unknown option --frobnicate", 2},
      {"--help", "", "--capture DIR", 0},
      {"--export x.mp4", "PATH=/nonexistent", "needs the ffmpeg program", 1},
      {"--export /nonexistent/x.mp4", "", "cannot write /nonexistent/x.mp4", 1},
      {"--export x.avi", "", "wants a .mp4 or .webm file", 1},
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

// Debug mode with the project's link library, driven by the client as an author would.
TEST(EngineProcess, LiveLinkSeeksPausesAndReloadsWhileItPlays) {
  const auto dir = ScratchDir("live");
  const auto broken = dir / "broken", empty = dir / "empty";
  std::filesystem::create_directories(broken);
  std::filesystem::create_directories(empty);
  std::ofstream(broken / "10-bad.txt") << "timeline \"x\"\nstart zero\n";
  // Compiles, but holds no layer: the engine must keep the timeline it plays.
  std::ofstream(empty / "10-empty.txt") << "timeline \"x\"\nstart 0\nend 10\n";
  const auto script = dir / "live.sh";
  const std::string client = "'" + (BinaryDir() / "tools/live/glzeph-live").string() + "'";
  std::ofstream(script)
      << "export GLZEPH_LIVE_PORT=47241\n"
      << "'" << (BinaryDir() / "src/shell/glzeph").string() << "' --data '" << Production()
      << "' --live --batch --sound none 2> '" << (dir / "engine.log").string() << "' &\n"
      << "pid=$!\n"
         "for i in $(seq 200); do " << client << " pos > /dev/null 2>&1 && break; sleep 0.1; done\n"
      << client << " seek 4 || exit 3\n"
      << "sleep 0.3\n"
      << client << " pause || exit 4\n"
      << "sleep 0.3\n"
      << "a=$(" << client << " pos | cut -d' ' -f1); sleep 0.5; b=$(" << client << " pos | cut -d' ' -f1)\n"
      << "echo \"paused at $a then $b\"\n"
      << "[ \"$a\" = \"$b\" ] && [ \"$a\" -ge 100 ] && [ \"$a\" -le 120 ] || exit 5\n"
      << client << " step bar || exit 6\n"
      << "sleep 0.3; c=$(" << client << " pos | cut -d' ' -f1); echo \"a bar later $c\"\n"
      << "[ \"$c\" = $((a + 48)) ] || exit 7\n"
      << client << " --timeline '" << broken.string() << "' push 2>&1 | grep -q '10-bad.txt:2:' || exit 8\n"
      << client << " --timeline '" << empty.string() << "' push || exit 9\n"
      << client << " --timeline '" << (SourceDir() / "production/timeline").string() << "' push || exit 10\n"
      << "sleep 0.3\n"
      << "kill -0 $pid || exit 11\n"
      << "kill $pid; wait $pid\n"
      << "[ $(grep -c 'previous one plays on' '" << (dir / "engine.log").string() << "') = 1 ] || exit 12\n"
      << "exit 0\n";
  const int status = std::system(("bash '" + script.string() + "' > '" + (dir / "out.log").string() + "' 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(dir / "out.log") << Slurp(dir / "engine.log");
}

// Without the library next to the program, --live changes nothing: the timeline ends the run.
TEST(EngineProcess, LiveWithoutTheLibraryPlaysAsInNormalMode) {
  const auto dir = ScratchDir("no-library");
  std::filesystem::copy_file(BinaryDir() / "src/shell/glzeph", dir / "glzeph",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string command = "cd '" + Production() + "' && timeout 60 '" + (dir / "glzeph").string() +
                              "' --live --batch --windowed 320x240 --sound none 108.5 > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

TEST(EngineProcess, EscapeEndsPlaybackWithExitCodeZero) {
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  // Start playing in a window, wait for it, give it a moment to load and play, press Escape.
  const auto dir = ScratchDir("escape");
  const auto script = dir / "escape.sh";
  std::ofstream(script) << "cd '" << Production() << "'\n"
                        << "'" << (BinaryDir() / "src/shell/glzeph").string()
                        << "' --windowed 320x240 --sound none --batch 2 > /dev/null 2>&1 &\n"
                           "pid=$!\n"
                           "for i in $(seq 100); do\n"
                           "  window=$(xdotool search --onlyvisible --name '^glZEPH$' | head -n 1)\n"
                           "  [ -n \"$window\" ] && break; sleep 0.1\n"
                           "done\n"
                           "sleep 3\n"
                           "kill -0 $pid 2> /dev/null || exit 3\n"
                           "xdotool windowfocus --sync \"$window\"; xdotool key Escape\n"
                           "for i in $(seq 50); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done\n"
                           "if kill -0 $pid 2> /dev/null; then kill $pid; exit 4; fi\n"
                           "wait $pid\n";
  const int status = std::system(("bash '" + script.string() + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: ended before Escape, 4: Escape did not end it";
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
