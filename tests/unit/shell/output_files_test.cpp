// Files a run writes replace what was there only when complete, and the encoder that runs is the
// one the user's PATH named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/child_process.h"
#include "platform/replace_file.h"
#include "support/fixtures.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int FilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

TEST(ReplaceFile, TheTargetChangesOnlyWhenTheNewFileIsComplete) {
  const auto dir = ScratchDir("replace");
  const auto target = dir / "figures.json";
  std::ofstream(target) << "old";
  PendingFile pending;
  std::string error;
  ASSERT_TRUE(BeginReplace(target.string(), pending, error)) << error;
  EXPECT_EQ(std::filesystem::path(pending.temporary).parent_path(), dir);
  EXPECT_EQ(std::filesystem::path(pending.temporary).extension(), ".json");  // a format chosen by name survives
  EXPECT_EQ(Slurp(target), "old");
  AbandonReplace(pending);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FilesIn(dir), 1);  // the temporary file is gone

  ASSERT_TRUE(ReplaceFileContent(target.string(), "new", error)) << error;
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(FilesIn(dir), 1);

  EXPECT_FALSE(ReplaceFileContent((dir / "no-such-folder" / "x.json").string(), "new", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// A finished file is as readable as any other program's output: a new one gets the umask's
// permissions, a replaced one keeps its own.
TEST(ReplaceFile, TheFinishedFileHasTheUsualPermissions) {
  const auto dir = ScratchDir("replace-mode");
  const mode_t mask = umask(022);
  std::string error;
  struct Case {
    const char* name;
    mode_t before;  // 0: no file before
    mode_t after;
  };
  for (const Case& c : {Case{"new.mp4", 0, 0644}, Case{"private.mp4", 0600, 0600}, Case{"shared.mp4", 0664, 0664}}) {
    const auto target = dir / c.name;
    if (c.before != 0) {
      std::ofstream(target) << "old";
      std::filesystem::permissions(target, static_cast<std::filesystem::perms>(c.before));
    }
    ASSERT_TRUE(ReplaceFileContent(target.string(), "new", error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after) << c.name;
  }
  umask(mask);
}

// Killed while the new file is open: the old one stays and nothing is left beside it.
TEST(ReplaceFile, ASignalRemovesTheTemporaryFile) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    const auto dir = ScratchDir("replace-signal");
    const auto target = dir / "video.mp4";
    std::ofstream(target) << "old";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PendingFile pending;
      std::string error;
      if (!BeginReplace(target.string(), pending, error)) _exit(3);
      if (write(pending.fd, "partial", 7) != 7) _exit(4);
      raise(signalNumber);
      _exit(5);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);  // still ends as the signal would have it
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(FilesIn(dir), 1) << "signal " << signalNumber;
  }
}

TEST(FindProgramOnPath, AnEmptyEntryIsTheFolderOfTheStartNotOfLater) {
  const auto dir = ScratchDir("path-lookup");
  const auto user = dir / "user";
  const auto production = dir / "production";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(production);
  for (const auto& folder : {user, production}) {
    std::ofstream(folder / "encoder") << "#!/bin/sh\n";
    std::filesystem::permissions(folder / "encoder", std::filesystem::perms::owner_all);
  }
  std::ofstream(dir / "not-executable") << "";
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const auto savedFolder = std::filesystem::current_path();
  std::filesystem::current_path(user);
  setenv("PATH", "/nonexistent::/also-nonexistent", 1);
  const std::string found = FindProgramOnPath("encoder");
  std::filesystem::current_path(production);
  EXPECT_EQ(found, (user / "encoder").string());
  // A name with a folder in it, a file that cannot run and a name that is nowhere find nothing.
  setenv("PATH", dir.c_str(), 1);
  EXPECT_EQ(FindProgramOnPath("not-executable"), "");
  EXPECT_EQ(FindProgramOnPath("user/encoder"), "");
  EXPECT_EQ(FindProgramOnPath("nowhere"), "");
  setenv("PATH", (dir.string() + ":" + user.string()).c_str(), 1);
  EXPECT_EQ(FindProgramOnPath("encoder"), (user / "encoder").string());
  setenv("PATH", savedPath.c_str(), 1);
  std::filesystem::current_path(savedFolder);
}
