// The soundtrack "sunhalver.mp3": an A-minor piece at a steady 125 BPM in five sections, so that
// effects can be placed on beats and section starts.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

constexpr double kTempoBpm = 125.0;
// At 125 BPM one sixteenth is exactly 5292 frames at 44100 Hz, so every beat starts on a whole
// frame.
constexpr size_t kStepFrames = 5292;
constexpr size_t kBeatFrames = 4 * kStepFrames;
constexpr size_t kBarFrames = 4 * kBeatFrames;

struct SoundtrackSection {
  std::string name;
  int firstBar;
  int bars;
};

// The sections in order; the last one ends at the final bar.
const std::vector<SoundtrackSection>& SoundtrackSections();

// Bars from the first to the final chord; the file is one more bar and a short tail longer.
int SoundtrackBars();

// The piece, mixed and normalised: interleaved stereo at 44100 Hz. Fewer bars than the whole give
// a short tune for the examples: those first bars, then the closing chord.
std::vector<float> RenderSoundtrack(int bars = SoundtrackBars());
