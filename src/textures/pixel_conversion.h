// The last float work of decoding, several pixels at a time with SSE2: the same operations in the
// same order as the scalar code of the decoder, so the same bytes. Each returns how many pixels it
// converted (a multiple of its width, 0 without SSE2); the caller converts the rest.
#pragma once

#include <cstddef>
#include <cstdint>

// Grey: ImageChannelToByte of each value.
size_t ChannelsToBytesSse2(const double* values, size_t n, uint8_t* bytes);
// Colour: Y, U, V planes to blue, green, red, 0 pixels.
size_t YuvToBgr0Sse2(const double* y, const double* u, const double* v, size_t n, uint8_t* pixels);
