#include "textures/pixel_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// ImageChannelToByte for two values: NaN and anything at or below 0 give 0 (MAXPD returns its
// second operand when the first is NaN), 255 and above 255, the rest is rounded by the default
// rounding mode, to nearest with ties to even, as nearbyint does.
inline __m128i TwoBytes(__m128d value) {
  const __m128d clamped = _mm_min_pd(_mm_max_pd(value, _mm_setzero_pd()), _mm_set1_pd(255.0));
  return _mm_cvtpd_epi32(clamped);  // two int32 in the low half
}

}  // namespace

size_t ChannelsToBytesSse2(const double* values, size_t n, uint8_t* bytes) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i two = TwoBytes(_mm_loadu_pd(values + i));
    bytes[i] = static_cast<uint8_t>(_mm_cvtsi128_si32(two));
    bytes[i + 1] = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(two, 4)));
  }
  return i;
}

size_t YuvToBgr0Sse2(const double* y, const double* u, const double* v, size_t n, uint8_t* pixels) {
  const __m128d kRv = _mm_set1_pd(1.140251), kBu = _mm_set1_pd(2.028398), kG = _mm_set1_pd(1.694915);
  const __m128d kGr = _mm_set1_pd(0.3), kGb = _mm_set1_pd(0.11);
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128d vy = _mm_loadu_pd(y + i), vu = _mm_loadu_pd(u + i), vv = _mm_loadu_pd(v + i);
    const __m128d r = _mm_add_pd(vy, _mm_mul_pd(kRv, vv));
    const __m128d b = _mm_add_pd(vy, _mm_mul_pd(kBu, vu));
    const __m128d g = _mm_mul_pd(kG, _mm_sub_pd(_mm_sub_pd(vy, _mm_mul_pd(kGr, r)), _mm_mul_pd(kGb, b)));
    // Lanes: b0 b1 g0 g1 r0 r1 as int32, packed to bytes b g r 0 per pixel.
    const __m128i bg = _mm_unpacklo_epi32(TwoBytes(b), TwoBytes(g));  // b0 g0 b1 g1
    const __m128i r0 = _mm_unpacklo_epi32(TwoBytes(r), _mm_setzero_si128());  // r0 0 r1 0
    const __m128i first = _mm_unpacklo_epi64(bg, r0);   // b0 g0 r0 0
    const __m128i second = _mm_unpackhi_epi64(bg, r0);  // b1 g1 r1 0
    const __m128i words = _mm_packs_epi32(first, second);
    const __m128i packed = _mm_packus_epi16(words, words);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i * 4), packed);
  }
  return i;
}

#else

size_t ChannelsToBytesSse2(const double*, size_t, uint8_t*) { return 0; }
size_t YuvToBgr0Sse2(const double*, const double*, const double*, size_t, uint8_t*) { return 0; }

#endif
