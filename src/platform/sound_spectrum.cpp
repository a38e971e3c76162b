// The 512-band magnitude spectrum of the soundtrack at the play cursor.
//
// Window: 1024 mono samples ((left + right) / 2), Hann-weighted; band i is FFT bin i, centred on
// i x 44100 / 1024 Hz (the Nyquist bin is dropped). Scale: a Hann window sums to N / 2, so a sine
// of amplitude A on a bin centre gives |X| = A x N / 4; the magnitudes are multiplied by 4 / N, and
// a full-scale sine reads 1.0 in its band (about 0.85 when it falls half-way between two bands).
#include <cmath>

#include "platform/sound_internal.h"

void SpectrumCreate(SpectrumAnalyser& analyser) {
  analyser.input = fftwf_alloc_real(kSpectrumWindow);
  analyser.output = fftwf_alloc_complex(kSpectrumWindow / 2 + 1);
  // FFTW_ESTIMATE picks the plan without timing runs, so every run computes the same bits: the
  // virtual output promises repeatable frames.
  analyser.plan =
      fftwf_plan_dft_r2c_1d(kSpectrumWindow, analyser.input, analyser.output, FFTW_ESTIMATE);
  for (int k = 0; k < kSpectrumWindow; ++k) {
    analyser.hann[k] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * k / kSpectrumWindow));
  }
  for (auto& buffer : analyser.buffers) buffer.fill(0.0f);
  analyser.history.fill(0.0f);
  analyser.historyPos = 0;
}

void SpectrumDestroy(SpectrumAnalyser& analyser) {
  if (analyser.plan) fftwf_destroy_plan(analyser.plan);
  fftwf_free(analyser.input);
  fftwf_free(analyser.output);
  analyser.plan = nullptr;
  analyser.input = nullptr;
  analyser.output = nullptr;
}

void SpectrumPushHistory(SpectrumAnalyser& analyser, const float* mono, int frames) {
  for (int i = 0; i < frames; ++i) {
    analyser.history[analyser.historyPos] = mono ? mono[i] : 0.0f;
    analyser.historyPos = (analyser.historyPos + 1) % kSpectrumWindow;
  }
}

void SpectrumAnalyseHistory(SpectrumAnalyser& analyser) {
  std::array<float, kSpectrumWindow> ordered;
  for (int k = 0; k < kSpectrumWindow; ++k) {
    ordered[k] = analyser.history[(analyser.historyPos + k) % kSpectrumWindow];
  }
  SpectrumAnalyse(analyser, ordered.data());
}

void SpectrumAnalyse(SpectrumAnalyser& analyser, const float* mono) {
  if (!analyser.plan) return;
  for (int k = 0; k < kSpectrumWindow; ++k) analyser.input[k] = mono[k] * analyser.hann[k];
  fftwf_execute(analyser.plan);
  auto& bands = analyser.buffers[analyser.back];
  const float scale = 4.0f / kSpectrumWindow;
  for (int i = 0; i < kSpectrumBands; ++i) {
    bands[i] = std::hypot(analyser.output[i][0], analyser.output[i][1]) * scale;
  }
  analyser.back = analyser.middle.exchange(analyser.back | kSpectrumFresh) & ~kSpectrumFresh;
}

void SoundSetSpectrumActive(bool active) { Sound().spectrum.active = active; }

const float* SpectrumNewest(SpectrumAnalyser& analyser) {
  if (analyser.middle.load() & kSpectrumFresh) {
    analyser.front = analyser.middle.exchange(analyser.front) & ~kSpectrumFresh;
  }
  return analyser.buffers[analyser.front].data();
}

const float* SoundSpectrum() { return SpectrumNewest(Sound().spectrum); }
