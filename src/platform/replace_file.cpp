#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// What the signal handler may touch: a fixed buffer and plain integers, no allocation.
char pendingPath[4096];
volatile sig_atomic_t pendingSet = 0;
volatile sig_atomic_t writerPid = -1;

void RemovePendingAndDie(int signalNumber) {
  if (pendingSet) unlink(pendingPath);
  if (writerPid > 0) kill(writerPid, SIGTERM);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void WatchForSignals(const std::string& path) {
  pendingSet = 0;
  if (path.size() >= sizeof pendingPath) return;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  pendingSet = 1;
  struct sigaction action {};
  action.sa_handler = RemovePendingAndDie;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void StopWatching() {
  pendingSet = 0;
  writerPid = -1;
}

// Read from /proc where the kernel gives it: setting and restoring the umask to learn it would
// change it for a moment under every other thread of the process.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

void SetReplaceWriterProcess(int pid) { writerPid = pid; }

bool BeginReplace(const std::string& target, PendingFile& pending, std::string& error) {
  const std::filesystem::path path(target);
  const std::string extension = path.extension().string();
  std::string name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string() + extension;
  // mkstemps creates the file with O_EXCL: an existing name, a link included, is never reused.
  const int fd = mkstemps(name.data(), static_cast<int>(extension.size()));
  if (fd < 0) {
    error = "cannot write " + target + ": " + std::strerror(errno);
    return false;
  }
  // mkstemps makes the file private to its owner; the finished file should carry the permissions
  // the user would get from any other program: the replaced file's own, or the umask's for a new one.
  struct stat existing {};
  mode_t mode = 0;
  if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  fchmod(fd, mode);
  pending.fd = fd;
  pending.target = target;
  pending.temporary = name;
  WatchForSignals(name);
  return true;
}

bool CommitReplace(PendingFile& pending, std::string& error) {
  if (pending.fd >= 0 && close(pending.fd) != 0) {
    pending.fd = -1;
    error = "cannot write " + pending.target + ": " + std::strerror(errno);
    AbandonReplace(pending);
    return false;
  }
  pending.fd = -1;
  if (pending.temporary.empty()) {
    error = "nothing to rename to " + pending.target;
    return false;
  }
  if (std::rename(pending.temporary.c_str(), pending.target.c_str()) != 0) {
    error = "cannot rename " + pending.temporary + " to " + pending.target + ": " + std::strerror(errno);
    AbandonReplace(pending);
    return false;
  }
  StopWatching();
  pending.temporary.clear();
  return true;
}

void AbandonReplace(PendingFile& pending) {
  StopWatching();
  if (pending.fd >= 0) close(pending.fd);
  pending.fd = -1;
  if (!pending.temporary.empty()) unlink(pending.temporary.c_str());
  pending.temporary.clear();
}

bool ReplaceFileContent(const std::string& target, const std::string& content, std::string& error) {
  PendingFile pending;
  if (!BeginReplace(target, pending, error)) return false;
  const char* next = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t written = write(pending.fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
  if (left > 0 || fsync(pending.fd) != 0) {
    error = "cannot write " + target + ": " + std::strerror(errno);
    AbandonReplace(pending);
    return false;
  }
  return CommitReplace(pending, error);
}
