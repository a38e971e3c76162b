#include "shell/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kBarColumns = 30;

}  // namespace

Progress StartProgress(int32_t total) {
  Progress progress;
  progress.total = total;
  progress.terminal = isatty(STDERR_FILENO) != 0;
  progress.start = progress.lastDrawn = std::chrono::steady_clock::now();
  return progress;
}

double ProgressSeconds(const Progress& progress) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
}

std::string ProgressLine(int32_t done, int32_t total, double seconds, int width) {
  const int filled = total > 0 ? static_cast<int>(static_cast<int64_t>(done) * width / total) : width;
  std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
  const double rate = seconds > 0 ? done / seconds : 0;
  const int left = rate > 0 ? static_cast<int>((total - done) / rate + 0.5) : 0;
  char text[96];
  std::snprintf(text, sizeof text, " %d/%d frames  %.1f fps  %d:%02d left", done, total, rate,
                left / 60, left % 60);
  return line + text;
}

void AdvanceProgress(Progress& progress) {
  ++progress.done;
  if (!progress.terminal) return;
  // Redrawing every frame would cost more than some frames take to render.
  const auto now = std::chrono::steady_clock::now();
  if (progress.done < progress.total && now - progress.lastDrawn < std::chrono::milliseconds(100))
    return;
  progress.lastDrawn = now;
  std::fprintf(stderr, "\r%s",
               ProgressLine(progress.done, progress.total, ProgressSeconds(progress), kBarColumns).c_str());
  std::fflush(stderr);
}

void FinishProgress(const Progress& progress, const std::string& summary) {
  if (progress.terminal) std::fprintf(stderr, "\r\033[K");
  if (!summary.empty()) std::printf("%s\n", summary.c_str());
}
