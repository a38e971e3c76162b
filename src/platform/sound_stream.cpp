// The soundtrack stream: an mp3 decoded ahead by a thread of ours into a ring of chunks that the
// mixer drains. Positions are sample-exact: the file is scanned on open, seeks are sample seeks.
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound_internal.h"

namespace {

constexpr int kBytesPerFrame = int(sizeof(float)) * kSoundChannels;

int64_t MsToSamples(int64_t ms) { return ms * kSoundRate / 1000; }
int32_t SamplesToMs(int64_t samples) { return int32_t(samples * 1000 / kSoundRate); }

std::string DecoderError(const char* path, mpg123_handle* decoder, int error) {
  // mpg123 reports "done with this track" for a file without a single audio frame.
  if (error == MPG123_DONE) return std::string(path) + ": no MPEG audio frames found";
  std::string text =
      error == MPG123_ERR && decoder ? mpg123_strerror(decoder) : mpg123_plain_strerror(error);
  if (decoder && mpg123_errcode(decoder) == MPG123_BAD_FILE && errno) {
    text += std::string(" (") + std::strerror(errno) + ")";
  }
  return std::string(path) + ": " + text;
}

}  // namespace

// Opens and scans the file, with the decoder fixed to 44100 Hz stereo float output (mpg123 itself
// resamples and duplicates mono). Null and `error` set when the file holds no playable audio.
mpg123_handle* OpenDecoder(const char* path, int64_t& lengthSamples, std::string& error) {
  mpg123_init();
  errno = 0;
  int result = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &result);
  if (!decoder) {
    error = DecoderError(path, nullptr, result);
    return nullptr;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  off_t length = 0;
  if ((result = mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0)) != MPG123_OK ||
      (result = mpg123_format_none(decoder)) != MPG123_OK ||
      (result = mpg123_format(decoder, kSoundRate, MPG123_STEREO, MPG123_ENC_FLOAT_32)) !=
          MPG123_OK ||
      (result = mpg123_open(decoder, path)) != MPG123_OK ||
      (result = mpg123_scan(decoder)) != MPG123_OK ||
      (result = mpg123_getformat(decoder, &rate, &channels, &encoding)) != MPG123_OK ||
      (length = mpg123_length(decoder)) <= 0 || mpg123_seek(decoder, 0, SEEK_SET) < 0) {
    error = result != MPG123_OK ? DecoderError(path, decoder, result)
                                : std::string(path) + ": no MPEG audio frames found";
    mpg123_delete(decoder);
    return nullptr;
  }
  lengthSamples = length;
  return decoder;
}

// Fills one chunk from the decoder. At the end of the file a looping stream seeks back to the start
// and the chunk ends at the lap boundary; otherwise the chunk is marked as the last one.
void DecodeChunk(SoundStream& stream, DecodedChunk& chunk, int64_t& lap, int64_t& sample,
                 bool& finished) {
  chunk.firstSample = lap * stream.lengthSamples + sample;
  chunk.frames = 0;
  chunk.endOfStream = false;
  int idleReads = 0;
  while (chunk.frames < kChunkFrames) {
    size_t bytes = 0;
    const int result =
        mpg123_read(stream.decoder, chunk.samples.data() + chunk.frames * kSoundChannels,
                    size_t(kChunkFrames - chunk.frames) * kBytesPerFrame, &bytes);
    const int frames = int(bytes / kBytesPerFrame);
    chunk.frames += frames;
    sample += frames;
    const bool progressing = frames > 0 || ++idleReads < 64;
    if ((result == MPG123_OK || result == MPG123_NEW_FORMAT) && progressing) continue;
    // The end, or a decoding error we cannot get past: a lap that yielded nothing must not loop.
    if (stream.loop && sample > 0 && mpg123_seek(stream.decoder, 0, SEEK_SET) >= 0) {
      ++lap;
      sample = 0;
      return;
    }
    chunk.endOfStream = true;
    finished = true;
    return;
  }
}

