// Rendering a range of frames on the virtual music clock, for capture and video export: every
// frame of the range is drawn in order, so effects that carry state from one frame to the next
// (feedback pictures, particles, soft bodies, flare fades) look as they do in playback at 60 fps.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/progress.h"

#include <string>

// The frames a capture or an export draws. Playback ends when the soundtrack stops, so the range
// ends there too (or at the timeline's end when that comes first); an asked end past that is cut,
// with a note.
struct FrameRange {
  int32_t first = 1;
  int32_t last = 0;   // below first: nothing to render
  std::string note;   // why the asked end was cut; empty when it was not
  std::string error;  // set when the range holds no frame
};

// Where a range may end: capture and timedemo show the timeline and stop where playback would;
// an export is a recording of the whole soundtrack, from frame 0 to the music's last frame, with
// black after the timeline's end when the music runs on.
enum class RangeEnd { kPlayback, kWholeSoundtrack };

// Seconds to frames; a negative toSeconds means up to the end.
FrameRange ChooseFrameRange(double fromSeconds, double toSeconds, int32_t endFrame, int32_t musicLengthMs,
                            RangeEnd rangeEnd = RangeEnd::kPlayback);

// Runs every loading step (the virtual clock needs the timeline loaded).
void FinishLoadingNow();
// ChooseFrameRange for the loaded timeline and soundtrack.
FrameRange ResolveFrameRange(double fromSeconds, double toSeconds, RangeEnd rangeEnd = RangeEnd::kPlayback);
// Puts the range's note or error on stderr after "glzeph: <what>: "; false when it holds no frame.
bool ReportFrameRange(const FrameRange& range, const char* what);
// Draws each frame of the range in order (black past the timeline's end) and hands it to visit (frame number, back buffer drawn,
// not yet swapped); a false from visit stops the run and gives false. Advances progress, which
// the caller started and finishes with its summary.
bool RenderFrameRange(const FrameRange& range, const std::function<bool(int32_t frame)>& visit,
                      Progress& progress);
// After a capture, export or timedemo: when resources were dropped during the run (each named on
// stderr as it happened), says so after "glzeph: <what>: " and gives true, for a non-zero exit:
// what was written is not the whole production.
bool ReportDroppedResources(const char* what);
// Frames in the range (0 when it is empty).
int32_t FrameCount(const FrameRange& range);
