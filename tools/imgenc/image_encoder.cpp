/*
 * Turns grey or RGB pixels into the wavelet image byte layout. Pixels are split into planes: one
 * for grey, luminance plus two scaled colour differences for RGB. Each plane gets L + 1 in-place
 * Haar steps, each on the top-left quadrant the previous step left, and Quantise maps each band to
 * signed integers with a band scale. BestStreams turns each plane into a 2-bit symbol stream and a
 * bit-packed value stream. EncodeImage writes the header, then every scale table, then every
 * packed stream, in plane order.
 */
#include "imgenc/image_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "textures/image_codec.h"

namespace {

// 1/√2 makes each pair step orthonormal: 10, 6 becomes 16·0.7071 ≈ 11.31 and 4·0.7071 ≈ 2.83,
// keeping the energy 136 as 128 + 8.
constexpr double kHaar = 0.7071067811865476;
// Magnitudes round up from this fraction instead of one half (measured on the production pictures).
constexpr double kDeadZone = 0.35;

void ForwardPairs(const double* in, int n, double* a, double* d) {
  for (int j = 0; j < n; ++j) {
    a[j] = (in[2 * j] + in[2 * j + 1]) * kHaar;
    d[j] = (in[2 * j] - in[2 * j + 1]) * kHaar;
  }
}

// Tries L = 0, 1, … while both sizes divide by 2^(L + 1) and the low-pass band stays at least 4
// wide and high. 64 × 64 passes L = 3 (block 16, low-pass 4) and stops at L = 4 (64 / 32 = 2),
// returning 3. When even L = 0 fails, as for 6 × 6 (6 / 2 = 3), it returns 0 and the caller's
// divisibility check decides.
int ChooseLevels(int width, int height) {
  int levels = -1;
  while (levels + 1 <= kMaxImageLevels) {
    const int block = 1 << (levels + 2);
    if (width % block != 0 || height % block != 0 || width / block < 4 || height / block < 4) break;
    ++levels;
  }
  return std::max(levels, 0);
}

// One plane quantised: its scale table and its coefficients as signed integers of at most 255.
struct QuantisedPlane {
  // Indexed by band: 0 is the finest detail band, levels + 1 the low-pass band.
  std::vector<double> scales;
  // Same layout as the plane, row stride width, so the low-pass band sits in the top-left corner.
  std::vector<int32_t> values;
};

// Calls visit(band, index) once per coefficient: for step i the three detail quadrants of the
// (width >> i) × (height >> i) region, then the low-pass corner as band levels + 1. For 8 × 8 with
// levels 1 that is 48 positions in band 0, 12 in band 1 and 4 in band 2.
template <typename Visit>
void ForEachBand(int width, int height, int levels, Visit visit) {
  for (int i = 0; i <= levels; ++i) {
    const int w = width >> i, h = height >> i;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x >= w / 2 || y >= h / 2) visit(i, static_cast<size_t>(y) * width + x);
  }
  const int w = width >> (levels + 1), h = height >> (levels + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) visit(levels + 1, static_cast<size_t>(y) * width + x);
}

QuantisedPlane Quantise(const std::vector<double>& plane, int width, int height, int levels, double step,
                        bool chroma) {
  std::vector<double> largest(levels + 2, 0.0);
  ForEachBand(width, height, levels,
              [&](int band, size_t at) { largest[band] = std::max(largest[band], std::fabs(plane[at])); });
  QuantisedPlane out;
  out.scales.resize(levels + 2);
  for (int band = 0; band <= levels + 1; ++band) {
    // The finest details matter least to the eye, the low-pass band most.
    const double weight = band == levels + 1 ? 0.5 : band == 0 ? 1.5 : band == 1 ? 1.0 : 0.75;
    // A larger weight gives a coarser step, and chroma doubles it: at quality 75 (step 13) the
    // finest luminance band gets scale 1 / 19.5.
    double scale = 1.0 / (step * weight * (chroma ? 2.0 : 1.0));
    // Keeps the band's largest magnitude within 255: a flat grey of 200 at 64 × 64 with L = 3
    // leaves 200 · 16 = 3200 in the low-pass band, 3200 / 6.5 ≈ 492 exceeds 255, so the scale
    // becomes 255 / 3200. An all-zero band keeps its scale.
    if (largest[band] * scale > 255.0) scale = 255.0 / largest[band];
    out.scales[band] = scale;
  }
  out.values.assign(plane.size(), 0);
  ForEachBand(width, height, levels, [&](int band, size_t at) {
    // A dead zone around zero: small details cost more bits than the error they remove, and
    // zeros in a row are nearly free. The low-pass band keeps plain rounding.
    const double scaled = plane[at] * out.scales[band];
    const double zone = band == levels + 1 ? 0.5 : kDeadZone;
    // Adding 0.35 then truncating rounds up only from a fraction of 0.65: with scale 1 / 19.5, a
    // coefficient of 12 gives 0.615 and becomes 0; 30 gives 1.54 and becomes 1.
    const int32_t magnitude = static_cast<int32_t>(std::fabs(scaled) + zone);
    out.values[at] = std::clamp(scaled < 0 ? -magnitude : magnitude, -255, 255);
  });
  return out;
}

