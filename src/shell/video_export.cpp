#include "shell/video_export.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <filesystem>

#include "base/report.h"
#include "data/convert.h"
#include "data/resource.h"
#include "platform/child_process.h"
#include "platform/replace_file.h"
#include "shell/capture.h"
#include "shell/frame_clock.h"
#include "shell/frame_range.h"

namespace {

constexpr const char* kSoundtrack = "sunhalver.mp3";

struct Codecs {
  const char* extension;
  std::vector<std::string> video;  // codec and its speed settings, without quality
  int defaultCrf;
  bool crfWantsZeroBitrate;  // VP9 is in constant-quality mode only with -b:v 0
  std::vector<std::string> audioAndContainer;
};

const std::vector<Codecs>& KnownCodecs() {
  static const std::vector<Codecs> codecs = {
      // yuv420p is what players and browsers can show; the preset keeps export near render speed.
      {".mp4", {"-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p"}, 18, false,
       {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"}},
      {".webm", {"-c:v", "libvpx-vp9", "-row-mt", "1", "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p"},
       31, true, {"-c:a", "libopus", "-b:a", "160k"}},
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

std::vector<std::string> QualityArguments(const Codecs& codecs, const ExportRequest& request) {
  if (request.kbps > 0) return {"-b:v", std::to_string(request.kbps) + "k"};
  const std::string crf = std::to_string(request.crf >= 0 ? request.crf : codecs.defaultCrf);
  if (codecs.crfWantsZeroBitrate) return {"-b:v", "0", "-crf", crf};
  return {"-crf", crf};
}

}  // namespace

bool CheckExportRequest(ExportRequest& request) {
  request.encoder = FindProgramOnPath("ffmpeg");
  if (request.encoder.empty()) {
    Warn("export", "--export needs the ffmpeg program, which is not on PATH (Debian package ffmpeg)");
    return false;
  }
  if (CodecsFor(request.file) == nullptr) {
    Warn("export", "--export wants a .mp4 or .webm file, not " + request.file);
    return false;
  }
  if (request.plan.outputWidth % 2 != 0 || request.plan.outputHeight % 2 != 0) {
    Warn("export", "--export wants frames of an even width and height, not " +
                       std::to_string(request.plan.outputWidth) + "x" + std::to_string(request.plan.outputHeight));
    return false;
  }
  // The folder must take the temporary file the video is written to; the target is not touched.
  PendingFile probe;
  std::string error;
  if (!BeginReplace(request.file, probe, error)) {
    Warn("export", error);
    return false;
  }
  AbandonReplace(probe);
  return true;
}

std::vector<std::string> EncoderArguments(const ExportRequest& request, const std::string& outputFile,
                                          const std::string& musicFile, double startSeconds, double seconds) {
  const std::string size = std::to_string(request.plan.outputWidth) + "x" + std::to_string(request.plan.outputHeight);
  std::vector<std::string> arguments = {
      request.encoder.empty() ? "ffmpeg" : request.encoder, "-hide_banner", "-loglevel", "error",
      // The temporary file exists already (created exclusively); ffmpeg writes over it.
      "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", std::to_string(request.fps), "-i", "pipe:0",
      "-ss", Seconds(startSeconds), "-t", Seconds(seconds), "-i", musicFile,
      // GL rows run from the bottom up.
      "-map", "0:v", "-map", "1:a?", "-vf", "vflip"};
  if (const Codecs* codecs = CodecsFor(request.file)) {
    arguments.insert(arguments.end(), codecs->video.begin(), codecs->video.end());
    const std::vector<std::string> quality = QualityArguments(*codecs, request);
    arguments.insert(arguments.end(), quality.begin(), quality.end());
    arguments.insert(arguments.end(), codecs->audioAndContainer.begin(), codecs->audioAndContainer.end());
  }
  arguments.push_back(outputFile);
  return arguments;
}

int32_t MusicFrameOfOutputFrame(int64_t k, int32_t first, int fps) {
  return first + RoundHalfEven(static_cast<double>(k) * 60 / fps);
}

int32_t OutputFrameCount(int32_t first, int32_t last, int fps) {
  if (last < first) return 0;
  // The largest k whose music frame is within the range, plus one.
  int64_t k = static_cast<int64_t>(last - first) * fps / 60;
  while (MusicFrameOfOutputFrame(k + 1, first, fps) <= last) ++k;
  while (k >= 0 && MusicFrameOfOutputFrame(k, first, fps) > last) --k;
  return static_cast<int32_t>(k + 1);
}

namespace {

// The encoder has a temporary file to write; whatever happens, it either becomes the target
// complete or is removed.
int EncodeRange(const ExportRequest& request, const FrameRange& range, PendingFile& pending) {
  const int32_t musicFrames = FrameCount(range);
  const int32_t outputFrames = OutputFrameCount(range.first, range.last, request.fps);
  const double startSeconds = MsFromFrame(range.first) / 1000.0;
  ChildProcess encoder;
  std::string error;
  if (!StartChildProcess(
          EncoderArguments(request, pending.temporary, kSoundtrack, startSeconds, musicFrames / 60.0), encoder,
          error)) {
    Warn("export", error);
    return 1;
  }
  SetReplaceWriterProcess(encoder.pid);
  const FramePlan& plan = request.plan;
  std::vector<uint8_t> rgb;
  Progress progress = StartProgress(musicFrames);
  int64_t sent = 0;
  const bool complete = RenderFrameRange(range, [&](int32_t frame) {
    if (frame != MusicFrameOfOutputFrame(sent, range.first, request.fps)) return true;
    ReadFramePixels(plan, rgb);
    ++sent;
    return WriteToChild(encoder, rgb.data(), rgb.size());
  }, progress);
  const int encoderExit = FinishChildProcess(encoder);
  SetReplaceWriterProcess(-1);
  const double seconds = ProgressSeconds(progress);
  FinishProgress(progress, "");
  if (!complete || encoderExit != 0 || sent != outputFrames) {
    Warn("export", "ffmpeg failed (exit " + std::to_string(encoderExit) + ") after " + std::to_string(sent) + " of " +
                       std::to_string(outputFrames) + " frames; " + request.file + " was not written");
    return 1;
  }
  if (!CommitReplace(pending, error)) {
    Warn("export", error);
    return 1;
  }
  std::printf("exported %d frames (%d to %d) at %d fps, %s, in %.1f s (%.1f music frames a second) into %s\n",
              outputFrames, range.first, range.last, request.fps,
              DescribeFramePlan(plan, request.shape).c_str(), seconds, seconds > 0 ? musicFrames / seconds : 0.0,
              request.file.c_str());
  return 0;
}

}  // namespace

int RunExport(const ExportRequest& request) {
  FinishLoadingNow();
  const FrameRange range = ResolveFrameRange(request.fromSeconds, request.toSeconds, RangeEnd::kWholeSoundtrack);
  if (!ReportFrameRange(range, "export")) return 1;
  PendingFile pending;
  std::string error;
  if (!BeginReplace(request.file, pending, error)) {
    Warn("export", error);
    return 1;
  }
  const int exitCode = EncodeRange(request, range, pending);
  AbandonReplace(pending);  // nothing left to remove once committed
  if (exitCode != 0) return exitCode;
  return ReportDroppedResources("export") ? 1 : 0;
}
