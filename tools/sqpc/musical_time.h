// Times in the text form of a timeline: seconds as the file holds them, frames of 1/60 s, and the
// music's bars and beats when a tempo is known. Bars and beats count from 1, as musicians count:
// "1:1" is the tempo's offset, "2:3.5" half a beat after the third beat of the second bar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Tempo {
  double bpm = 120;
  int beatsPerBar = 4;
  double offset = 0;  // seconds from the start of the music to the first beat of bar 1
};

// What a time word may be: a moment of the music, a span (a layer's length or offset), or a key's
// place within its layer.
enum class TimeUse { kMoment, kSpan, kKeyPlace };

// Reads a time word. Moments: seconds ("15.36"), frames ("120f") or "BAR:BEAT[.FRACTION]"; spans:
// seconds, frames or beats ("8b"); key places: the fraction of the layer ("0.5"), frames or beats
// from the layer's start, which become the fraction that puts the key on that frame of a layer
// layerFrames long. Musical forms need a tempo. False with problem when the word is no such time.
bool ParseTime(const std::string& word, TimeUse use, const std::optional<Tempo>& tempo,
               int32_t layerFrames, double& value, std::string& problem);

// The musical form of value ("9:1", "32b"), when ParseTime reads it back to the same double, or
// the empty text.
std::string MusicalTime(double value, TimeUse use, const Tempo& tempo, int32_t layerFrames);

// Reads "BPM[/BEATS][@OFFSET]" (e.g. "125/4@0.5"). False when it is not one.
bool ParseTempo(const std::string& text, Tempo& tempo);

// A position of the live link (units of unitMs) moved by steps beats (negative: back) to the beat
// grid of step beats: from a position on the grid to the next grid point, from one between two
// grid points to the nearer one in that direction.
int64_t StepOnGrid(int64_t position, int unitMs, const Tempo& tempo, double stepBeats, int steps);

// The bar and beat (from 1) that a moment falls in; positions within half a unit of a beat count
// as on it.
struct BarBeat {
  int64_t bar, beat;
};
BarBeat BarBeatAt(double seconds, const Tempo& tempo, double toleranceSeconds);
