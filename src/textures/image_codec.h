// The system's own image format: a Haar wavelet pyramid with per-level quantisation, run-length
// coded zeros and bit-packed magnitudes, grey (8 bits) or colour (24 bits as Y, U, V planes).
// The decoder works on bytes in memory (ImageDecode*) and on named resources (DecodeImage); every
// header is checked against the bytes that are really there before anything is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kImageHeaderSize = 36;
constexpr int kMaxImageLevels = 16;  // L; the transform has L + 1 levels
// Larger pictures are refused: no texture can use them, and a hostile header must not make the
// decoder allocate gigabytes.
constexpr int kMaxImageSize = 4096;

struct ImageHeader {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;  // 8: grey, one plane; 24: colour, planes Y, U, V
  uint8_t levels = 0;        // L
  std::array<uint32_t, 3> symbolCount{};
  std::array<uint32_t, 3> valueCount{};
  std::array<uint8_t, 3> valueBits{};
};

struct ImageCoefficients {
  std::array<std::vector<int32_t>, 3> planes;  // width x height each, row-major
  std::array<std::vector<double>, 3> scales;   // L + 2 each: detail levels 0 to L, then low-pass
};

int ImagePlaneCount(const ImageHeader& header);
ImageHeader ParseImageHeader(const uint8_t* bytes, size_t size);
// Empty when the header fits a stream of fileSize bytes; otherwise why it does not.
std::string CheckImageHeader(const ImageHeader& header, size_t fileSize);

// Two-bit symbols, four per byte from bit 0 up.
std::vector<uint8_t> UnpackSymbols(const uint8_t* bytes, size_t count);
// Values of 1 to 8 bits packed least-significant bit first.
std::vector<uint8_t> UnpackValues(const uint8_t* bytes, size_t count, int bits);
// Rebuilds one plane's coefficients; out must hold coefficientCount zeros.
void DecodeCoefficientRuns(const std::vector<uint8_t>& symbols, const std::vector<uint8_t>& values, int bits,
                           int32_t* out, size_t coefficientCount);
// The body after the header: scale tables and streams. False when the bytes run short.
bool ReadImageCoefficients(const uint8_t* bytes, size_t size, const ImageHeader& header,
                           ImageCoefficients& coefficients);

// The float work of decoding (inverse transform, colour conversion) is done several values at a
// time with SSE2 where the processor has it (Fastest), or one at a time by the scalar reference.
// Both give the same bytes.
enum class DecodePath { Fastest, Scalar };

void Dequantize(const int32_t* coefficients, const std::vector<double>& scales, int width, int height,
                int levels, double* out);
// Replaces the top-left W x H region (row stride `stride`) by one inverse Haar step.
void InverseWaveletStep(double* plane, int stride, int regionWidth, int regionHeight,
                        DecodePath path = DecodePath::Fastest);
// temp: width x height doubles of scratch.
void InverseWaveletTransform(double* plane, int width, int height, int levels, double* temp, DecodePath path);
// 0 at or below 0, 255 at or above 255, otherwise rounded to nearest with ties to even.
uint8_t ImageChannelToByte(double value);

// Grey: width x height bytes. Colour: width x height pixels of blue, green, red, 0.
// On failure pixels is left empty and error says why.
bool DecodeImageBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, ImageHeader& header,
                      std::string& error, DecodePath path = DecodePath::Fastest);

// The buffers of one decode. A caller that decodes many pictures keeps one, so that their memory
// is reused instead of being fetched from the system (and cleared by it) for every picture.
struct ImageDecodeScratch {
  ImageCoefficients coefficients;
  std::array<std::vector<double>, 3> values;
  std::vector<double> temp;
};
bool DecodeImageBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>& pixels, ImageHeader& header,
                      std::string& error, DecodePath path, ImageDecodeScratch& scratch);

// The same through the resource streams. A missing or bad file gives no image and one line on
// stderr naming the file.
bool ReadImageHeader(const std::string& name, ImageHeader& header);
bool DecodeImage(std::vector<uint8_t>& pixels, ImageHeader& header, const std::string& name);
