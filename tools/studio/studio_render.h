// Pictures of the timeline as it stands in the studio, drawn by the engine's own --capture: the
// engine runs on a folder that holds links to the production's data files and the studio's
// compiled timeline as scr/script.sqp (a file on disk comes before the archive's), so an author
// sees an edit's effect without pushing it anywhere.
//
// Contract:
// - The engine is started from an argument vector, never through a shell, with its output in a
//   log file; one runs at a time, and one that outlives kPictureRunMs is killed with its process
//   group.
// - At most kMaxPictures pictures are kept, keyed by the compiled timeline's content and the
//   frame; the oldest goes first.
// - A failure names its cause (the engine's last words included); nothing is cached then.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kPictureRunMs = 30000;
constexpr size_t kMaxPictures = 240;
constexpr int kPictureWidth = 160, kPictureHeight = 120;
// The whole production at the export's default size takes minutes on a software renderer.
constexpr int kExportRunMs = 60 * 60 * 1000;

struct ProcessOutcome {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;
};

// Runs argv[0] with argv, stdin from /dev/null and stdout and stderr into logPath, in a process
// group of its own; waits at most timeoutMs (or until cancel turns true), then kills the group.
ProcessOutcome RunBounded(const std::vector<std::string>& argv, const std::string& logPath, int timeoutMs,
                          const std::atomic<bool>* cancel = nullptr);

class StudioPictures {
 public:
  // engine: the glzeph program; dataDir: the folder it plays (tessaven.dat, the soundtrack...);
  // workDir: a folder of the studio's own for the engine's folder and its captures.
  StudioPictures(std::string engine, std::string dataDir, std::string workDir)
      : engine_(std::move(engine)), dataDir_(std::move(dataDir)), work_(std::move(workDir)) {}
  bool Available() const { return !engine_.empty() && !dataDir_.empty(); }
  // The PNG of frame (1/60 s) of the compiled timeline image; false with why.
  bool Picture(const std::vector<uint8_t>& image, int64_t frame, std::string& png, std::string& why);

 private:
  std::string engine_, dataDir_, work_;
  std::mutex mutex_;
  std::map<std::string, std::string> cache_;
  std::deque<std::string> order_;
};

// Makes folder a place the engine plays image in: a link to every entry of dataDir except its
// scr folder, and scr/script.sqp holding image. False with why.
bool PrepareEngineFolder(const std::string& dataDir, const std::vector<uint8_t>& image, const std::string& folder,
                         std::string& why);

// Whether name may be the file an export writes: "NAME.mp4" or "NAME.webm" of letters, digits,
// '-', '_' and '.', no leading dot, no folder.
bool IsExportFileName(const std::string& name);

struct ExportStatus {
  bool running = false, done = false, failed = false;
  std::string file;    // "export/NAME.mp4", within the production's folder
  std::string error;   // why it failed
  std::string report;  // the engine's summary line when it is done
  double seconds = 0;  // since it started
  uint64_t bytes = 0;  // written so far (the video grows beside its final name until it is whole)
};

// One export at a time of the studio's timeline by the engine's --export, into
// PRODUCTION_DIR/export/ only, in a thread of its own; bounded by kExportRunMs, stopped with the
// studio.
class StudioExport {
 public:
  StudioExport(std::string engine, std::string dataDir, std::string workDir, std::string productionDir)
      : engine_(std::move(engine)), dataDir_(std::move(dataDir)), work_(std::move(workDir)),
        production_(std::move(productionDir)) {}
  ~StudioExport();
  // Starts the export of image, from and to in seconds (to < 0: to the end of the soundtrack).
  // False with why: a bad name, an export folder that is a link, one export running already.
  bool Start(const std::vector<uint8_t>& image, const std::string& name, double from, double to, std::string& why);
  ExportStatus Status();

 private:
  std::string engine_, dataDir_, work_, production_;
  std::mutex mutex_;
  ExportStatus status_;
  std::chrono::steady_clock::time_point started_;
  std::filesystem::file_time_type startedOnDisk_;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};
