#include "soundtrack.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sixteenth-step grid positions.
size_t Step(int bar, int step) { return size_t(bar) * kBarFrames + size_t(step) * kStepFrames; }

// i - VI - III - VII in A minor, one chord a bar.
struct Chord {
  int bass;                  // MIDI note of the root, second octave
  std::array<int, 3> tones;  // close voicing around middle C
};
constexpr std::array<Chord, 4> kProgression = {{
    {33, {57, 60, 64}},  // A minor
    {29, {57, 60, 65}},  // F major
    {36, {55, 60, 64}},  // C major
    {31, {55, 59, 62}},  // G major
}};
const Chord& ChordOfBar(int bar) { return kProgression[size_t(bar) % kProgression.size()]; }

struct Note {
  int step;    // sixteenth within the phrase
  int length;  // in sixteenths
  int pitch;   // MIDI note
};

// The lead's eight-bar phrase over two rounds of the progression.
const std::vector<Note>& Melody() {
  static const std::vector<Note> notes = {
      // A minor
      {0, 2, 69},
      {2, 2, 72},
      {4, 4, 76},
      {8, 2, 74},
      {10, 2, 72},
      {12, 2, 74},
      {14, 2, 76},
      // F
      {16, 4, 72},
      {20, 2, 69},
      {22, 2, 72},
      {24, 4, 77},
      {28, 2, 76},
      {30, 2, 72},
      // C
      {32, 3, 76},
      {35, 3, 79},
      {38, 2, 76},
      {40, 2, 74},
      {42, 2, 72},
      {44, 4, 76},
      // G
      {48, 4, 74},
      {52, 2, 71},
      {54, 2, 74},
      {56, 4, 79},
      {60, 2, 78},
      {62, 2, 79},
      // A minor, answered higher
      {64, 2, 81},
      {66, 2, 79},
      {68, 4, 76},
      {72, 2, 74},
      {74, 2, 76},
      {76, 4, 72},
      // F
      {80, 4, 77},
      {84, 2, 76},
      {86, 2, 74},
      {88, 4, 72},
      {92, 4, 69},
      // C
      {96, 3, 72},
      {99, 3, 76},
      {102, 2, 79},
      {104, 4, 84},
      {108, 4, 79},
      // G, resolving to the tonic
      {112, 2, 74},
      {114, 2, 76},
      {116, 2, 74},
      {118, 2, 71},
      {120, 8, 69},
  };
  return notes;
}

const std::vector<SoundtrackSection> kSections = {
    {"intro", 0, 8}, {"build", 8, 8}, {"drop", 16, 16}, {"breakdown", 32, 8}, {"finale", 40, 16}};
constexpr int kEndBar = 56;

bool In(int bar, const char* section) {
  for (const SoundtrackSection& s : kSections) {
    if (s.name == section) return bar >= s.firstBar && bar < s.firstBar + s.bars;
  }
  return false;
}

// The buses the arrangement writes into, mixed at the end.
struct Buses {
  Bus kick, drums, bass, lead, pad, pluck;
  explicit Buses(size_t frames)
      : kick(frames), drums(frames), bass(frames), lead(frames), pad(frames), pluck(frames) {}
};

