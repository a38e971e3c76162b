// Sound: the soundtrack stream (the master clock of the production), the tracker tune played while
// loading, and the 512-band spectrum of what is audible.
//
// Owns: the output device, the decoder threads, the raw spectrum. Depends on SDL2 (audio only),
// libmpg123, libopenmpt and FFTW. Every call comes from the main thread; the mixer runs on SDL's
// audio thread, and the spectrum array is published to the main thread without locks.
#pragma once

#include <cstdint>

// The four outputs of the launcher's sound list, in its order, plus the virtual output of frame
// capture: no device, the position moves only when SoundSetVirtualTime is called, and the spectrum
// is computed from the decoded soundtrack at that position, so captured frames are repeatable.
enum class SoundOutput : int { Default = 0, None = 1, PulseAudio = 2, Alsa = 3, Virtual = 4 };

constexpr int kSpectrumBands = 512;

// Chooses the output; must come before SoundInit. Values outside the enum mean Default.
void SoundSetOutput(SoundOutput output);
// Opens the output at 44100 Hz stereo. False on failure; SoundLastError() tells why.
bool SoundInit();
void SoundClose();
// Human-readable reason for the last failure (SDL's or mpg123's own text).
const char* SoundLastError();

// The soundtrack stream. Opened from disk (never from the data archive).
bool SoundStreamOpen(const char* path, bool loop);
int32_t SoundStreamLengthMs();
bool SoundStreamPlay();                    // false when the stream cannot be played
void SoundStreamSetVolume(int volume);     // 0 to 255
void SoundStreamSetCentrePan();
int32_t SoundStreamTimeMs();               // position of what is audible, monotonic while playing
void SoundStreamSetTimeMs(int32_t ms);     // seek
bool SoundStreamIsPlaying();
void SoundStreamClose();
// Holds the stream still or lets it go on. Held, it is silent and its position stays where it
// was (a seek moves it exactly there); let go, it plays on from that position.
void SoundStreamHold(bool hold);

// Spectrum of the samples at the play cursor: kSpectrumBands magnitudes, kept current while the
// stream plays once the analyser is on. The pointer stays valid until SoundClose.
// Ask for it once per frame: each call returns the newest complete spectrum, and the array it
// returns is not written while the caller reads it, until the next call. Band i is centred on
// i x 44100 / 1024 Hz; a full-scale sine reads about 1.0 in its band. Silence reads 0.
void SoundSetSpectrumActive(bool active);
const float* SoundSpectrum();

// Virtual output only: moves the play position (and recomputes the spectrum there).
void SoundSetVirtualTime(int32_t ms);

// The loading tune (a tracker module).
bool SoundTuneLoad(const char* path);
void SoundTuneSetMasterVolume(int volume); // 0 to 255
void SoundTunePlay();
void SoundTuneStopAll();
void SoundTuneFree();
