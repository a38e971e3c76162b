#include "shell/video_export.h"

#include <GL/freeglut.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/report.h"
#include "data/convert.h"
#include "data/resource.h"
#include "platform/replace_file.h"
#include "shell/capture.h"
#include "shell/frame_clock.h"
#include "shell/frame_range.h"
#include "shell/frame_readback.h"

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
      // yuv420p is what players and browsers can show. At constant quality a faster preset costs
      // file size, not picture: ultrafast at 17 comes out as close to the frames (SSIM) as fast did
      // at 18, in a quarter of its processor time, which the renderer needs on two cores. The
      // animation tune adds two B-frames, which win back a fifth of the size for almost nothing.
      {".mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-tune", "animation", "-pix_fmt", "yuv420p"}, 17, false,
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

void StartEncoderFeed(EncoderFeed& feed, ChildProcess& encoder) {
  feed.encoder = &encoder;
  feed.thread = std::thread([&feed] {
    std::unique_lock lock(feed.mutex);
    for (;;) {
      feed.changed.wait(lock, [&feed] { return !feed.waiting.empty() || feed.stopping; });
      if (feed.waiting.empty()) return;
      const EncoderFeed::Frame frame = feed.waiting.front();
      bool written = false;
      if (!feed.failed) {
        // The pipe may take a while: the renderer goes on meanwhile.
        lock.unlock();
        written = WriteToChild(*feed.encoder, frame.bytes, frame.length);
        lock.lock();
      }
      if (written)
        ++feed.framesWritten;
      else
        feed.failed = true;
      feed.waiting.pop_front();
      feed.changed.notify_all();
    }
  });
}

void FeedFrame(EncoderFeed& feed, int slot, const uint8_t* bytes, size_t length) {
  {
    const std::lock_guard lock(feed.mutex);
    feed.waiting.push_back({slot, bytes, length});
  }
  feed.changed.notify_all();
}

bool AwaitSlot(EncoderFeed& feed, int slot) {
  std::unique_lock lock(feed.mutex);
  feed.changed.wait(lock, [&feed, slot] {
    for (const EncoderFeed::Frame& frame : feed.waiting)
      if (frame.slot == slot) return false;
    return true;
  });
  return !feed.failed;
}

int64_t StopEncoderFeed(EncoderFeed& feed) {
  {
    const std::lock_guard lock(feed.mutex);
    feed.stopping = true;
  }
  feed.changed.notify_all();
  if (feed.thread.joinable()) feed.thread.join();
  return feed.framesWritten;
}

namespace {

// A frame is megabytes; through the default 64 KiB pipe the feed and the encoder take turns some
// forty times a frame. At 1 MiB (what Linux grants any user) they take turns a fourteenth as often
// and the pipe costs a third less processor time. A pipe left at its size still carries every frame.
void WidenEncoderPipe(const ChildProcess& encoder) {
  constexpr int kPipeBytes = 1 << 20;
  if (fcntl(encoder.inputFd, F_SETPIPE_SZ, kPipeBytes) < 0)
    Note("export", std::string("the pipe to ffmpeg keeps its default size (") + std::strerror(errno) + ")");
}

// Output frame k is read into slot k % 2 and handed to the encoder one frame later, once the
// next read has started: a read can finish in the driver while the program draws, and a slot is
// read into again only after the encoder has taken its frame.
struct ExportPipeline {
  FrameReadback readback;
  EncoderFeed feed;
  int64_t read = 0;     // output frames read back
  int handOut = -1;     // the slot read but not yet handed to the encoder
};

bool HandOut(ExportPipeline& pipeline) {
  if (pipeline.handOut < 0) return true;
  const uint8_t* pixels = SlotPixels(pipeline.readback, pipeline.handOut);
  if (pixels == nullptr) {
    Warn("export", "the driver cannot map a frame's pixel buffer");
    return false;
  }
  FeedFrame(pipeline.feed, pipeline.handOut, pixels, FrameBytes(pipeline.readback.plan));
  pipeline.handOut = -1;
  return true;
}

bool ReadOutputFrame(ExportPipeline& pipeline) {
  const int slot = static_cast<int>(pipeline.read % 2);
  if (!AwaitSlot(pipeline.feed, slot)) return false;
  ReleaseSlot(pipeline.readback, slot);
  ReadFrameIntoSlot(pipeline.readback, slot);
  ++pipeline.read;
  if (!HandOut(pipeline)) return false;
  pipeline.handOut = slot;
  return true;
}

// The encoder has a temporary file to write; whatever happens, it either becomes the target
// complete or is removed.
int EncodeRange(const ExportRequest& request, const FrameRange& range, PendingFile& pending) {
  const int32_t musicFrames = FrameCount(range);
  const int32_t outputFrames = OutputFrameCount(range.first, range.last, request.fps);
  const double startSeconds = MsFromFrame(range.first) / 1000.0;
  ExportPipeline pipeline;
  if (!OpenFrameReadback(pipeline.readback, request.plan, true)) return 1;
  ChildProcess encoder;
  std::string error;
  if (!StartChildProcess(
          EncoderArguments(request, pending.temporary, kSoundtrack, startSeconds, musicFrames / 60.0), encoder,
          error)) {
    Warn("export", error);
    CloseFrameReadback(pipeline.readback);
    return 1;
  }
  SetReplaceWriterProcess(encoder.pid);
  WidenEncoderPipe(encoder);
  StartEncoderFeed(pipeline.feed, encoder);
  Progress progress = StartProgress(musicFrames);
  bool complete = RenderFrameRange(range, [&](int32_t frame) {
    if (frame != MusicFrameOfOutputFrame(pipeline.read, range.first, request.fps)) return true;
    return ReadOutputFrame(pipeline);
  }, progress);
  complete = complete && HandOut(pipeline);
  // The feed's thread reads the mapped buffers and writes the pipe: it ends before either goes.
  const int64_t sent = StopEncoderFeed(pipeline.feed);
  const char* path = ReadbackPathName(pipeline.readback);
  CloseFrameReadback(pipeline.readback);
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
  std::printf("exported %d frames (%d to %d) at %d fps, %s, in %.1f s (%.1f music frames a second, "
              "read back through %s) into %s\n",
              outputFrames, range.first, range.last, request.fps,
              DescribeFramePlan(request.plan, request.shape).c_str(), seconds,
              seconds > 0 ? musicFrames / seconds : 0.0, path, request.file.c_str());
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
