// The mixer: runs once per device buffer on the audio thread. It only copies decoded frames out of
// the ring (the decoder thread does the mp3 work), renders the tracker tune from memory, and keeps
// the stream clock and the spectrum current.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>

#include "platform/sound_internal.h"

int64_t SoundNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

void PublishClock(StreamClock& clock, uint32_t generation, int64_t handedEnd) {
  const uint32_t sequence = clock.sequence.load(std::memory_order_relaxed);
  clock.sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clock.generation.store(generation, std::memory_order_relaxed);
  clock.handedEnd.store(handedEnd, std::memory_order_relaxed);
  clock.handedAtNs.store(SoundNowNs(), std::memory_order_relaxed);
  clock.sequence.store(sequence + 2, std::memory_order_release);
}

// Copies up to `frames` frames of the current generation into out and mono; returns how many.
int MixStream(SoundStream& stream, float* out, float* mono, int frames) {
  const uint32_t generation = stream.generation.load(std::memory_order_acquire);
  const float gain = std::clamp(stream.volume.load(), 0, 255) / 255.0f;
  ChunkRing& ring = stream.ring;
  int done = 0;
  int64_t handedEnd = -1;
  while (done < frames) {
    const uint64_t consumed = ring.consumed.load(std::memory_order_relaxed);
    if (consumed == ring.published.load(std::memory_order_acquire)) break;  // decoder behind
    const DecodedChunk& chunk = ring.chunks[consumed % kRingChunks];
    if (chunk.generation != generation) {  // decoded before the last seek
      stream.frontOffset = 0;
      ring.consumed.store(consumed + 1, std::memory_order_release);
      continue;
    }
    const int count = std::min(frames - done, chunk.frames - stream.frontOffset);
    const float* source = chunk.samples.data() + stream.frontOffset * kSoundChannels;
    for (int i = 0; i < count; ++i) {
      const float left = source[2 * i] * gain, right = source[2 * i + 1] * gain;
      out[2 * (done + i)] += left;
      out[2 * (done + i) + 1] += right;
      mono[done + i] = 0.5f * (left + right);
    }
    done += count;
    stream.frontOffset += count;
    handedEnd = chunk.firstSample + stream.frontOffset;
    if (stream.frontOffset == chunk.frames) {
      const bool last = chunk.endOfStream;
      stream.frontOffset = 0;
      ring.consumed.store(consumed + 1, std::memory_order_release);
      if (last) {
        stream.ended = true;
        stream.playing = false;
        break;
      }
    }
  }
  if (handedEnd >= 0) PublishClock(stream.clock, generation, handedEnd);
  return done;
}

void MixTune(SoundState& sound, float* out, int frames) {
  LoadingTune& tune = sound.tune;
  sound.tuneScratch.resize(size_t(frames) * kSoundChannels);
  const size_t rendered = openmpt_module_read_interleaved_float_stereo(
      tune.module, kSoundRate, size_t(frames), sound.tuneScratch.data());
  const float gain = std::clamp(tune.volume, 0, 255) / 255.0f;
  for (size_t i = 0; i < rendered * kSoundChannels; ++i) out[i] += sound.tuneScratch[i] * gain;
}

}  // namespace

void MixSound(float* out, int frames) {
  SoundState& sound = Sound();
  std::lock_guard lock(sound.mixMutex);
  std::vector<float>& mono = sound.monoScratch;
  mono.assign(size_t(frames), 0.0f);  // allocates only when the device buffer grows
  if (sound.stream && sound.stream->playing && !sound.stream->held) MixStream(*sound.stream, out, mono.data(), frames);
  if (sound.tune.module && sound.tune.playing) MixTune(sound, out, frames);
  for (int i = 0; i < frames * kSoundChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  SpectrumPushHistory(sound.spectrum, mono.data(), frames);
  if (sound.spectrum.active) SpectrumAnalyseHistory(sound.spectrum);
}