void ArrangeDrums(Buses& buses, int bar) {
  const bool kick = (bar >= 4 && bar < 32) || bar >= 40;
  const bool fullDrums = In(bar, "drop") || In(bar, "finale");
  for (int beat = 0; beat < 4; ++beat) {
    // Tension: the kick drops out for the last beat before the drop.
    if (kick && !(bar == 15 && beat == 3)) RenderKick(buses.kick, Step(bar, beat * 4), 0.7);
  }
  const uint32_t seed = uint32_t(bar * 977 + 13);
  for (int step = 0; step < 16; ++step) {
    const bool offbeat = step % 4 == 2;
    if ((bar >= 4 && bar < 8 && offbeat) || (In(bar, "build") && step % 2 == 0 && step % 4 != 0)) {
      RenderHat(buses.drums, Step(bar, step), 0.16, false, 0.3, seed + step);
    }
    if (fullDrums) {
      if (offbeat) RenderHat(buses.drums, Step(bar, step), 0.13, true, -0.25, seed + step);
      if (!offbeat)
        RenderHat(buses.drums, Step(bar, step), step % 2 ? 0.08 : 0.12, false, 0.35, seed + step);
    }
  }
  if (fullDrums || (bar >= 12 && bar < 14)) {
    for (int beat : {1, 3}) {
      RenderClap(buses.drums, Step(bar, beat * 4), 0.45, seed + beat);
      if (fullDrums) RenderSnare(buses.drums, Step(bar, beat * 4), 0.3, seed + 7 * beat);
    }
  }
  // Snare rolls into the drop, out of the breakdown: eighths, then sixteenths, getting louder.
  const int rollBar = bar == 14 || bar == 38 ? 0 : bar == 15 || bar == 39 ? 1 : -1;
  if (rollBar >= 0) {
    for (int step = 0; step < 16; step += rollBar ? 1 : 2) {
      if (bar == 15 && step >= 12) break;
      const double rise = (rollBar * 16 + step) / 32.0;
      RenderSnare(buses.drums, Step(bar, step), 0.08 + 0.22 * rise, seed + step * 31);
    }
  }
  // A crash (long open noise) marks each big entrance.
  if (bar == 16 || bar == 40 || bar == 48 || bar == kEndBar) {
    RenderHat(buses.drums, Step(bar, 0), 0.22, true, 0.0, seed + 99);
    RenderHat(buses.drums, Step(bar, 0) + 300, 0.18, true, -0.5, seed + 199);
  }
}

void ArrangeBass(Buses& buses, int bar) {
  if (bar < 8 || In(bar, "breakdown")) return;
  const Chord& chord = ChordOfBar(bar);
  const double opening = In(bar, "build") ? 250.0 + 60.0 * (bar - 8) : 700.0;
  for (int step = 2; step < 16; step += 4) {  // offbeat eighths
    RenderBass(buses.bass, Step(bar, step), kStepFrames * 2 - 400, chord.bass + 12, 0.5, opening);
  }
  if (In(bar, "drop") || In(bar, "finale")) {  // a rolling sixteenth after each offbeat
    for (int step = 3; step < 16; step += 4) {
      RenderBass(buses.bass, Step(bar, step), kStepFrames - 300,
                 chord.bass + (step == 15 ? 24 : 12), 0.36, opening);
    }
  }
}

void ArrangeHarmony(Buses& buses, int bar) {
  const Chord& chord = ChordOfBar(bar);
  // The pads open up through intro and build and are widest in the breakdown.
  double cutoff = 2400.0;
  if (bar < 16) cutoff = 350.0 + 2000.0 * bar / 16.0;
  if (In(bar, "breakdown")) cutoff = 3200.0;
  const double pans[3] = {-0.6, 0.0, 0.6};
  for (int t = 0; t < 3; ++t) {
    RenderPad(buses.pad, Step(bar, 0), kBarFrames - 800, chord.tones[size_t(t)], 0.075, cutoff,
              pans[t]);
  }
  // Plucked arpeggio up and down the chord, in the intro and from the drop on.
  if (bar < 8 || bar >= 16) {
    const int pattern[8] = {0, 1, 2, 1, 2, 0, 1, 2};
    for (int step = 0; step < 16; ++step) {
      const int tone = chord.tones[size_t(pattern[step % 8])] + (step >= 8 ? 12 : 0);
      RenderPluck(buses.pluck, Step(bar, step), kStepFrames / 2, tone, 0.13, step % 2 ? 0.5 : -0.5);
    }
  }
}

void ArrangeLead(Buses& buses, int bar) {
  const bool drop = In(bar, "drop"), breakdown = In(bar, "breakdown"), finale = In(bar, "finale");
  if (!drop && !breakdown && !finale) return;
  const int phraseBar = (bar - 16) % 8;
  // The second half of the finale sings an octave higher.
  const int octave = finale && bar >= 48 ? 12 : 0;
  const double cutoff = breakdown ? 1400.0 : 3800.0;
  const double gain = breakdown ? 0.12 : 0.17;
  for (const Note& note : Melody()) {
    if (note.step / 16 != phraseBar) continue;
    RenderLead(buses.lead, Step(bar - phraseBar, note.step),
               size_t(note.length) * kStepFrames - 500, note.pitch + octave, gain, cutoff);
  }
}

