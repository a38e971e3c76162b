#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return "";
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::error_code error;
    const std::filesystem::path candidate =
        std::filesystem::absolute(std::filesystem::path(folder.empty() ? "." : folder) / name, error);
    if (error) continue;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate.lexically_normal().string();
  }
  return "";
}

bool StartChildProcess(const std::vector<std::string>& arguments, ChildProcess& child,
                       std::string& error) {
  if (arguments.empty()) {
    error = "no program given";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // A child that quits early must show up as a failed write, not end the engine with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (result != 0) {
    close(fds[1]);
    error = std::string("cannot start ") + arguments[0] + ": " + std::strerror(result);
    return false;
  }
  child.pid = pid;
  child.inputFd = fds[1];
  return true;
}

bool WriteToChild(ChildProcess& child, const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0 && child.inputFd >= 0) {
    const ssize_t written = write(child.inputFd, next, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    length -= static_cast<size_t>(written);
  }
  return length == 0;
}

int FinishChildProcess(ChildProcess& child) {
  if (child.inputFd >= 0) close(child.inputFd);
  child.inputFd = -1;
  if (child.pid < 0) return -1;
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
