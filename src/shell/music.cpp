#include "shell/music.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/report.h"
#include "platform/message_box.h"
#include "platform/spectrum.h"
#include "shell/shell_state.h"

namespace {

// The way out when no sound device can be opened: the null output keeps the music clock running.
constexpr const char* kPlayWithoutSound =
    "To play without sound, start with --sound none or choose \"No Sound\" as the launcher's Sound Driver.";

// The messages keep the wording users know; the real reason goes to stderr on the next line.
[[noreturn]] void SoundFailure(const std::string& text, bool closeSound) {
  ShowWarning(text, "FMOD Error");
  Warn("sound", std::string("reason: ") + SoundLastError());
  if (closeSound) SoundClose();
  std::exit(1);
}

}  // namespace

void StartSound() {
  SoundSetOutput(shell.soundOutput);
  // StopSound is registered only when loading ends; an earlier end (Escape, a bad definition
  // file, a capture that cannot start) must still stop the sound threads and free the stream and
  // tune, or the sound state's destructor meets a running thread and aborts. Registered after the
  // state exists, so that it runs before that destructor; closing again after StopSound does
  // nothing.
  std::atexit(SoundClose);
  if (!SoundInit()) {
    SoundFailure(shell.soundOutput == SoundOutput::None ? "Couldn't init FMOD!"
                                                        : std::string("Couldn't init FMOD!\r") + kPlayWithoutSound,
                 false);
  }
  if (!SoundStreamOpen("sunhalver.mp3", shell.liveMode)) SoundFailure("Couldn't load sunhalver.mp3!", true);
  shell.musicLengthMs = SoundStreamLengthMs();
  ResetSmoothedSpectrum();
  // A missing loading tune only means a silent loading screen.
  SoundTuneLoad("marlutine.mod");
  SoundTuneSetMasterVolume(255);
  SoundTunePlay();
}

void StartSoundtrack() {
  SoundSetSpectrumActive(true);
  if (!SoundStreamPlay()) SoundFailure("Couldn't play sunhalver.mp3!", true);
  SoundStreamSetCentrePan();
  SoundStreamSetVolume(255);
}

void StopSound() {
  SoundStreamClose();
  SoundClose();
}
