#include "shell/frame_clock.h"

#include <cstdio>
#include <cstdlib>

#include "data/convert.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "sequence/sequence.h"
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

void UpdateFrameClock() {
  while (true) {
    previousFrame = currentFrame;
    const int32_t ms = SoundStreamTimeMs();
    currentFrame = FrameFromMs(ms);
    const bool playing = captureMode || SoundStreamIsPlaying();
    switch (JudgeFrame(currentFrame, previousFrame, sequence.endFrame, playing)) {
      case ClockVerdict::Draw:
        musicPositionMs = ms;
        return;
      case ClockVerdict::Wait:
        if (!captureMode) continue;
        // A capture asked for exactly this moment; draw it rather than wait for a clock that
        // only the capture moves.
        musicPositionMs = ms;
        return;
      case ClockVerdict::LostSync:
        // The virtual clock is set by the capture itself: a frame it cannot place is the
        // capture's fault, never the music's.
        if (captureMode) {
          std::fprintf(stderr, "capture: frame %d has no music position\n", currentFrame);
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
