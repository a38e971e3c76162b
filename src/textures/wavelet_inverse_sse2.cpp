// The inverse Haar step two doubles at a time. Every output is made by the same operations in the
// same order as the scalar reference (InversePair); where the reference chooses between formulas,
// both are computed and the chosen one is kept, so the results are bit-identical.
#include "textures/wavelet_pair.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <algorithm>

namespace {

struct Constants {
  __m128d haar = _mm_set1_pd(kHaar);
  __m128d zero = _mm_setzero_pd();
  __m128d fifth = _mm_set1_pd(0.2);
  __m128d fourFifths = _mm_set1_pd(0.8);
};

inline __m128d Select(__m128d mask, __m128d yes, __m128d no) {
  return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}

// The neighbourhood of two pairs: their approximations and details, and what lies around them.
struct PairLanes {
  __m128d a, d, aPrev, aNext, dPrev, dNext;
  __m128d farBack;   // true where the pair two back differs from aPrev, or is not looked at
  __m128d farAhead;  // true where the pair two ahead differs from aNext, or is not looked at
};

inline void InverseLanes(const PairLanes& p, const Constants& c, __m128d& first, __m128d& second) {
  const __m128d detail = _mm_cmpneq_pd(p.d, c.zero);
  const __m128d blendBack =
      _mm_and_pd(_mm_and_pd(_mm_cmpeq_pd(p.dPrev, c.zero), _mm_cmpneq_pd(p.a, p.aNext)), p.farAhead);
  const __m128d blendAhead =
      _mm_and_pd(_mm_and_pd(_mm_cmpeq_pd(p.dNext, c.zero), _mm_cmpneq_pd(p.a, p.aPrev)), p.farBack);
  const __m128d flat = _mm_mul_pd(p.a, c.haar);
  const __m128d fourFifthsA = _mm_mul_pd(c.fourFifths, p.a);
  const __m128d towardsBack = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(c.fifth, p.aPrev), fourFifthsA), c.haar);
  const __m128d towardsAhead = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(c.fifth, p.aNext), fourFifthsA), c.haar);
  first = Select(detail, _mm_mul_pd(_mm_add_pd(p.a, p.d), c.haar), Select(blendBack, towardsBack, flat));
  second = Select(detail, _mm_mul_pd(_mm_sub_pd(p.a, p.d), c.haar), Select(blendAhead, towardsAhead, flat));
}

const __m128d kAllTrue = _mm_castsi128_pd(_mm_set1_epi32(-1));

// Row pair j of the vertical pass: every lane shares j, so the line's ends are decided once.
void VerticalRowPair(const double* plane, size_t rowStride, int halfH, int j, int width, double* top,
                     double* bottom, const Constants& c) {
  const double* a = plane + static_cast<size_t>(j) * rowStride;
  const double* d = plane + static_cast<size_t>(halfH + j) * rowStride;
  if (j == 0 || j == halfH - 1) {
    for (int x = 0; x < width; x += 2) {
      const __m128d va = _mm_loadu_pd(a + x), vd = _mm_loadu_pd(d + x);
      _mm_storeu_pd(top + x, _mm_mul_pd(_mm_add_pd(va, vd), c.haar));
      _mm_storeu_pd(bottom + x, _mm_mul_pd(_mm_sub_pd(va, vd), c.haar));
    }
    return;
  }
  const double* aPrev2 = j == 1 ? nullptr : a - 2 * rowStride;
  const double* aNext2 = j == halfH - 2 ? nullptr : a + 2 * rowStride;
  for (int x = 0; x < width; x += 2) {
    PairLanes p;
    p.a = _mm_loadu_pd(a + x);
    p.d = _mm_loadu_pd(d + x);
    p.aPrev = _mm_loadu_pd(a - rowStride + x);
    p.aNext = _mm_loadu_pd(a + rowStride + x);
    p.dPrev = _mm_loadu_pd(d - rowStride + x);
    p.dNext = _mm_loadu_pd(d + rowStride + x);
    p.farBack = aPrev2 ? _mm_cmpneq_pd(_mm_loadu_pd(aPrev2 + x), p.aPrev) : kAllTrue;
    p.farAhead = aNext2 ? _mm_cmpneq_pd(_mm_loadu_pd(aNext2 + x), p.aNext) : kAllTrue;
    __m128d first, second;
    InverseLanes(p, c, first, second);
    _mm_storeu_pd(top + x, first);
    _mm_storeu_pd(bottom + x, second);
  }
}

// One row of the horizontal pass: pairs 2 to n - 3 two at a time (all their neighbours exist and
// none is a line end), the rest by the reference.
void HorizontalRow(const double* row, int halfW, double* out, const Constants& c) {
  const double* a = row;
  const double* d = row + halfW;
  int j = 0;
  for (; j < std::min(2, halfW); ++j) InversePair(a, d, 1, j, halfW, out[2 * j], out[2 * j + 1]);
  for (; j + 1 <= halfW - 3; j += 2) {
    PairLanes p;
    p.a = _mm_loadu_pd(a + j);
    p.d = _mm_loadu_pd(d + j);
    p.aPrev = _mm_loadu_pd(a + j - 1);
    p.aNext = _mm_loadu_pd(a + j + 1);
    p.dPrev = _mm_loadu_pd(d + j - 1);
    p.dNext = _mm_loadu_pd(d + j + 1);
    p.farBack = _mm_cmpneq_pd(_mm_loadu_pd(a + j - 2), p.aPrev);
    p.farAhead = _mm_cmpneq_pd(_mm_loadu_pd(a + j + 2), p.aNext);
    __m128d first, second;
    InverseLanes(p, c, first, second);
    _mm_storeu_pd(out + 2 * j, _mm_unpacklo_pd(first, second));
    _mm_storeu_pd(out + 2 * j + 2, _mm_unpackhi_pd(first, second));
  }
  for (; j < halfW; ++j) InversePair(a, d, 1, j, halfW, out[2 * j], out[2 * j + 1]);
}

}  // namespace

void InverseStepSse2(double* plane, int stride, int regionWidth, int regionHeight, double* temp) {
  // Regions are whole blocks of the transform, so the width is even.
  if (regionWidth % 2 != 0) {
    InverseStepScalar(plane, stride, regionWidth, regionHeight, temp);
    return;
  }
  const Constants c;
  const int halfW = regionWidth / 2, halfH = regionHeight / 2;
  const size_t rowStride = static_cast<size_t>(stride);
  for (int j = 0; j < halfH; ++j) {
    double* top = temp + static_cast<size_t>(2 * j) * regionWidth;
    VerticalRowPair(plane, rowStride, halfH, j, regionWidth, top, top + regionWidth, c);
  }
  for (int y = 0; y < regionHeight; ++y)
    HorizontalRow(temp + static_cast<size_t>(y) * regionWidth, halfW, plane + static_cast<size_t>(y) * rowStride, c);
}

#else

void InverseStepSse2(double* plane, int stride, int regionWidth, int regionHeight, double* temp) {
  InverseStepScalar(plane, stride, regionWidth, regionHeight, temp);
}

#endif
