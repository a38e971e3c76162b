/*
 * Tests the studio's rendering side inside a fresh directory under /tmp for each test. It covers
 * RunBounded starting a program with a log file and a time limit, PrepareEngineFolder building an
 * engine folder, and StudioPictures caching pictures by timeline and frame. It also covers
 * IsExportFileName and StudioExport running one export in the background into a production. Shell
 * scripts written during the test act as the engine: they record each run or wait for a file
 * before finishing, so the tests can count runs and catch an export while it is still running.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "studio_render.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes; the tests use it for logs, pictures and exported files.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StudioRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/studio-render-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  // remove_all deletes symlinks themselves and not their targets, so the links made by the tests
  // go away with root_.
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(StudioRenderTest, ARunGetsItsArgumentsAsTheyStandAndEndsInTime) {
  const std::string log = (root_ / "log").string();
  const std::string marker = (root_ / "made").string();
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int timeoutMs;
    bool started, timedOut;
    int exitCode;
    std::string logged;  // nullopt-like: empty means not checked
  };
  // Every case writes to the same log, and the expected exit code is -1 whenever the program did
  // not end on its own, either because it timed out or because it never started.
  const Case cases[] = {
      {"a word with shell syntax is one argument", {"/bin/echo", "a; touch " + marker}, 20000, true, false, 0,
       "a; touch " + marker + "\n"},
      {"the exit code comes back", {"/bin/false"}, 20000, true, false, 1, ""},
      {"a program that hangs is stopped", {"/bin/sleep", "60"}, 200, true, true, -1, ""},
      {"a program that is not there", {(root_ / "none").string()}, 20000, false, false, -1, ""},
  };
  for (const Case& c : cases) {
    // The arguments go in as a vector; the first case shows that ';' reaches echo literally
    // instead of ending a command.
    const ProcessOutcome outcome = RunBounded(c.argv, log, c.timeoutMs);
    EXPECT_EQ(outcome.started, c.started) << c.what;
    EXPECT_EQ(outcome.timedOut, c.timedOut) << c.what;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    // Only the echo case fills in logged; the other cases leave it empty and skip the log check.
    if (!c.logged.empty()) {
      EXPECT_EQ(Slurp(log), c.logged) << c.what;
    }
  }
  // This is checked after all cases have run: the marker would exist only if the first case's
  // argument had been run as a shell command.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(StudioRenderTest, TheEnginesFolderHasTheDataAndTheStudiosTimeline) {
  const fs::path data = root_ / "run", folder = root_ / "engine";
  fs::create_directories(data / "scr");
  std::ofstream(data / "tessaven.dat") << "archive";
  std::ofstream(data / "scr" / "script.sqp") << "the built timeline";
  std::string why;
  // why receives the reason for a failure and is printed with the assertion.
  ASSERT_TRUE(PrepareEngineFolder(data.string(), {'n', 'e', 'w'}, folder.string(), why)) << why;
  // The archive is reached through a link, the prepared scr/script.sqp holds the bytes that were
  // passed in, and the data folder's own timeline is left as it was.
  EXPECT_TRUE(fs::is_symlink(folder / "tessaven.dat"));
  EXPECT_EQ(Slurp(folder / "tessaven.dat"), "archive");
  EXPECT_EQ(Slurp(folder / "scr" / "script.sqp"), "new");
  EXPECT_EQ(Slurp(data / "scr" / "script.sqp"), "the built timeline");
  // Again, for the next picture: the links stay, the timeline is replaced.
  ASSERT_TRUE(PrepareEngineFolder(data.string(), {'t', 'w', 'o'}, folder.string(), why)) << why;
  EXPECT_EQ(Slurp(folder / "scr" / "script.sqp"), "two");
}

// A stand-in for the engine: checks the arguments it is given, counts its runs, and writes as its
// picture the timeline it was given, or fails as the engine does.
TEST_F(StudioRenderTest, PicturesAreDrawnOnceForEachTimelineAndFrame) {
  const fs::path data = root_ / "run", engine = root_ / "engine.sh", runs = root_ / "runs";
  fs::create_directories(data);
  std::ofstream(data / "tessaven.dat") << "archive";
  // Each run appends one line to runs. The script exits with 9 unless arguments 1, 3, 5, 7 and 9
  // are exactly --data --capture --from --to --size, and it writes to stderr and fails when the
  // timeline contains "fail". Otherwise it copies the timeline it finds in $2 to frame_$6.png in
  // $4, so the picture's bytes equal the timeline given.
  std::ofstream(engine) << "#!/bin/sh\n"
                           "echo run >> '" << runs.string() << "'\n"
                           "[ \"$1 $3 $5 $7 $9\" = '--data --capture --from --to --size' ] || exit 9\n"
                           "grep -q fail \"$2/scr/script.sqp\" && { echo 'glzeph: cannot draw this' >&2; exit 1; }\n"
                           "mkdir -p \"$4\" && cp \"$2/scr/script.sqp\" \"$4/frame_$6.png\"\n";
  // owner_all sets every permission bit for the owner, which makes the script executable by the
  // test user.
  fs::permissions(engine, fs::perms::owner_all);
  StudioPictures pictures(engine.string(), data.string(), (root_ / "work").string());
  fs::create_directories(root_ / "work");
  struct Case {
    const char* what;
    std::string image;
    int64_t frame;
    bool ok;
    std::string expected;  // the picture, or part of the failure
    int runs;              // runs of the engine so far
  };
  // The cases share one cache and run in order, so runs is a running total. The same timeline and
  // frame add nothing, while a new frame or timeline adds one. A failing timeline adds one on each
  // try because its failure is not kept.
  const Case cases[] = {
      {"first picture", "one", 60, true, "one", 1},
      {"the same again comes from the cache", "one", 60, true, "one", 1},
      {"another frame", "one", 120, true, "one", 2},
      {"another timeline", "two", 60, true, "two", 3},
      {"the engine's failure is named", "fail", 60, false, "cannot draw this", 4},
      {"and not kept", "fail", 60, false, "cannot draw this", 5},
  };
  for (const Case& c : cases) {
    std::string png, why;
    // On success png receives the picture's bytes; on failure why holds text that includes the
    // engine's error message.
    const bool ok = pictures.Picture(std::vector<uint8_t>(c.image.begin(), c.image.end()), c.frame, png, why);
    EXPECT_EQ(ok, c.ok) << c.what << ": " << why;
    if (c.ok) {
      EXPECT_EQ(png, c.expected) << c.what;
    } else {
      EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
    // The runs file has one line per engine run, so counting newlines gives the number of runs.
    const std::string counted = Slurp(runs);
    EXPECT_EQ(std::count(counted.begin(), counted.end(), '\n'), c.runs) << c.what;
  }
}

TEST(StudioExportName, OnlyAVideoNameWithoutAFolder) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"tessaven.mp4", true}, {"cut-2_b.webm", true},  {"../x.mp4", false},   {"/tmp/x.mp4", false},
      {".hidden.mp4", false}, {"x.mkv", false},        {"a b.mp4", false},    {"x.mp4/", false},
      {"a;rm.mp4", false},    {"x.MP4", false},
  };
  // Judging by the cases, only a bare name ending in lower-case .mp4 or .webm is accepted. Parent
  // or absolute paths, a leading dot, spaces, ';', a trailing slash, .mkv and .MP4 are refused.
  for (const auto& c : cases) EXPECT_EQ(IsExportFileName(c.name), c.ok) << c.name;
}

// A stand-in engine that writes what it was asked into the file it was given, once the test lets
// it go on (so that the test sees it running).
TEST_F(StudioRenderTest, AnExportRunsAloneAndWritesInsideTheProductionOnly) {
  const fs::path data = root_ / "run", production = root_ / "production", go = root_ / "go";
  const fs::path engine = root_ / "engine.sh";
  fs::create_directories(data);
  fs::create_directories(production);
  fs::create_directories(root_ / "work");
  // The script polls for the go file up to 600 times at 0.05 s, about 30 s in all. It then writes
  // its arguments 5 to 8 into the path given as $4 and prints one line.
  std::ofstream(engine) << "#!/bin/sh\n"
                           "for i in $(seq 600); do [ -e '" << go.string() << "' ] && break; sleep 0.05; done\n"
                           "echo \"$5 $6 $7 $8\" > \"$4\"; echo 'exported 60 frames'\n";
  fs::permissions(engine, fs::perms::owner_all);
  StudioExport exporter(engine.string(), data.string(), (root_ / "work").string(), production.string());
  std::string why;
  // A name with a folder part is refused before any engine starts.
  EXPECT_FALSE(exporter.Start({'t'}, "../out.mp4", 0, -1, why));
  ASSERT_TRUE(exporter.Start({'t'}, "out.mp4", 1, 2, why)) << why;
  // The engine is held waiting for the go file, so the export is still running here and a second
  // Start must fail.
  EXPECT_TRUE(exporter.Status().running);
  EXPECT_FALSE(exporter.Start({'t'}, "other.mp4", 0, -1, why));
  EXPECT_NE(why.find("running already"), std::string::npos) << why;
  // Creating the go file lets the script finish.
  std::ofstream(go) << "";
  ExportStatus status;
  // Bounded by the stand-in's own wait.
  for (int i = 0; i < 2000 && (status = exporter.Status()).running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The file is reported relative to the production, and the report is the line the engine
  // printed.
  ASSERT_TRUE(status.done) << status.error;
  EXPECT_EQ(status.file, "export/out.mp4");
  EXPECT_EQ(status.report, "exported 60 frames");
  EXPECT_EQ(Slurp(production / "export" / "out.mp4"), "--from 1.000000 --to 2.000000\n");

  // An export folder that is a link out of the production is not written through.
  const fs::path linked = root_ / "linked", outside = root_ / "outside";
  fs::create_directories(linked);
  fs::create_directories(outside);
  // This makes export inside the linked production point outside it.
  fs::create_directory_symlink(outside, linked / "export");
  StudioExport throughLink(engine.string(), data.string(), (root_ / "work").string(), linked.string());
  EXPECT_FALSE(throughLink.Start({'t'}, "out.mp4", 0, -1, why));
  // Start refused, and outside is still empty, so nothing was written through the link.
  EXPECT_TRUE(fs::is_empty(outside));
}

}  // namespace
