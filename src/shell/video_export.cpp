#include "shell/video_export.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/display_config.h"
#include "platform/child_process.h"
#include "shell/frame_clock.h"
#include "shell/frame_range.h"

namespace {

constexpr const char* kSoundtrack = "sunhalver.mp3";

struct Codecs {
  const char* extension;
  std::vector<std::string> arguments;
};

const std::vector<Codecs>& KnownCodecs() {
  static const std::vector<Codecs> codecs = {
      // yuv420p is what players and browsers can show; the preset keeps export near render speed.
      {".mp4", {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"}},
      {".webm", {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "31", "-row-mt", "1", "-deadline",
                 "good", "-cpu-used", "4", "-pix_fmt", "yuv420p", "-c:a", "libopus", "-b:a", "160k"}},
  };
  return codecs;
}

const Codecs* CodecsFor(const std::string& file) {
  const std::string extension = std::filesystem::path(file).extension().string();
  for (const Codecs& codecs : KnownCodecs())
    if (extension == codecs.extension) return &codecs;
  return nullptr;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

}  // namespace

bool CheckExportRequest(const ExportRequest& request) {
  if (!ProgramOnPath("ffmpeg")) {
    std::fprintf(stderr,
                 "glzeph: --export needs the ffmpeg program, which is not on PATH "
                 "(Debian package ffmpeg)\n");
    return false;
  }
  if (CodecsFor(request.file) == nullptr) {
    std::fprintf(stderr, "glzeph: --export wants a .mp4 or .webm file, not %s\n",
                 request.file.c_str());
    return false;
  }
  // Opening for append creates the file without truncating one that is there; ffmpeg replaces it.
  const bool existed = std::filesystem::exists(request.file);
  std::ofstream probe(request.file, std::ios::binary | std::ios::app);
  if (!probe) {
    std::fprintf(stderr, "glzeph: cannot write %s\n", request.file.c_str());
    return false;
  }
  probe.close();
  if (!existed) std::filesystem::remove(request.file);
  return true;
}

std::vector<std::string> EncoderArguments(const std::string& file, int width, int height,
                                          const std::string& musicFile, double startSeconds,
                                          double seconds) {
  std::vector<std::string> arguments = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", std::to_string(width) + "x" + std::to_string(height),
      "-r", "60", "-i", "pipe:0",
      "-ss", Seconds(startSeconds), "-t", Seconds(seconds), "-i", musicFile,
      // GL rows run from the bottom up.
      "-map", "0:v", "-map", "1:a?", "-vf", "vflip"};
  if (const Codecs* codecs = CodecsFor(file))
    arguments.insert(arguments.end(), codecs->arguments.begin(), codecs->arguments.end());
  arguments.push_back(file);
  return arguments;
}

int RunExport(const ExportRequest& request) {
  FinishLoadingNow();
  const int width = displayConfig.windowWidth;
  const int height = displayConfig.windowHeight;
  if (width % 2 != 0 || height % 2 != 0) {
    std::fprintf(stderr, "glzeph: --export wants an even width and height, not %dx%d\n", width,
                 height);
    return 1;
  }
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds);
  if (!ReportFrameRange(range, "export")) return 1;
  const int32_t frames = FrameCount(range);
  const double startSeconds = MsFromFrame(range.first) / 1000.0;
  ChildProcess encoder;
  std::string error;
  if (!StartChildProcess(EncoderArguments(request.file, width, height, kSoundtrack, startSeconds,
                                          frames / 60.0),
                         encoder, error)) {
    std::fprintf(stderr, "glzeph: %s\n", error.c_str());
    return 1;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  Progress progress = StartProgress(frames);
  const bool complete = RenderFrameRange(range, [&](int32_t) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return WriteToChild(encoder, rgb.data(), rgb.size());
  }, progress);
  const int encoderExit = FinishChildProcess(encoder);
  const double seconds = ProgressSeconds(progress);
  if (!complete || encoderExit != 0) {
    FinishProgress(progress, "");
    std::fprintf(stderr, "glzeph: ffmpeg failed (exit %d); %s is not complete\n", encoderExit,
                 request.file.c_str());
    return 1;
  }
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "exported %d frames (%d to %d) at %dx%d in %.1f s (%.1f frames per second) into ",
                frames, range.first, range.last, width, height, seconds,
                seconds > 0 ? frames / seconds : 0.0);
  FinishProgress(progress, summary + request.file);
  return 0;
}