// Symbol codes: 0 a single zero, 1 a zero run whose next symbol holds the run's high bits, 2
// positive, 3 negative; values holds magnitudes and run low bits in the order met.
struct Streams {
  std::vector<uint8_t> symbols;
  std::vector<uint8_t> values;
  std::vector<uint8_t> packedSymbols, packedValues;
};

Streams BuildStreams(const std::vector<int32_t>& coefficients, int bits) {
  Streams s;
  const size_t maxZeros = size_t{1} << (bits + 2);  // a run value covers value + 1 zeros
  size_t k = 0;
  while (k < coefficients.size()) {
    if (coefficients[k] != 0) {
      s.symbols.push_back(coefficients[k] > 0 ? 2 : 3);
      s.values.push_back(static_cast<uint8_t>(std::abs(coefficients[k])));
      ++k;
      continue;
    }
    size_t zeros = 0;
    while (k + zeros < coefficients.size() && coefficients[k + zeros] == 0) ++zeros;
    k += zeros;
    // A run costs 4 + bits bits against 2 per single zero, so it is used only when cheaper: with
    // bits = 4, five zeros (10 bits) become a run (8 bits).
    while (2 * zeros > static_cast<size_t>(4 + bits)) {
      // Capping at 4 << bits zeros keeps the high part in one symbol: with bits = 4, 100 zeros
      // give run 63 (symbol 3, value 15), then run 35 (symbol 2, value 3).
      const size_t take = std::min(zeros, maxZeros), run = take - 1;
      s.symbols.push_back(1);
      s.symbols.push_back(static_cast<uint8_t>(run >> bits));
      s.values.push_back(static_cast<uint8_t>(run & ((1u << bits) - 1)));
      zeros -= take;
    }
    s.symbols.insert(s.symbols.end(), zeros, 0);
  }
  // Four symbols per byte, the first in the lowest two bits.
  s.packedSymbols.assign((s.symbols.size() + 3) / 4, 0);
  for (size_t i = 0; i < s.symbols.size(); ++i)
    s.packedSymbols[i / 4] |= static_cast<uint8_t>(s.symbols[i] << (2 * (i % 4)));
  s.packedValues.assign(bits == 8 ? s.values.size() : (s.values.size() * bits + 7) / 8, 0);
  for (size_t i = 0; i < s.values.size(); ++i) {
    const size_t bit = i * bits;
    const unsigned word = static_cast<unsigned>(s.values[i]) << (bit % 8);
    s.packedValues[bit / 8] |= static_cast<uint8_t>(word);
    // A value may straddle two bytes: with bits = 5 the second value starts at bit 5, its low 3
    // bits in byte 0 and high 2 in byte 1.
    if (bit % 8 + bits > 8) s.packedValues[bit / 8 + 1] |= static_cast<uint8_t>(word >> 8);
  }
  return s;
}

// The smallest streams over the value widths that hold every magnitude.
Streams BestStreams(const std::vector<int32_t>& coefficients, int& bits) {
  int32_t largest = 0;
  for (int32_t c : coefficients) largest = std::max(largest, std::abs(c));
  // The narrowest width holding the largest magnitude: 20 needs 5 bits; an all-zero plane needs 1.
  int needed = 1;
  while ((1 << needed) - 1 < largest) ++needed;
  Streams best;
  // A wider width can win because runs then cover more zeros; only a strictly smaller total
  // replaces the best, so ties keep the narrower width.
  for (int b = needed; b <= 8; ++b) {
    Streams s = BuildStreams(coefficients, b);
    if (b == needed || s.packedSymbols.size() + s.packedValues.size() <
                           best.packedSymbols.size() + best.packedValues.size()) {
      best = std::move(s);
      bits = b;
    }
  }
  return best;
}

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<std::vector<double>> SplitPlanes(const uint8_t* pixels, size_t count, int channels) {
  if (channels == 1) return {std::vector<double>(pixels, pixels + count)};
  std::vector<std::vector<double>> planes(3, std::vector<double>(count));
  for (size_t i = 0; i < count; ++i) {
    const double r = pixels[i * 3], g = pixels[i * 3 + 1], b = pixels[i * 3 + 2];
    // The luminance weights sum to 1, so any grey pixel gives 0 in both difference planes.
    const double y = 0.3 * r + 0.59 * g + 0.11 * b;
    planes[0][i] = y;
    planes[1][i] = (b - y) / 2.028398;
    planes[2][i] = (r - y) / 1.140251;
  }
  return planes;
}

}  // namespace

