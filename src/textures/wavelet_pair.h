// One output pair of the inverse Haar step, shared by the scalar reference and the SIMD form
// (which uses it at the ends of a line, where neighbours are missing).
#pragma once

#include <cstddef>

constexpr double kHaar = 0.7071067811865476;

// Pair j of a line of n approximations a[] and details d[], both read with the given stride
// between neighbouring pairs, so one rule serves rows (stride 1) and columns (stride = row length).
// Where a pair carries no detail, its two outputs lean towards the neighbouring pairs instead of
// forming a hard step, which hides the blockiness of coarse quantisation.
inline void InversePair(const double* a, const double* d, size_t stride, int j, int n, double& first,
                        double& second) {
  const double aj = a[j * stride], dj = d[j * stride];
  if (j == 0 || j == n - 1 || dj != 0.0) {
    first = (aj + dj) * kHaar;
    second = (aj - dj) * kHaar;
    return;
  }
  const double aPrev = a[(j - 1) * stride], aNext = a[(j + 1) * stride];
  const bool blendBack =
      d[(j - 1) * stride] == 0.0 && aj != aNext && (j == n - 2 || a[(j + 2) * stride] != aNext);
  const bool blendAhead =
      d[(j + 1) * stride] == 0.0 && aj != aPrev && (j == 1 || a[(j - 2) * stride] != aPrev);
  first = blendBack ? (0.2 * aPrev + 0.8 * aj) * kHaar : aj * kHaar;
  second = blendAhead ? (0.2 * aNext + 0.8 * aj) * kHaar : aj * kHaar;
}

// The step from plane (row stride `stride`) into a caller-owned temporary of W x H doubles and
// back: the scalar reference, and the same operations two at a time where SSE2 is there.
void InverseStepScalar(double* plane, int stride, int regionWidth, int regionHeight, double* temp);
void InverseStepSse2(double* plane, int stride, int regionWidth, int regionHeight, double* temp);
