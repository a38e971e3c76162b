// musicgen: writes the production's two music files, the same bytes on every run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "beat_check.h"
#include "loading_tune.h"
#include "mp3_writer.h"
#include "soundtrack.h"

namespace {

constexpr int kSoundtrackKbps = 192;

double FramesToMs(size_t frames) { return double(frames) * 1000.0 / kSynthRate; }

void PrintSections(size_t totalFrames) {
  std::printf("tempo: %.0f BPM (beat %.0f ms, bar %.0f ms)\n", kTempoBpm, FramesToMs(kBeatFrames),
              FramesToMs(kBarFrames));
  for (const SoundtrackSection& section : SoundtrackSections()) {
    std::printf("%-10s bar %2d  %6.0f ms  (%d bars)\n", section.name.c_str(), section.firstBar,
                FramesToMs(section.firstBar * kBarFrames), section.bars);
  }
  std::printf("%-10s bar %2d  %6.0f ms\n", "last chord", SoundtrackBars(),
              FramesToMs(SoundtrackBars() * kBarFrames));
  std::printf("length     %.0f ms\n", FramesToMs(totalFrames));
}

// One line a bar: the loudness of its four beats, and "K" where a kick onset sits on the beat.
void PrintBeatReport(const std::vector<float>& stereo) {
  const std::vector<BeatStats> beats = AnalyseBeats(stereo, kBeatFrames);
  for (size_t first = 0; first + 4 <= beats.size(); first += 4) {
    std::printf("bar %2zu ", first / 4);
    for (size_t b = first; b < first + 4; ++b) {
      std::printf(" %5.3f%s", beats[b].rms, beats[b].lowOnset > 4.0 ? " K" : "  ");
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool report = false;
  int bars = SoundtrackBars();
  const char* outDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--bars") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 1 || value > SoundtrackBars()) {
        std::fprintf(stderr, "musicgen: --bars wants a count from 1 to %d\n", SoundtrackBars());
        return 2;
      }
      bars = int(value);
    } else if (!outDir && argv[i][0] != '-') {
      outDir = argv[i];
    } else {
      outDir = nullptr;
      break;
    }
  }
  if (!outDir) {
    std::fprintf(stderr,
                 "usage: musicgen [--report] [--bars N] OUTPUT_DIR\n"
                 "writes OUTPUT_DIR/sunhalver.mp3 and OUTPUT_DIR/marlutine.mod\n"
                 "--bars N: a short soundtrack, its first N bars and the closing chord\n");
    return 2;
  }
  const std::filesystem::path dir(outDir);
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  std::string error;
  if (!WriteMod(dir / "marlutine.mod", ComposeLoadingTune(), error)) {
    std::fprintf(stderr, "musicgen: %s\n", error.c_str());
    return 1;
  }
  const std::vector<float> soundtrack = RenderSoundtrack(bars);
  if (!WriteMp3(dir / "sunhalver.mp3", soundtrack, kSoundtrackKbps, error)) {
    std::fprintf(stderr, "musicgen: %s\n", error.c_str());
    return 1;
  }
  PrintSections(soundtrack.size() / 2);
  if (report) PrintBeatReport(soundtrack);
  return 0;
}
