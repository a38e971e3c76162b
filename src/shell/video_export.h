// Video export: the frames of a time range rendered on the virtual clock, as in capture, and
// the soundtrack's matching segment, encoded by the ffmpeg program into one video file.
#pragma once

#include <string>
#include <vector>

struct ExportRequest {
  std::string file;  // the container and codecs follow its extension: .mp4 or .webm
  double fromSeconds = 0;
  double toSeconds = -1;  // negative: up to the end of the timeline
};

// What can be checked before anything opens: ffmpeg on PATH, a known extension, an output path
// that can be written. False with the reason on stderr.
bool CheckExportRequest(const ExportRequest& request);
// ffmpeg's arguments for raw RGB frames of width x height at 60 per second on its standard input
// and the soundtrack segment [startSeconds, startSeconds + seconds) of musicFile.
std::vector<std::string> EncoderArguments(const std::string& file, int width, int height,
                                          const std::string& musicFile, double startSeconds,
                                          double seconds);
// Runs loading, renders the range into the encoder and waits for it. Returns the exit code.
int RunExport(const ExportRequest& request);