void ForwardWaveletStep(double* plane, int stride, int regionWidth, int regionHeight) {
  const int halfW = regionWidth / 2, halfH = regionHeight / 2;
  std::vector<double> line(std::max(regionWidth, regionHeight)), a(line.size()), d(line.size());
  for (int y = 0; y < regionHeight; ++y) {
    double* row = plane + static_cast<size_t>(y) * stride;
    // The row is copied first because writing detail j at halfW + j overwrites an input a later
    // pair still reads.
    std::copy(row, row + regionWidth, line.begin());
    ForwardPairs(line.data(), halfW, row, row + halfW);
  }
  // Columns span the whole region, so approximations of both passes end in the top-left quadrant,
  // which the next level works on.
  for (int x = 0; x < regionWidth; ++x) {
    for (int y = 0; y < regionHeight; ++y) line[y] = plane[static_cast<size_t>(y) * stride + x];
    ForwardPairs(line.data(), halfH, a.data(), d.data());
    for (int j = 0; j < halfH; ++j) {
      plane[static_cast<size_t>(j) * stride + x] = a[j];
      plane[static_cast<size_t>(j + halfH) * stride + x] = d[j];
    }
  }
}

std::vector<uint8_t> EncodeImage(const uint8_t* pixels, int width, int height, int channels,
                                 const EncodeOptions& options, std::string& error) {
  if (channels != 1 && channels != 3) return error = "pixels must be grey or RGB", std::vector<uint8_t>{};
  if (width < 2 || height < 2 || width > kMaxImageSize || height > kMaxImageSize)
    return error = "sizes must be 2 to " + std::to_string(kMaxImageSize), std::vector<uint8_t>{};
  // The level first: the block size below is a shift by it.
  if (options.levels < -1 || options.levels > kMaxImageLevels)
    return error = "levels must be 0 to " + std::to_string(kMaxImageLevels) + " (or -1 to choose)",
           std::vector<uint8_t>{};
  // Only -1 goes to ChooseLevels; an explicit L is refused only by the divisibility check below.
  const int levels = options.levels >= 0 ? options.levels : ChooseLevels(width, height);
  const int block = 1 << (levels + 1);
  if (width % block != 0 || height % block != 0)
    return error = "sizes must be divisible by " + std::to_string(block), std::vector<uint8_t>{};
  // Quality 100 gives step 0.5, 75 gives 0.5 + 25^1.5 · 0.1 = 13, 1 gives about 99; out-of-range
  // quality is clamped first.
  const double step = 0.5 + std::pow(100 - std::clamp(options.quality, 1, 100), 1.5) * 0.1;
  const size_t count = static_cast<size_t>(width) * height;
  auto planes = SplitPlanes(pixels, count, channels);
  // Header bytes: 3-4 width and 5-6 height little-endian, 7 bits per pixel, 8 levels, 9+4p and
  // 21+4p the symbol and value counts of plane p, 33+p its value width; unused plane fields stay 0
  // for grey.
  std::vector<uint8_t> out(kImageHeaderSize, 0);
  out[0] = 'G', out[1] = 'Z', out[2] = 'W';
  Put(out, 3, static_cast<uint32_t>(width), 2);
  Put(out, 5, static_cast<uint32_t>(height), 2);
  out[7] = channels == 1 ? 8 : 24;
  out[8] = static_cast<uint8_t>(levels);
  std::vector<Streams> streams;
  for (size_t p = 0; p < planes.size(); ++p) {
    for (int i = 0; i <= levels; ++i) ForwardWaveletStep(planes[p].data(), width, width >> i, height >> i);
    const QuantisedPlane q = Quantise(planes[p], width, height, levels, step, p > 0);
    // Each scale goes out as the raw 8 bytes of the double, low byte first.
    for (double scale : q.scales) {
      uint64_t raw;
      std::memcpy(&raw, &scale, sizeof raw);
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    }
    int bits = 8;
    streams.push_back(BestStreams(q.values, bits));
    // Counts are of unpacked symbols and values; packed lengths follow from them and the width.
    Put(out, 9 + 4 * p, static_cast<uint32_t>(streams.back().symbols.size()), 4);
    Put(out, 21 + 4 * p, static_cast<uint32_t>(streams.back().values.size()), 4);
    out[33 + p] = static_cast<uint8_t>(bits);
  }
  // Streams wait until all scale tables are written, so every table precedes every stream.
  for (const Streams& s : streams) {
    out.insert(out.end(), s.packedSymbols.begin(), s.packedSymbols.end());
    out.insert(out.end(), s.packedValues.begin(), s.packedValues.end());
  }
  return out;
}

// 10·log10(255² / mean squared difference): a mean of 1 gives about 48.13 dB; equal input, count 0
// included, returns infinity before any division.
double Psnr(const uint8_t* a, const uint8_t* b, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}
