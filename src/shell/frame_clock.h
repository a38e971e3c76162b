// The soundtrack is the master clock: its play position becomes a frame number at 60 frames per
// second of music time, and a frame is drawn only when that number has advanced.
#pragma once

#include <cstdint>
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
// last one drawn.
ClockVerdict JudgeFrame(int32_t frame, int32_t previous, int32_t endFrame, bool musicPlaying);

// Reads the music position until a new frame is due (ending the program after the timeline, or
// when the music stopped or lost sync), then sets the shell's previousFrame, currentFrame and
// musicPositionMs.
// In debug mode it reads once, follows the live link and loops; false when no new frame is due.
bool UpdateFrameClock();
