// The encoder of the engine's wavelet image format: the forward Haar transform that the decoder
// inverts, per-band quantisation chosen from a quality setting, and the run-length and bit-packed
// streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EncodeOptions {
  int quality = 75;  // 1 (smallest) to 100 (nearly lossless)
  int levels = -1;   // L, 0 to 16; -1 picks as many as the size allows, keeping a low-pass band of 4 or more
};

// pixels: width x height x channels bytes, channels 1 (grey) or 3 (RGB). Sizes must be even; with a
// fixed L they must be divisible by 2^(L + 1). Returns the file bytes, or empty with error set.
std::vector<uint8_t> EncodeImage(const uint8_t* pixels, int width, int height, int channels,
                                 const EncodeOptions& options, std::string& error);

// Peak signal-to-noise ratio in dB of two equally long byte sequences (infinity when equal).
double Psnr(const uint8_t* a, const uint8_t* b, size_t count);

// Forward step on the top-left W x H region of a plane with the given row stride: horizontal pairs
// first, then vertical, into approximation and detail halves.
void ForwardWaveletStep(double* plane, int stride, int regionWidth, int regionHeight);
