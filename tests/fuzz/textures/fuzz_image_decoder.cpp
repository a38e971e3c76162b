// Arbitrary bytes as a wavelet image file: the decoder must refuse or decode, never read or write
// out of bounds, a decoded picture must have exactly the size its header promises, and the SSE2
// path must give the scalar reference's bytes.
#include <cstdlib>

#include "textures/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels;
  ImageHeader header;
  std::string error;
  if (DecodeImageBytes(data, size, pixels, header, error)) {
    const size_t expected = size_t{header.width} * header.height * (header.bitsPerPixel == 8 ? 1 : 4);
    if (pixels.size() != expected) std::abort();
    std::vector<uint8_t> reference;
    if (!DecodeImageBytes(data, size, reference, header, error, DecodePath::Scalar) || reference != pixels)
      std::abort();
  } else if (!pixels.empty() || error.empty()) {
    std::abort();
  }
  return 0;
}
