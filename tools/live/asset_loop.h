// The asset half of the authoring loop: which files of a production folder changed since the
// last look, what the build calls the production made from that folder, and the two programs the
// loop runs, the build and the engine.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct FileStamp {
  std::filesystem::file_time_type time;
  uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
using FolderStamps = std::map<std::filesystem::path, FileStamp>;

// Every regular file under root except those under skip (the timeline, which is pushed, never
// built), hidden files and editors' backups (a name that starts with '.' or ends in '~'), and
// symbolic links that lead out of root. Folders are walked without following links, and at most
// kMaxWatchedFiles are looked at, so a look stays a few milliseconds.
constexpr size_t kMaxWatchedFiles = 10000;
FolderStamps ProductionStamps(const std::filesystem::path& root, const std::filesystem::path& skip);

// What the build records for each production it makes (cmake/Production.cmake writes
// BUILD/productions/NAME.txt): the source folder, the target that rebuilds its archive and the
// folder the engine plays it from.
struct ProductionBuild {
  std::filesystem::path source;
  std::string archiveTarget;
  std::filesystem::path data;
};
// The production made from source in buildDir; nullopt, with why, when the build makes none.
std::optional<ProductionBuild> FindProductionBuild(const std::filesystem::path& buildDir,
                                                   const std::filesystem::path& source, std::string& why);
// Reads one record; nullopt when a line is missing.
std::optional<ProductionBuild> ReadProductionBuild(const std::string& text);

// A program started by the loop. The child dies with the client (it is sent SIGTERM when the
// client ends), so no engine is left behind.
struct ChildProcess {
  pid_t pid = -1;
};
// Starts program with args; output, when not empty, receives its stdout and stderr. False (the
// reason on stderr) when it could not start.
bool StartChild(ChildProcess& child, const std::string& program, const std::vector<std::string>& args,
                const std::string& output = "");
// Whether it still runs; when it ended, exitCode holds its exit code (-1 when a signal ended it).
bool ChildRunning(ChildProcess& child, int& exitCode);
// Ends it: SIGTERM, then SIGKILL when it has not ended within two seconds.
void StopChild(ChildProcess& child);