namespace {

// The decoder keeps a few slots of the ring free in steady state: after a seek it fills them with
// audio from the new position at once, so the mixer can skip the stale chunks and play the new ones
// in its very next buffer instead of waiting for the ring to drain.
constexpr uint64_t kSeekReserve = 8;

void RunDecoder(SoundStream& stream) {
  uint32_t generation = UINT32_MAX;
  int64_t lap = 0, sample = 0;
  bool finished = false;
  uint64_t sinceSeek = 0;
  ChunkRing& ring = stream.ring;
  for (;;) {
    {
      std::lock_guard lock(stream.requestMutex);
      if (stream.stopRequested) return;
      if (stream.requestGeneration != generation) {
        generation = stream.requestGeneration;
        sample = stream.requestSample;
        lap = 0;
        finished = false;
        sinceSeek = 0;
        mpg123_seek(stream.decoder, off_t(sample), SEEK_SET);
      }
    }
    const uint64_t published = ring.published.load(std::memory_order_relaxed);
    const uint64_t filled = published - ring.consumed.load(std::memory_order_acquire);
    const uint64_t limit = sinceSeek < kSeekReserve ? kRingChunks : kRingChunks - kSeekReserve;
    if (finished || filled >= limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    DecodedChunk& chunk = ring.chunks[published % kRingChunks];
    DecodeChunk(stream, chunk, lap, sample, finished);
    chunk.generation = generation;
    ring.published.store(published + 1, std::memory_order_release);
    ++sinceSeek;
  }
}

// Unwrapped sample position of what is audible: the end of what was handed to the device, less one
// device buffer still to be played, advanced by the wall clock since then (at most one buffer).
int64_t AudibleSample(SoundState& sound, SoundStream& stream) {
  const StreamClock& clock = stream.clock;
  uint32_t generation, before;
  int64_t handedEnd, handedAtNs;
  do {
    before = clock.sequence.load(std::memory_order_acquire);
    generation = clock.generation.load(std::memory_order_relaxed);
    handedEnd = clock.handedEnd.load(std::memory_order_relaxed);
    handedAtNs = clock.handedAtNs.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
  } while ((before & 1) || before != clock.sequence.load(std::memory_order_relaxed));
  if (generation != stream.generation.load()) return stream.seekSample;  // nothing new handed yet
  int64_t elapsed = 0;
  if (stream.playing && !stream.held) {
    elapsed = std::clamp<int64_t>((SoundNowNs() - handedAtNs) * kSoundRate / 1000000000, 0,
                                  sound.deviceFrames);
  }
  return std::max(stream.seekSample, handedEnd - sound.deviceFrames + elapsed);
}

// Decodes the analysis window that starts at `sample` on the main thread (virtual output only).
// What lies past the end of the file reads as silence.
static_assert(kChunkFrames >= kSpectrumWindow, "one chunk holds an analysis window");
void AnalyseVirtualWindow(SoundState& sound, SoundStream& stream, int64_t sample) {
  DecodedChunk chunk;
  std::array<float, kSpectrumWindow> mono{};
  if (mpg123_seek(stream.decoder, off_t(sample), SEEK_SET) >= 0) {
    int64_t lap = 0;
    bool finished = false;
    DecodeChunk(stream, chunk, lap, sample, finished);
  }
  const float gain = std::clamp(stream.volume.load(), 0, 255) / 255.0f;
  for (int i = 0; i < std::min(chunk.frames, kSpectrumWindow); ++i) {
    mono[i] = 0.5f * (chunk.samples[2 * i] + chunk.samples[2 * i + 1]) * gain;
  }
  SpectrumAnalyse(sound.spectrum, mono.data());
}

}  // namespace

bool SoundStreamOpen(const char* path, bool loop) {
  SoundState& sound = Sound();
  SoundStreamClose();
  auto stream = std::make_unique<SoundStream>();
  stream->decoder = OpenDecoder(path ? path : "", stream->lengthSamples, sound.lastError);
  if (!stream->decoder) return false;
  stream->loop = loop;
  if (sound.output != SoundOutput::Virtual) {
    stream->decoderThread = std::thread(RunDecoder, std::ref(*stream));
  }
  std::lock_guard lock(sound.mixMutex);
  sound.stream = std::move(stream);
  return true;
}

void SoundStreamClose() {
  SoundState& sound = Sound();
  std::unique_ptr<SoundStream> stream;
  {
    std::lock_guard lock(sound.mixMutex);
    stream = std::move(sound.stream);
  }
  if (!stream) return;
  if (stream->decoderThread.joinable()) {
    {
      std::lock_guard lock(stream->requestMutex);
      stream->stopRequested = true;
    }
    stream->decoderThread.join();
  }
  mpg123_delete(stream->decoder);
}

int32_t SoundStreamLengthMs() {
  const SoundStream* stream = Sound().stream.get();
  return stream ? SamplesToMs(stream->lengthSamples) : 0;
}

bool SoundStreamPlay() {
  SoundState& sound = Sound();
  if (!sound.stream) {
    sound.lastError = "no stream is open";
    return false;
  }
  if (!sound.initialised) {
    sound.lastError = "the sound output is not initialised";
    return false;
  }
  if (sound.stream->ended) SoundStreamSetTimeMs(0);
  sound.stream->playing = true;
  return true;
}

void SoundStreamSetVolume(int volume) {
  if (SoundStream* stream = Sound().stream.get()) stream->volume = std::clamp(volume, 0, 255);
}

// The stream is stereo and always mixed unpanned, left to left and right to right: the centre pan
// is the only pan the engine asks for, so there is nothing to change.
void SoundStreamSetCentrePan() {}

int32_t SoundStreamTimeMs() {
  SoundState& sound = Sound();
  SoundStream* stream = sound.stream.get();
  if (!stream) return 0;
  if (sound.output == SoundOutput::Virtual) return stream->virtualMs;
  if (stream->ended && !stream->loop) return SamplesToMs(stream->lengthSamples);
  stream->lastReported = std::max(stream->lastReported, AudibleSample(sound, *stream));
  const int64_t sample = stream->loop ? stream->lastReported % stream->lengthSamples
                                      : std::min(stream->lastReported, stream->lengthSamples);
  return SamplesToMs(sample);
}

void SoundStreamSetTimeMs(int32_t ms) {
  SoundState& sound = Sound();
  SoundStream* stream = sound.stream.get();
  if (!stream) return;
  if (sound.output == SoundOutput::Virtual) {
    SoundSetVirtualTime(ms);
    return;
  }
  const int64_t sample = std::clamp<int64_t>(MsToSamples(ms), 0, stream->lengthSamples);
  uint32_t generation;
  {
    std::lock_guard lock(stream->requestMutex);
    generation = ++stream->requestGeneration;
    stream->requestSample = sample;
  }
  stream->seekSample = sample;
  stream->lastReported = sample;
  stream->ended = false;
  stream->generation.store(generation, std::memory_order_release);
}

void SoundStreamHold(bool hold) {
  SoundState& sound = Sound();
  SoundStream* stream = sound.stream.get();
  if (!stream || stream->held == hold) return;
  if (!hold) {
    stream->held = false;
    return;
  }
  const int32_t ms = SoundStreamTimeMs();
  {
    // Taken so that no buffer is half handed to the device when the stream stops.
    std::lock_guard lock(sound.mixMutex);
    stream->held = true;
  }
  // The decoder starts again at what was audible, which is where playing on resumes.
  SoundStreamSetTimeMs(ms);
}

bool SoundStreamIsPlaying() {
  SoundState& sound = Sound();
  const SoundStream* stream = sound.stream.get();
  if (!stream || !stream->playing) return false;
  if (sound.output == SoundOutput::Virtual) {
    return stream->loop || stream->virtualMs < SamplesToMs(stream->lengthSamples);
  }
  return true;
}

void SoundSetVirtualTime(int32_t ms) {
  SoundState& sound = Sound();
  SoundStream* stream = sound.stream.get();
  if (sound.output != SoundOutput::Virtual || !stream) return;
  stream->virtualMs = std::max(ms, 0);
  if (!sound.spectrum.active) return;
  int64_t sample = MsToSamples(stream->virtualMs);
  if (stream->loop) sample %= stream->lengthSamples;
  AnalyseVirtualWindow(sound, *stream, sample);
}
