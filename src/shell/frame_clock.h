// The soundtrack is the master clock: its play position becomes a frame number at 60 frames per
// second of music time, and a frame is drawn only when that number has advanced.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// round(ms x 60 / 1000), halves to even.
int32_t FrameFromMs(int32_t ms);
// round(frame x 1000 / 60), halves to even.
int32_t MsFromFrame(int32_t frame);

// Debug mode: the position reported to the live link, in units of 40 ms (toward zero).
int32_t LivePosition(int32_t ms);
// Where the soundtrack must seek when the link answered answer to LivePosition(ms): nothing when
// it answered the same position; else answer x 40 ms, kept within the soundtrack.
std::optional<int32_t> LiveSeekMs(int32_t ms, int32_t answer, int32_t musicLengthMs);

enum class ClockVerdict { Draw, Wait, EndOfTimeline, LostSync, MusicStopped };
// What one reading of the clock means in normal mode: frame is the new frame number, previous the
// last one drawn (the start frame before the first). A frame below 1 is lost sync only after a
// frame was drawn; at a start from 0 it is waited out, as any frame that is not new.
ClockVerdict JudgeFrame(int32_t frame, int32_t previous, int32_t endFrame, bool musicPlaying);

// The first music position (ms) whose frame number is above frame.
int32_t MsOfNextFrame(int32_t frame);

// What the normal-mode wait reads and how it sleeps; tests drive it with a simulated stream.
struct MusicClock {
  std::function<int32_t()> positionMs;
  std::function<bool()> playing;
  std::function<void(int32_t ms)> sleepMs;  // 0: just let other threads run
};

struct FrameReading {
  ClockVerdict verdict = ClockVerdict::Wait;  // never Wait on return
  int32_t previous = 0;
  int32_t current = 0;
  int32_t ms = 0;
};

// Reads the clock until the frame after current is due, or the run must end. Between readings it
// sleeps for the music time left to the next frame but its last millisecond (at most one frame, so
// a clock that jumps or drifts is read again soon), then reads again: the frames and positions it
// returns are those a wait that kept reading would return, without holding a processor core.
FrameReading AwaitFrame(int32_t current, int32_t endFrame, const MusicClock& clock);

// Reads the music position until a new frame is due (ending the program after the timeline, or
// when the music stopped or lost sync), then sets the shell's previousFrame, currentFrame and
// musicPositionMs.
// In debug mode it reads once, follows the live link (holding the soundtrack while the link
// pauses) and loops; false when no new frame is due. A new timeline or fault text makes the frame
// due again, with previousFrame equal to currentFrame so that nothing steps on.
bool UpdateFrameClock();
