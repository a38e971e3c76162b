#include "loading_tune.h"

#include <cmath>
#include <numbers>

namespace {


// Samples play at Amiga rates: a note at C-3 plays 16574 bytes a second.
constexpr double kRateAtC3 = 7093789.2 / (2 * 214);

enum SampleSlot { kSquare = 1, kPulse, kTriangle, kKick, kSnare, kHat };

int8_t Clip(double v) { return int8_t(std::lround(std::fmax(-127.0, std::fmin(127.0, v)))); }

// A looped single-cycle wave, repeated so the loop is long enough for every player.
ModSample Cycle(const char* name, int cycleBytes, int volume, double (*shape)(double)) {
  ModSample sample{name, {}, 0, volume, 0, 0};
  for (int repeat = 0; repeat < 4; ++repeat) {
    for (int i = 0; i < cycleBytes; ++i) sample.data.push_back(Clip(shape(double(i) / cycleBytes)));
  }
  sample.loopLength = int(sample.data.size());
  return sample;
}

ModSample Drum(const char* name, int bytes, int volume, double (*shape)(double t, uint32_t& seed)) {
  ModSample sample{name, {}, 0, volume, 0, 0};
  uint32_t seed = 0x2545F491u;
  for (int i = 0; i < bytes; ++i) sample.data.push_back(Clip(shape(i / kRateAtC3, seed)));
  return sample;
}

double NoiseOf(uint32_t& seed) {
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  return double(seed) / 2147483648.0 - 1.0;
}

std::vector<ModSample> Samples() {
  return {
      Cycle("square lead", 32, 40, [](double x) { return x < 0.5 ? 80.0 : -80.0; }),
      Cycle("pulse arp", 32, 26, [](double x) { return x < 0.25 ? 80.0 : -80.0; }),
      Cycle("triangle bass", 64, 56,
            [](double x) { return 120.0 * (x < 0.5 ? 4 * x - 1 : 3 - 4 * x); }),
      Drum("kick", 2600, 64,
           [](double t, uint32_t&) {
             // The pitch falls from 180 Hz to 50 Hz: the phase is the integral of that sweep.
             const double phase = 2 * std::numbers::pi * (50 * t + 130 * (1 - std::exp(-t * 30)) / 30);
             return 125 * std::sin(phase) * std::exp(-t * 14);
           }),
      Drum("snare", 2400, 50,
           [](double t, uint32_t& seed) {
             return 110 * NoiseOf(seed) * std::exp(-t * 22) +
                    50 * std::sin(2 * std::numbers::pi * 190 * t) * std::exp(-t * 40);
           }),
      Drum("hat", 700, 30,
           [](double t, uint32_t& seed) {
             const double a = NoiseOf(seed), b = NoiseOf(seed);
             return 90 * (a - b) * std::exp(-t * 70);
           }),
  };
}

// Semitone of a note name in the module's three octaves: octave 1 to 3, C = 0 ... B = 11.
constexpr int N(int octave, int semitone) { return (octave - 1) * 12 + semitone; }
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;

struct Cue {
  int row;
  int note;  // semitone from C-1, or -1 for a cut
};

void PutLine(ModPattern& pattern, int channel, int sample, const std::vector<Cue>& cues) {
  for (const Cue& cue : cues) {
    ModNote& cell = pattern.At(cue.row, channel);
    if (cue.note < 0) {
      cell = {0, 0, 0xC, 0};  // volume 0: the note stops
    } else {
      cell = {ModPeriod(cue.note), sample, 0, 0};
    }
  }
}

// C - Am - F - G, a bar of 16 rows each: the arpeggio channel sweeps each chord with effect 0xy.
struct TuneChord {
  int root;
  int arpeggio;
};
constexpr TuneChord kChords[4] = {
    {N(1, C), 0x47}, {N(1, A), 0x37}, {N(1, F), 0x47}, {N(1, G), 0x47}};

void PutHarmony(ModPattern& pattern, bool busyBass) {
  for (int bar = 0; bar < 4; ++bar) {
    const TuneChord& chord = kChords[bar];
    for (int row = 0; row < 16; ++row) {
      ModNote& arp = pattern.At(bar * 16 + row, 1);
      arp = {row % 8 == 0 ? ModPeriod(chord.root + 12) : 0, row % 8 == 0 ? kPulse : 0, 0x0,
             chord.arpeggio};
      const bool bassHit = busyBass ? row % 2 == 0 : row % 4 == 0;
      if (bassHit) {
        const int octave = busyBass && row % 4 == 2 ? 12 : 0;
        pattern.At(bar * 16 + row, 2) = {ModPeriod(chord.root + octave), kTriangle, 0, 0};
      }
    }
  }
}

void PutDrums(ModPattern& pattern, bool full) {
  for (int row = 0; row < 64; ++row) {
    ModNote& cell = pattern.At(row, 3);
    const int beatRow = row % 16;
    if (beatRow == 0 || beatRow == 8 || (full && beatRow == 10)) {
      cell = {ModPeriod(N(3, C)), kKick, 0, 0};
    } else if (full && (beatRow == 4 || beatRow == 12)) {
      cell = {ModPeriod(N(3, C)), kSnare, 0, 0};
    } else if (row % 2 == 0) {
      cell = {ModPeriod(N(3, C)), kHat, 0, 0};
    }
  }
  // A snare fill closes the pattern.
  if (full) {
    for (int row : {59, 61, 62, 63}) pattern.At(row, 3) = {ModPeriod(N(3, C)), kSnare, 0, 0};
  }
}

const std::vector<Cue> kMelodyA = {
    {0, N(2, G)},  {2, N(3, C)},  {4, N(3, E)},  {6, N(3, G)},  {8, N(3, E)},  {10, N(3, C)},
    {12, N(3, D)}, {14, N(3, E)}, {16, N(3, C)}, {18, N(2, A)}, {20, N(3, C)}, {22, N(3, E)},
    {24, N(3, A)}, {28, N(3, G)}, {30, N(3, E)}, {32, N(3, F)}, {34, N(3, A)}, {36, N(3, F)},
    {38, N(3, C)}, {40, N(3, D)}, {42, N(3, F)}, {44, N(3, E)}, {46, N(3, D)}, {48, N(2, B)},
    {50, N(3, D)}, {52, N(3, G)}, {56, N(3, F)}, {58, N(3, E)}, {60, N(3, D)}, {62, N(2, B)},
};
const std::vector<Cue> kMelodyB = {
    {0, N(3, C)},  {4, N(3, E)},  {6, N(3, G)},  {8, N(3, A)},  {12, N(3, G)}, {14, N(3, E)},
    {16, N(3, A)}, {20, N(3, G)}, {22, N(3, E)}, {24, N(3, C)}, {26, N(3, E)}, {28, N(2, A)},
    {30, N(3, C)}, {32, N(3, A)}, {34, N(3, G)}, {36, N(3, F)}, {38, N(3, E)}, {40, N(3, F)},
    {42, N(3, A)}, {44, N(3, C)}, {46, N(3, A)}, {48, N(3, B)}, {52, N(3, A)}, {54, N(3, G)},
    {56, N(3, D)}, {60, N(3, G)}, {63, -1},
};
const std::vector<Cue> kBridge = {
    {0, N(3, E)},  {6, -1},       {8, N(3, D)},  {10, N(3, E)}, {16, N(3, C)}, {22, -1},
    {24, N(2, A)}, {26, N(3, C)}, {32, N(3, F)}, {38, -1},      {40, N(3, A)}, {42, N(3, G)},
    {48, N(3, G)}, {54, -1},      {56, N(3, B)}, {58, N(3, A)}, {60, N(3, G)}, {62, N(3, D)},
};

}  // namespace

Module ComposeLoadingTune() {
  Module module;
  module.title = "marlutine";
  module.samples = Samples();
  module.patterns.resize(4);
  // 0: the groove alone; 1 and 2: the two halves of the tune; 3: a lighter bridge.
  PutHarmony(module.patterns[0], false);
  PutDrums(module.patterns[0], false);
  PutHarmony(module.patterns[1], true);
  PutDrums(module.patterns[1], true);
  PutLine(module.patterns[1], 0, kSquare, kMelodyA);
  PutHarmony(module.patterns[2], true);
  PutDrums(module.patterns[2], true);
  PutLine(module.patterns[2], 0, kSquare, kMelodyB);
  PutHarmony(module.patterns[3], false);
  PutDrums(module.patterns[3], false);
  PutLine(module.patterns[3], 0, kSquare, kBridge);
  // Speed 6 and tempo 125: a row is 120 ms, four rows a beat, 7.68 s a pattern.
  module.patterns[0].At(0, 0) = {0, 0, 0xF, 6};
  module.order = {0, 1, 2, 1, 3, 2};
  return module;
}
