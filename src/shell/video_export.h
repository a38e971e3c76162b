// Video export: the frames of a time range rendered on the virtual clock, as in capture, and
// the soundtrack's matching segment, encoded by the ffmpeg program into one video file. The file
// is written under a temporary name beside the target and takes the target's name only when the
// encoder has finished with every frame; an existing file stays untouched until then.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "shell/letterbox.h"

struct ExportRequest {
  std::string file;     // absolute; the container and codecs follow its extension: .mp4 or .webm
  std::string encoder;  // ffmpeg's absolute path, found by CheckExportRequest
  double fromSeconds = 0;
  double toSeconds = -1;  // negative: up to the end of the soundtrack
  int fps = 60;           // 60, 50 or 30
  int crf = -1;           // constant quality; -1: the codec's default
  int kbps = 0;           // a bit rate instead of constant quality; 0: none
  FrameShape shape = FrameShape::kCrop;
  FramePlan plan;         // the frame size asked for, and how the 4:3 picture becomes it
};

// What can be checked before anything opens (and before the program changes folder): ffmpeg on
// PATH (its absolute path goes into request.encoder), a known extension, a folder that takes a
// new file. False with the reason on stderr.
bool CheckExportRequest(ExportRequest& request);
// ffmpeg's arguments for raw RGB frames of the plan's output size at request.fps on its standard
// input and the soundtrack segment [startSeconds, startSeconds + seconds) of musicFile, written
// to outputFile.
std::vector<std::string> EncoderArguments(const ExportRequest& request, const std::string& outputFile,
                                          const std::string& musicFile, double startSeconds, double seconds);
// The music frame that output frame k of a video at fps shows when the video starts at music
// frame first: every frame at 60, every other one at 30, the nearest one at 50.
int32_t MusicFrameOfOutputFrame(int64_t k, int32_t first, int fps);
// How many output frames a video at fps has for music frames first to last (its length is the
// range's, to within one output frame).
int32_t OutputFrameCount(int32_t first, int32_t last, int fps);
// Frames go into the encoder's pipe on a thread of their own, so that the renderer draws the next
// frame while the encoder takes this one instead of waiting on a full pipe. Frames are handed over
// by slot (the read-back's two): a slot is free again once its frame is written, or dropped after
// a failed write (the encoder has gone), so nobody waits on an encoder that is not there.
struct EncoderFeed {
  ChildProcess* encoder = nullptr;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  struct Frame {
    int slot;
    const uint8_t* bytes;
    size_t length;
  };
  std::deque<Frame> waiting;  // handed over, not yet written; the front one is being written
  bool failed = false;        // a write failed: every later frame is dropped
  bool stopping = false;
  int64_t framesWritten = 0;
};

void StartEncoderFeed(EncoderFeed& feed, ChildProcess& encoder);
// Hands the slot's frame (bytes stay valid until the slot is free) to the feed's thread.
void FeedFrame(EncoderFeed& feed, int slot, const uint8_t* bytes, size_t length);
// Waits until no frame of the slot is waiting; false once a write has failed.
bool AwaitSlot(EncoderFeed& feed, int slot);
// Writes what is waiting, ends the thread and gives the frames written in all.
int64_t StopEncoderFeed(EncoderFeed& feed);

// Runs loading, renders the range into the encoder and waits for it. Returns the exit code.
int RunExport(const ExportRequest& request);
