/*
 * Watches a production folder and runs child programs for the live loop. ProductionStamps walks
 * the folder into a sorted map of path to time and size, which callers compare between looks.
 * FindProductionBuild parses each build record with ReadProductionBuild to find the one for a
 * source folder. StartChild, ChildRunning and StopChild share a ChildProcess whose pid becomes -1
 * once its child is reaped; ChildRunning does the reaping, and StopChild moves from SIGTERM to
 * SIGKILL.
 */
#include "asset_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Compares whole components, so /a/b holds /a/b/c but not /a/bc; an empty root holds nothing, so
// an empty skip skips nothing.
bool Within(const fs::path& path, const fs::path& root) {
  if (root.empty()) return false;
  const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

bool Ignored(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.empty() || name.front() == '.' || name.back() == '~';
}

}  // namespace

FolderStamps ProductionStamps(const fs::path& root, const fs::path& skip) {
  FolderStamps stamps;
  std::error_code error;
  // Both are made canonical so they compare with the canonical link targets below.
  const fs::path base = fs::weakly_canonical(root, error);
  const fs::path skipped = fs::weakly_canonical(skip, error);
  size_t looked = 0;
  for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator() && looked < kMaxWatchedFiles; it.increment(error)) {
    ++looked;
    const fs::path& path = it->path();
    if (Ignored(path) || Within(path, skipped)) {
      // Pruning keeps the contents of ignored and skipped folders out of both the result and the
      // count.
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink(error)) {
      // A link is looked at only where it leads inside the production.
      const fs::path target = fs::weakly_canonical(path, error);
      if (error || !Within(target, base) || Within(target, skipped) || !fs::is_regular_file(target, error)) {
        error.clear();
        continue;
      }
    } else if (!it->is_regular_file(error)) {
      error.clear();
      continue;
    }
    FileStamp stamp;
    // The map key is the walked path; for a link, time and size are the target's.
    stamp.time = fs::last_write_time(path, error);
    stamp.size = fs::file_size(path, error);
    error.clear();  // a file removed meanwhile shows at the next look
    stamps[path] = stamp;
  }
  return stamps;
}

std::optional<ProductionBuild> ReadProductionBuild(const std::string& text) {
  ProductionBuild build;
  std::istringstream lines(text);
  std::string line;
  bool source = false, data = false;
  while (std::getline(lines, line)) {
    // Split at the first space only, so values may hold spaces; lines without one are skipped,
    // unknown keys ignored, and a repeated key keeps its last value.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "source") build.source = value, source = true;
    else if (key == "archive") build.archiveTarget = value;
    else if (key == "data") build.data = value, data = true;
  }
  // source and data need only appear, even empty, while archive must be non-empty: a record with
  // only source and data lines yields nullopt.
  if (!source || !data || build.archiveTarget.empty()) return std::nullopt;
  return build;
}

std::optional<ProductionBuild> FindProductionBuild(const fs::path& buildDir, const fs::path& source,
                                                   std::string& why) {
  std::error_code error;
  const fs::path records = buildDir / "productions";
  const fs::path wanted = fs::weakly_canonical(source, error);
  for (const auto& entry : fs::directory_iterator(records, error)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<ProductionBuild> build = ReadProductionBuild(text);
    // Matched by canonical source path; directory order is unspecified, so with two records for
    // one source either may win.
    if (build && fs::weakly_canonical(build->source, error) == wanted) return build;
  }
  // An error still held, such as a missing productions folder, is reported with the folder;
  // otherwise no record matched.
  why = error ? records.string() + ": " + error.message() + " (is " + buildDir.string() + " a configured build?)"
              : "the build in " + buildDir.string() + " makes no production from " + source.string();
  return std::nullopt;
}

bool StartChild(ChildProcess& child, const std::string& program, const std::vector<std::string>& args,
                const std::string& output) {
  int outputFd = -1;
  if (!output.empty()) {
    // O_CLOEXEC keeps this descriptor out of the program; the dup2 copies in the child lack the
    // flag and survive exec.
    outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outputFd < 0) {
      std::fprintf(stderr, "glzeph-live: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
      return false;
    }
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Ends with the client, however the client ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent's pid was taken before fork: if the client ended before prctl took effect, the
    // child has another parent and exits instead of running on.
    if (getppid() != parent) _exit(127);
    if (outputFd >= 0) {
      dup2(outputFd, STDOUT_FILENO);
      dup2(outputFd, STDERR_FILENO);
    }
    execvp(program.c_str(), argv.data());
    // Reached only when execvp fails; _exit skips the stdio buffers and exit handlers copied from
    // the parent.
    std::fprintf(stderr, "glzeph-live: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
  // The parent closes its copy whether or not fork succeeded.
  if (outputFd >= 0) close(outputFd);
  if (pid < 0) {
    std::fprintf(stderr, "glzeph-live: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return false;
  }
  child.pid = pid;
  return true;
}

bool ChildRunning(ChildProcess& child, int& exitCode) {
  if (child.pid <= 0) return false;
  int status = 0;
  const pid_t done = waitpid(child.pid, &status, WNOHANG);
  if (done == 0) return true;
  // The exit status of a normal exit, -1 for a signal or a failed waitpid; pid becomes -1 either
  // way, so the child is never waited for twice.
  exitCode = done == child.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child.pid = -1;
  return false;
}

void StopChild(ChildProcess& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  int exitCode = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // ChildRunning reaps the child while polling every 20 ms and sets pid to -1 once it has ended.
  while (ChildRunning(child, exitCode) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (child.pid <= 0) return;
  kill(child.pid, SIGKILL);
  // The blocking wait reaps the killed child so none is left as a zombie.
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
}