// The final bar: the tonic chord rings out over one last kick.
void ArrangeEnding(Buses& buses, int endBar) {
  const Chord& chord = kProgression[0];
  RenderKick(buses.kick, Step(endBar, 0), 0.7);
  RenderBass(buses.bass, Step(endBar, 0), kBarFrames / 2, chord.bass + 12, 0.35, 500.0);
  for (int t = 0; t < 3; ++t) {
    RenderPad(buses.pad, Step(endBar, 0), kBarFrames - 4000, chord.tones[size_t(t)], 0.07, 2000.0,
              t - 1.0);
  }
  RenderLead(buses.lead, Step(kEndBar, 0), kBarFrames / 2, 69, 0.15, 2500.0);
}

// How much the kick pushes the other instruments down, 0 to 1, at every frame.
std::vector<float> KickEnvelope(const Bus& kick) {
  std::vector<float> envelope(kick.Frames(), 0.0f);
  double level = 0;
  for (size_t i = 0; i < kick.Frames(); ++i) {
    const double x = std::fabs(kick.left[i]);
    level = x > level ? level + (x - level) * 0.2 : level * 0.99985;
    envelope[i] = float(std::min(1.0, level));
  }
  return envelope;
}

std::vector<float> Mix(Buses& buses) {
  const size_t frames = buses.kick.Frames();
  Bus sends(frames), wet(frames);
  for (size_t i = 0; i < frames; ++i) {
    sends.Add(i, buses.lead.left[i] + 0.6 * buses.pluck.left[i] + 0.4 * buses.pad.left[i],
              buses.lead.right[i] + 0.6 * buses.pluck.right[i] + 0.4 * buses.pad.right[i]);
  }
  // A dotted-eighth echo, as dance music does, then a room around everything melodic.
  AddPingPongDelay(sends, wet, kStepFrames * 3, 0.38, 0.30);
  for (size_t i = 0; i < frames; ++i) sends.Add(i, wet.left[i], wet.right[i]);
  AddReverb(sends, wet, 0.9);
  const std::vector<float> duck = KickEnvelope(buses.kick);
  std::vector<float> out(frames * 2);
  double peak = 1e-9;
  for (size_t i = 0; i < frames; ++i) {
    const double pump = 1.0 - 0.65 * duck[i], light = 1.0 - 0.3 * duck[i];
    for (int c = 0; c < 2; ++c) {
      auto pick = [&](const Bus& bus) { return double(c ? bus.right[i] : bus.left[i]); };
      const double melodic = pick(buses.pad) * pump + pick(buses.pluck) * pump +
                             pick(buses.lead) * light + pick(wet) * pump;
      const double v = pick(buses.kick) + pick(buses.drums) + pick(buses.bass) * pump + melodic;
      out[2 * i + size_t(c)] = float(std::tanh(v * 1.1));
      peak = std::max(peak, std::fabs(double(out[2 * i + size_t(c)])));
    }
  }
  const double normalise = 0.89 / peak;
  for (float& v : out) v = float(v * normalise);
  return out;
}

}  // namespace

const std::vector<SoundtrackSection>& SoundtrackSections() { return kSections; }

int SoundtrackBars() { return kEndBar; }

std::vector<float> RenderSoundtrack(int bars) {
  const int endBar = std::clamp(bars, 1, kEndBar);
  const size_t frames = Step(endBar + 1, 0) + kSynthRate / 2;
  Buses buses(frames);
  for (int bar = 0; bar < endBar; ++bar) {
    ArrangeDrums(buses, bar);
    ArrangeBass(buses, bar);
    ArrangeHarmony(buses, bar);
    ArrangeLead(buses, bar);
  }
  ArrangeEnding(buses, endBar);
  std::vector<float> out = Mix(buses);
  // Fade the very end so the file closes on silence.
  const size_t fade = kSynthRate / 2;
  for (size_t i = 0; i < fade; ++i) {
    const float g = float(fade - i) / float(fade);
    out[2 * (frames - fade + i)] *= g;
    out[2 * (frames - fade + i) + 1] *= g;
  }
  return out;
}
