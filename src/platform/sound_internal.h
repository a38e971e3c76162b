// Shared state of the sound layer: the output, the soundtrack decoder and its ring, the loading
// tune and the spectrum analyser. Private to src/platform/sound*.cpp.
//
// Threads: the main thread calls the public API; the mixer runs on SDL's audio thread (or on our
// own clock thread for the None output); the decoder thread fills the ring ahead of the mixer. The
// ring is single-producer single-consumer, the stream clock is a sequence lock, and the spectrum is
// a triple buffer, so the main thread never waits for the mixer to read the position or spectrum.
#pragma once

#include <fftw3.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound.h"

struct mpg123_handle_struct;
struct openmpt_module;

constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;
// Frames per device buffer: short enough for a tight clock, long enough to hold one analysis
// window.
constexpr int kDeviceFrames = 1024;
constexpr int kSpectrumWindow = 2 * kSpectrumBands;

// A run of decoded soundtrack frames. firstSample counts from the seek target on, across loop laps
// (lap x length + sample), so positions never jump back inside one seek generation.
constexpr int kChunkFrames = 1024;
struct DecodedChunk {
  int64_t firstSample = 0;
  int32_t frames = 0;
  uint32_t generation = 0;
  bool endOfStream = false;
  std::array<float, kChunkFrames * kSoundChannels> samples{};
};

// About 1.5 s of decode-ahead.
constexpr int kRingChunks = 64;
struct ChunkRing {
  std::vector<DecodedChunk> chunks = std::vector<DecodedChunk>(kRingChunks);
  std::atomic<uint64_t> published{0};  // written by the decoder thread
  std::atomic<uint64_t> consumed{0};   // written by the mixer
};

// What the mixer last handed to the device, and when. Written by the mixer under a sequence count
// (odd while writing) so that the main thread reads a consistent triple without a lock.
struct StreamClock {
  std::atomic<uint32_t> sequence{0};
  std::atomic<uint32_t> generation{UINT32_MAX};
  std::atomic<int64_t> handedEnd{0};
  std::atomic<int64_t> handedAtNs{0};
};

struct SoundStream {
  mpg123_handle_struct* decoder = nullptr;
  int64_t lengthSamples = 0;
  bool loop = false;

  ChunkRing ring;
  std::thread decoderThread;
  // Requests to the decoder thread.
  std::mutex requestMutex;
  uint32_t requestGeneration = 0;
  int64_t requestSample = 0;
  bool stopRequested = false;

  // A seek starts a new generation; chunks of older ones are dropped by the mixer.
  std::atomic<uint32_t> generation{0};
  std::atomic<bool> playing{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> held{false};
  std::atomic<int> volume{255};
  StreamClock clock;

  // Main thread only.
  int64_t seekSample = 0;
  int64_t lastReported = 0;
  int32_t virtualMs = 0;

  // Mixer only: frames of the front chunk already handed out.
  int32_t frontOffset = 0;
};

struct LoadingTune {
  openmpt_module* module = nullptr;
  bool playing = false;
  int volume = 255;
};

// Triple buffer: the mixer fills `back`, swaps it into `middle` with the fresh bit; the reader
// swaps `front` with a fresh `middle`. Neither side ever writes a buffer the other may be reading.
constexpr int kSpectrumFresh = 4;
struct SpectrumAnalyser {
  fftwf_plan plan = nullptr;
  float* input = nullptr;
  fftwf_complex* output = nullptr;
  std::array<float, kSpectrumWindow> hann{};
  std::array<std::array<float, kSpectrumBands>, 3> buffers{};
  int back = 0;
  std::atomic<int> middle{1};
  int front = 2;
  std::atomic<bool> active{false};
  // Mono history of the stream as handed to the device, newest last once unrolled.
  std::array<float, kSpectrumWindow> history{};
  int historyPos = 0;
};

struct SoundState {
  SoundOutput output = SoundOutput::Default;
  bool initialised = false;
  std::string lastError;

  // Device: SDL for Default, PulseAudio and ALSA; our clock thread for None; nothing for Virtual.
  bool sdlAudio = false;
  uint32_t sdlDevice = 0;
  int deviceFrames = kDeviceFrames;
  std::thread clockThread;
  std::atomic<bool> clockStop{false};

  // Held by the mixer while it mixes; the main thread takes it to swap the stream or the tune.
  std::mutex mixMutex;
  std::unique_ptr<SoundStream> stream;
  LoadingTune tune;
  std::vector<float> tuneScratch;
  std::vector<float> monoScratch;

  SpectrumAnalyser spectrum;
};

// The one program-wide sound state.
SoundState& Sound();

// Adds the stream and the tune to `out` (interleaved stereo, `frames` frames, zeroed by the caller)
// and updates the spectrum. Runs on the audio thread.
void MixSound(float* out, int frames);

// Steady clock in nanoseconds, the time base of the stream clock.
int64_t SoundNowNs();

// Soundtrack decoding (sound_stream.cpp).
mpg123_handle_struct* OpenDecoder(const char* path, int64_t& lengthSamples, std::string& error);
void DecodeChunk(SoundStream& stream, DecodedChunk& chunk, int64_t& lap, int64_t& sample,
                 bool& finished);

// Spectrum analyser (sound_spectrum.cpp).
void SpectrumCreate(SpectrumAnalyser& analyser);
void SpectrumDestroy(SpectrumAnalyser& analyser);
void SpectrumPushHistory(SpectrumAnalyser& analyser, const float* mono, int frames);
void SpectrumAnalyseHistory(SpectrumAnalyser& analyser);
void SpectrumAnalyse(SpectrumAnalyser& analyser, const float* mono);
// The reader's side of the triple buffer: the newest complete spectrum (kSpectrumBands values).
const float* SpectrumNewest(SpectrumAnalyser& analyser);
