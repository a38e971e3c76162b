#include "shell/frame_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
  if (frame < 1) return ClockVerdict::LostSync;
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

// Debug mode: the tool may move the position or hand over a new timeline; playback loops.
bool UpdateLiveFrameClock() {
  shell.previousFrame = shell.currentFrame;
  int32_t ms = SoundStreamTimeMs();
  if (LiveReloadPending()) ReloadSequence(sequence, LiveScriptAddress(), LiveScriptLength(), true);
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
  if (shell.previousFrame == shell.currentFrame) return false;
  if (shell.previousFrame > shell.currentFrame)
    shell.previousFrame = std::max(shell.currentFrame - 1, 0);
  return true;
}

}  // namespace

bool UpdateFrameClock() {
  if (shell.liveMode) return UpdateLiveFrameClock();
  while (true) {
    shell.previousFrame = shell.currentFrame;
    const int32_t ms = SoundStreamTimeMs();
    shell.currentFrame = FrameFromMs(ms);
    const bool playing = shell.captureMode || SoundStreamIsPlaying();
    switch (JudgeFrame(shell.currentFrame, shell.previousFrame, sequence.endFrame, playing)) {
      case ClockVerdict::Draw:
        shell.musicPositionMs = ms;
        return true;
      case ClockVerdict::Wait:
        if (!shell.captureMode) continue;
        // A capture asked for exactly this moment; draw it rather than wait for a clock that
        // only the capture moves.
        shell.musicPositionMs = ms;
        return true;
      case ClockVerdict::LostSync:
        // The virtual clock is set by the capture itself: a frame it cannot place is the
        // capture's fault, never the music's.
        if (shell.captureMode) {
          std::fprintf(stderr, "capture: frame %d has no music position\n", shell.currentFrame);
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
  }
}
