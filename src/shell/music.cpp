#include "shell/music.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/spectrum.h"
#include "shell/shell_state.h"

namespace {

// The messages keep the wording users know; the real reason goes to stderr beside them.
[[noreturn]] void SoundFailure(const char* text, bool closeSound) {
  ShowWarning(text, "FMOD Error");
  std::fprintf(stderr, "  reason: %s\n", SoundLastError());
  if (closeSound) SoundClose();
  std::exit(1);
}

}  // namespace

void StartSound() {
  SoundSetOutput(shell.soundOutput);
  if (!SoundInit()) SoundFailure("Couldn't init FMOD!", false);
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
