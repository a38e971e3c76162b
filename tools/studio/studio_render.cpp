/*
 * Runs the engine as a child process to draw single frames and to export videos, each from a
 * compiled timeline image. RunBounded starts a program with its output sent to a log and in its
 * own process group, and kills that group at a deadline or on cancel. PrepareEngineFolder builds a
 * folder of links to the run data, with the image as its script. StudioPictures holds its mutex
 * through each engine run and caches PNGs by image hash and frame. StudioExport runs one export at
 * a time on a thread, which reports through status_ under the same mutex that Status reads.
 */
#include "studio_render.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "studio_project.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The tail of a log, for a message: trailing line breaks are dropped, then the last line is
// returned when it starts within the last 300 characters, else those 300 characters. With 1000
// characters and the last newline at 950 it returns from 951 on; with the last newline at 500 it
// returns the last 300.
std::string LastWords(const std::string& logPath) {
  std::ifstream in(logPath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t from = text.size() > 300 ? text.size() - 300 : 0;
  const size_t line = text.rfind('\n', text.size() > 0 ? text.size() - 1 : 0);
  return text.substr(line != std::string::npos && line >= from ? line + 1 : from);
}

}  // namespace

ProcessOutcome RunBounded(const std::vector<std::string>& argv, const std::string& logPath, int timeoutMs,
                          const std::atomic<bool>* cancel) {
  ProcessOutcome outcome;
  // With no program to run, the outcome says not started.
  if (argv.empty()) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The child reads nothing, and its output and errors (descriptor 2 duplicated from 1) go to a
  // log truncated for each run, which LastWords reads afterwards.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Its own process group, so that a kill reaches what it started (an encoder) too.
  // and with no signal blocked that the studio blocks for itself.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  // Group 0 makes the child's own pid its group id, which is why kill(-pid) below reaches the
  // whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH; a nonzero result means no child
  // exists and started stays false.
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return outcome;
  outcome.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  // Polled every 20 ms rather than waited on, so that the deadline and the cancel flag are seen,
  // at most about 20 ms late.
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return outcome;
    if (std::chrono::steady_clock::now() >= deadline || (cancel != nullptr && *cancel)) {
      // The whole group is killed, then the child is reaped so that no zombie remains.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.timedOut = true;
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal gets -1.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

bool PrepareEngineFolder(const std::string& dataDir, const std::vector<uint8_t>& image, const std::string& folder,
                         std::string& why) {
  std::error_code error;
  fs::create_directories(fs::path(folder) / "scr", error);
  for (const fs::directory_entry& entry : fs::directory_iterator(dataDir, error)) {
    const std::string name = entry.path().filename().string();
    // The data's own script folder is left out, as scr here holds the studio's compiled image.
    if (name == "scr" || name == "SCR") continue;
    const fs::path link = fs::path(folder) / name;
    std::error_code ignored;
    // Names already linked are kept, so the folder is built once and reused by later runs; only
    // the script is rewritten each time.
    if (fs::is_symlink(fs::symlink_status(link, ignored))) continue;
    fs::create_symlink(fs::absolute(entry.path()), link, error);
    if (error) break;
  }
  if (error) {
    why = folder + ": cannot set up the engine's folder (" + error.message() + ")";
    return false;
  }
  // Written under a temporary name and then renamed, so the engine never reads a half-written
  // script.
  const std::string target = folder + "/scr/script.sqp", temp = target + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush()) {
      why = temp + ": cannot write the timeline";
      return false;
    }
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    why = target + ": cannot write the timeline";
    return false;
  }
  return true;
}

bool StudioPictures::Picture(const std::vector<uint8_t>& image, int64_t frame, std::string& png, std::string& why) {
  if (!Available()) {
    why = "no engine to draw pictures (start the studio with --engine GLZEPH --data RUN_DIR)";
    return false;
  }
  // The key is the image hash and the frame, so an unchanged timeline reuses its pictures.
  const std::string key = ContentHash(std::string(image.begin(), image.end())) + ":" + std::to_string(frame);
  // The lock is held through the whole engine run, so runs never overlap in the shared engine and
  // capture folders.
  std::lock_guard lock(mutex_);
  if (const auto found = cache_.find(key); found != cache_.end()) {
    png = found->second;
    return true;
  }
  const std::string folder = work_ + "/engine", out = work_ + "/capture", log = work_ + "/capture.log";
  if (!PrepareEngineFolder(dataDir_, image, folder, why)) return false;
  std::error_code error;
  // The capture folder is cleared so that the picture read below is this run's.
  fs::remove_all(out, error);
  char seconds[32];
  // Frames count at 60 a second: frame 90 gives 1.500000, and the same time as --from and --to
  // draws one frame.
  std::snprintf(seconds, sizeof seconds, "%.6f", static_cast<double>(frame) / 60);
  const ProcessOutcome run = RunBounded(
      {engine_, "--data", folder, "--capture", out, "--from", seconds, "--to", seconds, "--size",
       std::to_string(kPictureWidth) + "x" + std::to_string(kPictureHeight)},
      log, kPictureRunMs);
  std::string picture;
  // The first .png found is taken.
  for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
    if (entry.path().extension() != ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), {});
    break;
  }
  if (!run.started || run.timedOut || run.exitCode != 0 || picture.empty()) {
    why = !run.started     ? engine_ + ": cannot start"
          : run.timedOut   ? "the engine took more than " + std::to_string(kPictureRunMs / 1000) + " s and was stopped"
                           : "the engine drew no picture: " + LastWords(log);
    return false;
  }
  // The oldest inserted picture goes first; a cache hit does not move its key, so eviction is by
  // order of insertion.
  if (cache_.size() >= kMaxPictures) {
    cache_.erase(order_.front());
    order_.pop_front();
  }
  cache_[key] = picture;
  order_.push_back(key);
  png = std::move(picture);
  return true;
}

