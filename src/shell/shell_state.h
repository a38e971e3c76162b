// Program-wide state of the shell: start-up choices, the frame clock and the overlay.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound.h"

struct ShellState {
  // Start-up and main loop.
  bool liveMode = false;
  bool loadingActive = true;
  bool overlayOn = false;
  int32_t barClearFrames = 0;
  bool letterbox = false;
  bool reshaped = false;
  // Frame capture: the music clock is virtual and moves only between frames, so nothing waits.
  bool captureMode = false;
  // The sound output chosen at start-up (launcher list index 0 to 3, or the capture's virtual one).
  SoundOutput soundOutput = SoundOutput::Default;

  // Music and frame clock.
  int32_t musicLengthMs = 0;
  int32_t currentFrame = 0;
  int32_t previousFrame = 0;
  int32_t musicPositionMs = 0;
  int32_t framesDrawn = 0;
  // Debug mode: the tool holds the position (the soundtrack is held with it).
  bool liveHeld = false;
  // Debug mode: what is wrong with the author's timeline, shown over the picture; empty when
  // nothing is.
  std::string liveFault;

  // Loading.
  int32_t loadingStage = 0;
  // The start time from the command line, when exactly one positional argument was given.
  bool startTimeGiven = false;
  double startTimeSeconds = 0;

  // Statistics overlay.
  int32_t fpsFrameCount = 0;
  int32_t fpsLastMs = 0;
  std::string fpsText = "thinking!";
};

extern ShellState shell;
