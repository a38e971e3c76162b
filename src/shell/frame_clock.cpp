#include "shell/frame_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/report.h"
#include "data/convert.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "sequence/sequence.h"
#include "shell/live_link.h"
#include "shell/shell_state.h"

int32_t FrameFromMs(int32_t ms) { return RoundHalfEven(static_cast<double>(ms) * 60 / 1000); }

int32_t MsFromFrame(int32_t frame) { return RoundHalfEven(static_cast<double>(frame) * 1000 / 60); }

ClockVerdict JudgeFrame(int32_t frame, int32_t previous, int32_t endFrame, bool musicPlaying) {
  if (frame > endFrame) return ClockVerdict::EndOfTimeline;
  // No frame below 1 is ever drawn, so a previous frame below 1 means playback has just started
  // at 0 and the music has not reached frame 1 yet (loading ends once it is past 0 ms, which can
  // be up to 8 ms short of frame 1): that is waited for. Once a frame was drawn, falling back
  // below 1 means the stream was reset under us.
  if (frame < 1 && previous >= 1) return ClockVerdict::LostSync;
  if (previous < frame) return ClockVerdict::Draw;
  // A stream that has stopped will never bring the next frame: waiting for it would hang.
  return musicPlaying ? ClockVerdict::Wait : ClockVerdict::MusicStopped;
}

int32_t LivePosition(int32_t ms) { return ms / 40; }

std::optional<int32_t> LiveSeekMs(int32_t ms, int32_t answer, int32_t musicLengthMs) {
  // The answer comes from another program: keep the seek inside the soundtrack.
  const int64_t wanted = std::clamp<int64_t>(int64_t{answer} * 40, 0, std::max(0, musicLengthMs));
  if (wanted == int64_t{LivePosition(ms)} * 40) return std::nullopt;
  return static_cast<int32_t>(wanted);
}

namespace {

// Debug mode: the tool may move the position, hold it, or hand over a new timeline; playback loops.
bool UpdateLiveFrameClock() {
  shell.previousFrame = shell.currentFrame;
  // Held, the moment last shown stays on screen and the sound is silent: nothing is drawn again
  // (the effects that carry state would step on) until the tool moves the position or lets go.
  const bool hold = LivePaused();
  const bool holdBegins = hold && !shell.liveHeld;
  if (hold != shell.liveHeld) {
    // Held at the start of the link's unit the shown moment was reported in: the picture is then
    // that of the position the tool shows, and each step of one unit lands on a new frame.
    const int32_t shown = shell.framesDrawn > 0 ? shell.musicPositionMs : SoundStreamTimeMs();
    SoundStreamHold(hold);
    if (hold) SoundStreamSetTimeMs(LivePosition(shown) * 40);
    shell.liveHeld = hold;
  }
  int32_t ms = SoundStreamTimeMs();
  // A new timeline, or a new word on the author's one, shows at once, even while held.
  bool again = false;
  if (LiveReloadPending()) {
    ReloadSequence(sequence, LiveScriptAddress(), LiveScriptLength(), true);
    again = true;
  }
  if (LiveFaultChanged(shell.liveFault)) again = true;
  if (const auto seek = LiveSeekMs(ms, LiveSetFrame(LivePosition(ms)), shell.musicLengthMs)) {
    ms = *seek;
    SoundStreamSetTimeMs(ms);
  }
  shell.currentFrame = FrameFromMs(ms);
  if (shell.currentFrame > sequence.endFrame) {
    ms = MsFromFrame(sequence.startFrame);
    SoundStreamSetTimeMs(ms);
    shell.framesDrawn = 0;
    shell.fpsFrameCount = 0;
    shell.currentFrame = shell.previousFrame = sequence.startFrame;
  }
  shell.musicPositionMs = ms;
  // The frame of the unit's start replaces the one shown without stepping anything on.
  if (holdBegins && shell.previousFrame != shell.currentFrame) {
    shell.previousFrame = shell.currentFrame;
    again = true;
  }
  // The same frame drawn again: with the previous frame equal to it, nothing steps on.
  if (shell.previousFrame == shell.currentFrame) return again;
  if (shell.previousFrame > shell.currentFrame)
    shell.previousFrame = std::max(shell.currentFrame - 1, 0);
  return true;
}

}  // namespace

int32_t MsOfNextFrame(int32_t frame) {
  // MsFromFrame lands on the frame (the round trip holds); the frame may begin a little earlier.
  int32_t ms = MsFromFrame(frame + 1);
  while (FrameFromMs(ms - 1) > frame) --ms;
  while (FrameFromMs(ms) <= frame) ++ms;
  return ms;
}

FrameReading AwaitFrame(int32_t current, int32_t endFrame, const MusicClock& clock) {
  constexpr int32_t kLongestSleepMs = 17;
  FrameReading reading;
  reading.current = current;
  while (true) {
    reading.previous = reading.current;
    reading.ms = clock.positionMs();
    reading.current = FrameFromMs(reading.ms);
    reading.verdict = JudgeFrame(reading.current, reading.previous, endFrame, clock.playing());
    if (reading.verdict != ClockVerdict::Wait) return reading;
    // A sleep ends late by a fraction of a millisecond; the last millisecond is waited out reading,
    // so the position returned is the first one of the new frame, as a reading loop finds it.
    const int32_t left = MsOfNextFrame(reading.current) - reading.ms;
    clock.sleepMs(std::clamp(left - 1, 0, kLongestSleepMs));
  }
}

namespace {

const MusicClock kSoundtrackClock = {
    SoundStreamTimeMs, SoundStreamIsPlaying,
    [](int32_t ms) {
      if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      else
        std::this_thread::yield();
    }};

// A capture asked for exactly this moment: a frame that is not new is drawn rather than waited
// for, since only the capture moves its clock.
FrameReading ReadCaptureClock() {
  FrameReading reading;
  reading.previous = shell.currentFrame;
  reading.ms = SoundStreamTimeMs();
  reading.current = FrameFromMs(reading.ms);
  reading.verdict = JudgeFrame(reading.current, reading.previous, sequence.endFrame, true);
  // Frame 0 is a real moment of the music: only a playing stream's clock cannot tell it from a
  // lost one, and this clock is set by the capture itself.
  if (reading.verdict == ClockVerdict::Wait || (reading.verdict == ClockVerdict::LostSync && reading.current == 0))
    reading.verdict = ClockVerdict::Draw;
  return reading;
}

}  // namespace

bool UpdateFrameClock() {
  if (shell.liveMode) return UpdateLiveFrameClock();
  const FrameReading reading =
      shell.captureMode ? ReadCaptureClock() : AwaitFrame(shell.currentFrame, sequence.endFrame, kSoundtrackClock);
  shell.previousFrame = reading.previous;
  shell.currentFrame = reading.current;
  switch (reading.verdict) {
    case ClockVerdict::Draw:
    case ClockVerdict::Wait:
      shell.musicPositionMs = reading.ms;
      return true;
    case ClockVerdict::LostSync:
      // The virtual clock is set by the capture itself: a frame it cannot place is the
      // capture's fault, never the music's.
      if (shell.captureMode) {
        Warn("capture", "frame " + std::to_string(shell.currentFrame) + " has no music position");
        std::exit(1);
      }
      if (SoundStreamIsPlaying()) {
        ShowWarning("Couldn't get time synced with Muzik!", "FMOD Error");
        std::exit(1);
      }
      std::exit(0);
    case ClockVerdict::EndOfTimeline:
    case ClockVerdict::MusicStopped:
      std::exit(0);
  }
  return true;
}
