#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDt = 1.0 / kSynthRate;

size_t Seconds(double s) { return size_t(s * kSynthRate); }

double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Attack-decay-sustain-release level at time t of a note held for `held` seconds.
double Adsr(double t, double held, double attack, double decay, double sustain, double release) {
  auto level = [&](double u) {
    if (u < attack) return u / attack;
    return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < held) return level(t);
  return level(held) * std::max(0.0, 1.0 - (t - held) / release);
}

double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

// Equal-power pan gains.
std::array<double, 2> Pan(double pan) {
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4;
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace

double NoteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

double Saw::Next(double hz) {
  const double dt = hz * kDt;
  const double value = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
  phase += dt;
  phase -= std::floor(phase);
  return value;
}

double LowPass::Process(double x, double cutoffHz, double q) {
  const double g = std::tan(std::numbers::pi * std::clamp(cutoffHz, 20.0, 0.45 * kSynthRate) * kDt);
  const double k = 1.0 / q;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1, a3 = g * a2;
  const double v3 = x - ic2;
  const double v1 = a1 * ic1 + a2 * v3;
  const double v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2 * v1 - ic1;
  ic2 = 2 * v2 - ic2;
  return v2;
}

double HighPass::Process(double x, double cutoffHz) {
  const double rc = 1.0 / (2 * std::numbers::pi * cutoffHz);
  const double a = rc / (rc + kDt);
  previousOut = a * (previousOut + x - previousIn);
  previousIn = x;
  return previousOut;
}

void RenderKick(Bus& bus, size_t at, double gain) {
  double phase = 0;
  Noise click{0x1234567u};
  for (size_t i = 0; i < Seconds(0.45); ++i) {
    const double t = double(i) * kDt;
    const double hz = 48.0 + 130.0 * std::exp(-t * 32.0);
    phase += 2 * std::numbers::pi * hz * kDt;
    const double body = std::sin(phase) * std::exp(-t * 11.0) * std::min(1.0, t * 2000.0);
    const double tick = click.Next() * std::exp(-t * 900.0) * 0.25;
    const double v = std::tanh(1.3 * (body + tick)) / std::tanh(1.3) * gain;
    bus.Add(at + i, v, v);
  }
}

void RenderSnare(Bus& bus, size_t at, double gain, uint32_t seed) {
  Noise noise{seed | 1u};
  HighPass high;
  double phase = 0;
  for (size_t i = 0; i < Seconds(0.3); ++i) {
    const double t = double(i) * kDt;
    phase += 2 * std::numbers::pi * (180.0 + 60.0 * std::exp(-t * 40.0)) * kDt;
    const double tone = std::sin(phase) * std::exp(-t * 28.0) * 0.55;
    const double hiss = high.Process(noise.Next(), 1800.0) * std::exp(-t * 16.0) * 0.8;
    const double v = (tone + hiss) * gain;
    bus.Add(at + i, v, v);
  }
}

void RenderHat(Bus& bus, size_t at, double gain, bool open, double pan, uint32_t seed) {
  Noise noise{seed | 1u};
  HighPass first, second;
  const auto [l, r] = Pan(pan);
  const double decay = open ? 11.0 : 55.0;
  for (size_t i = 0; i < Seconds(open ? 0.4 : 0.09); ++i) {
    const double t = double(i) * kDt;
    const double v =
        second.Process(first.Process(noise.Next(), 7000.0), 7000.0) * std::exp(-t * decay) * gain;
    bus.Add(at + i, v * l, v * r);
  }
}

void RenderClap(Bus& bus, size_t at, double gain, uint32_t seed) {
  Noise noise{seed | 1u};
  HighPass high;
  LowPass low;
  for (size_t i = 0; i < Seconds(0.35); ++i) {
    const double t = double(i) * kDt;
    // Three quick bursts, then the tail: the smear of many hands.
    const double burst = std::fmod(t, 0.011);
    const double envelope =
        t < 0.033 ? std::exp(-burst * 300.0) : std::exp(-(t - 0.033) * 14.0) * 0.7;
    const double v = low.Process(high.Process(noise.Next(), 900.0), 2600.0, 0.9) * envelope * gain;
    bus.Add(at + i, v * 0.9, v);
  }
}

void RenderBass(Bus& bus, size_t at, size_t frames, int note, double gain, double cutoffHz) {
  Saw saw;
  LowPass filter;
  double subPhase = 0;
  const double hz = NoteHz(note), held = double(frames) * kDt;
  for (size_t i = 0; i < frames + Seconds(0.03); ++i) {
    const double t = double(i) * kDt;
    const double level = Adsr(t, held, 0.003, 0.09, 0.7, 0.03);
    const double cutoff = cutoffHz * (1.0 + 3.0 * std::exp(-t * 22.0));
    subPhase += 2 * std::numbers::pi * hz * kDt;
    const double v =
        (filter.Process(saw.Next(hz), cutoff, 1.3) * 0.7 + std::sin(subPhase) * 0.6) * level * gain;
    bus.Add(at + i, v, v);
  }
}

void RenderLead(Bus& bus, size_t at, size_t frames, int note, double gain, double cutoffHz) {
  Saw left, right, octave;
  LowPass filterLeft, filterRight;
  const double hz = NoteHz(note), held = double(frames) * kDt;
  for (size_t i = 0; i < frames + Seconds(0.18); ++i) {
    const double t = double(i) * kDt;
    const double level = Adsr(t, held, 0.008, 0.25, 0.6, 0.18);
    // Vibrato comes in once the note has sounded a while.
    const double vibrato =
        Cents(std::min(1.0, std::max(0.0, t - 0.2) * 3) * 12 * std::sin(2 * std::numbers::pi * 5.2 * t));
    const double cutoff = cutoffHz * (0.6 + 1.4 * std::exp(-t * 6.0));
    const double o = octave.Next(hz * 2 * vibrato) * 0.25;
    const double l = filterLeft.Process(left.Next(hz * Cents(-7) * vibrato) + o, cutoff, 1.1);
    const double r = filterRight.Process(right.Next(hz * Cents(7) * vibrato) + o, cutoff, 1.1);
    bus.Add(at + i, l * level * gain, r * level * gain);
  }
}

void RenderPad(Bus& bus, size_t at, size_t frames, int note, double gain, double cutoffHz,
               double pan) {
  Saw saws[3];
  LowPass filterLeft, filterRight;
  const double detune[3] = {Cents(-11), Cents(0.5), Cents(10)};
  // Start the three oscillators apart so they do not click in phase.
  for (int s = 0; s < 3; ++s) saws[s].phase = 0.31 * s;
  const auto [pl, pr] = Pan(pan);
  const double hz = NoteHz(note), held = double(frames) * kDt;
  for (size_t i = 0; i < frames + Seconds(0.9); ++i) {
    const double t = double(i) * kDt;
    const double level = Adsr(t, held, std::min(0.5, held * 0.4), 1.0, 0.85, 0.9);
    const double a = saws[0].Next(hz * detune[0]), b = saws[1].Next(hz * detune[1]);
    const double c = saws[2].Next(hz * detune[2]);
    const double l = filterLeft.Process(a + 0.6 * b + 0.3 * c, cutoffHz, 0.8);
    const double r = filterRight.Process(c + 0.6 * b + 0.3 * a, cutoffHz, 0.8);
    bus.Add(at + i, l * level * gain * pl * 1.41, r * level * gain * pr * 1.41);
  }
}

void RenderPluck(Bus& bus, size_t at, size_t frames, int note, double gain, double pan) {
  Saw saw;
  LowPass filter;
  const auto [l, r] = Pan(pan);
  const double hz = NoteHz(note);
  for (size_t i = 0; i < frames + Seconds(0.25); ++i) {
    const double t = double(i) * kDt;
    const double cutoff = 400.0 + 5000.0 * std::exp(-t * 18.0);
    const double v = filter.Process(saw.Next(hz), cutoff, 1.4) * std::exp(-t * 9.0) *
                     std::min(1.0, t * 400.0) * gain;
    bus.Add(at + i, v * l, v * r);
  }
}

void AddPingPongDelay(const Bus& in, Bus& out, size_t delayFrames, double feedback, double mix) {
  const size_t n = in.Frames();
  std::vector<float> left(n, 0.0f), right(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const double dl = i >= delayFrames ? left[i - delayFrames] : 0.0;
    const double dr = i >= delayFrames ? right[i - delayFrames] : 0.0;
    left[i] = float(0.5 * (in.left[i] + in.right[i]) + dr * feedback);
    right[i] = float(dl * feedback);
    out.Add(i, dl * mix, dr * mix);
  }
}

// A small Schroeder reverb: parallel damped combs into series all-passes, per channel.
void AddReverb(const Bus& in, Bus& out, double mix) {
  constexpr size_t kCombs[4] = {1116, 1188, 1277, 1356};
  constexpr size_t kAllPasses[2] = {556, 441};
  constexpr size_t kSpread = 23;
  const size_t n = in.Frames();
  for (int channel = 0; channel < 2; ++channel) {
    const size_t offset = channel ? kSpread : 0;
    std::vector<std::vector<double>> combs, allPasses;
    for (size_t length : kCombs) combs.emplace_back(length + offset, 0.0);
    for (size_t length : kAllPasses) allPasses.emplace_back(length + offset, 0.0);
    std::vector<double> damp(4, 0.0);
    for (size_t i = 0; i < n; ++i) {
      const double x = 0.5 * (in.left[i] + in.right[i]) * 0.03;
      double sum = 0;
      for (size_t c = 0; c < combs.size(); ++c) {
        double& cell = combs[c][i % combs[c].size()];
        const double y = cell;
        damp[c] = y * 0.75 + damp[c] * 0.25;
        cell = x + damp[c] * 0.86;
        sum += y;
      }
      for (auto& buffer : allPasses) {
        double& cell = buffer[i % buffer.size()];
        const double y = cell - sum;
        cell = sum + cell * 0.5;
        sum = y;
      }
      if (channel == 0) {
        out.Add(i, sum * mix, 0.0);
      } else {
        out.Add(i, 0.0, sum * mix);
      }
    }
  }
}