// Only letters, digits, - _ . and no leading dot, so the name cannot lead out of the export
// folder.
bool IsExportFileName(const std::string& name) {
  const bool video = name.ends_with(".mp4") || name.ends_with(".webm");
  return video && name.size() <= 120 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

StudioExport::~StudioExport() {
  // RunBounded polls cancel_ and kills the export's group within about 20 ms, so the join ends
  // soon.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

bool StudioExport::Start(const std::vector<uint8_t>& image, const std::string& name, double from, double to,
                         std::string& why) {
  if (!IsExportFileName(name)) {
    why = "the export's name is NAME.mp4 or NAME.webm (letters, digits, - _ .)";
    return false;
  }
  std::lock_guard lock(mutex_);
  if (status_.running) {
    why = "an export is running already (" + status_.file + ")";
    return false;
  }
  // The videos go to the production's own export folder, never through a link out of it.
  const fs::path folder = fs::path(production_) / "export";
  std::error_code error;
  // symlink_status does not follow a link: a link named export is refused, and a missing folder is
  // made.
  const fs::file_type type = fs::symlink_status(folder, error).type();
  if (type == fs::file_type::not_found) fs::create_directory(folder, error);
  else if (type != fs::file_type::directory) error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    why = folder.string() + ": not a folder of the production's own (" + error.message() + ")";
    return false;
  }
  // An engine folder apart from the pictures' one, so that an export and a picture run never
  // rewrite each other's script.
  const std::string engineFolder = work_ + "/export-engine";
  if (!PrepareEngineFolder(dataDir_, image, engineFolder, why)) return false;
  // running is false only once the previous thread has done its last locked step, so this join,
  // made with the lock held, waits only for that thread to return; assigning to a joinable
  // std::thread would end the program.
  if (thread_.joinable()) thread_.join();
  std::vector<std::string> argv = {engine_, "--data", engineFolder, "--export", (folder / name).string()};
  char number[32];
  // --from is passed only when past 0 and --to only when not negative; otherwise the flag is left
  // out.
  if (from > 0) {
    std::snprintf(number, sizeof number, "%.6f", from);
    argv.insert(argv.end(), {"--from", number});
  }
  if (to >= 0) {
    std::snprintf(number, sizeof number, "%.6f", to);
    argv.insert(argv.end(), {"--to", number});
  }
  status_ = {};
  status_.running = true;
  status_.file = "export/" + name;
  started_ = std::chrono::steady_clock::now();
  // Set a second before now on the file clock, so that files written from a second before the
  // start count toward bytes.
  startedOnDisk_ = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  const std::string log = work_ + "/export.log";
  // argv and log are copied into the thread; the status is written under mutex_ when the run ends.
  thread_ = std::thread([this, argv, log] {
    const ProcessOutcome run = RunBounded(argv, log, kExportRunMs, &cancel_);
    std::lock_guard lock(mutex_);
    status_.running = false;
    status_.done = run.started && !run.timedOut && run.exitCode == 0;
    status_.failed = !status_.done;
    status_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (status_.done)
      status_.report = LastWords(log);
    else
      status_.error = !run.started    ? engine_ + ": cannot start"
                      : run.timedOut ? "the export was stopped (over " + std::to_string(kExportRunMs / 60000) +
                                           " minutes, or the studio ended)"
                                     : "the engine failed: " + LastWords(log);
  });
  return true;
}

ExportStatus StudioExport::Status() {
  std::lock_guard lock(mutex_);
  ExportStatus now = status_;
  // While running, seconds is live and bytes sums every regular file in the export folder written
  // since startedOnDisk_.
  if (now.running) {
    now.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // The video grows under a temporary name beside its final one until it is whole.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(production_) / "export", error))
      if (entry.is_regular_file(error) && entry.last_write_time(error) >= startedOnDisk_)
        now.bytes += entry.file_size(error);
  }
  return now;
}
