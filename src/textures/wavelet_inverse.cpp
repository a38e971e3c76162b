// The inverse Haar transform of the image format, with its smoothing of flat pairs (see
// InversePair): the scalar reference of every step.
#include <algorithm>
#include <memory>
#include <vector>

#include "textures/image_codec.h"
#include "textures/wavelet_pair.h"

void InverseStepScalar(double* plane, int stride, int regionWidth, int regionHeight, double* temp) {
  const int halfW = regionWidth / 2, halfH = regionHeight / 2;
  const size_t rowStride = static_cast<size_t>(stride);
  // Vertical pass row pair by row pair, so memory is walked along rows.
  for (int j = 0; j < halfH; ++j) {
    double* top = temp + static_cast<size_t>(2 * j) * regionWidth;
    double* bottom = top + regionWidth;
    for (int x = 0; x < regionWidth; ++x)
      InversePair(plane + x, plane + static_cast<size_t>(halfH) * rowStride + x, rowStride, j, halfH, top[x],
                  bottom[x]);
  }
  for (int y = 0; y < regionHeight; ++y) {
    const double* row = temp + static_cast<size_t>(y) * regionWidth;
    double* out = plane + static_cast<size_t>(y) * rowStride;
    for (int j = 0; j < halfW; ++j) InversePair(row, row + halfW, 1, j, halfW, out[2 * j], out[2 * j + 1]);
  }
}

void InverseWaveletStep(double* plane, int stride, int regionWidth, int regionHeight, DecodePath path) {
  std::vector<double> temp(static_cast<size_t>(regionWidth) * regionHeight);
  if (path == DecodePath::Scalar)
    InverseStepScalar(plane, stride, regionWidth, regionHeight, temp.data());
  else
    InverseStepSse2(plane, stride, regionWidth, regionHeight, temp.data());
}

void InverseWaveletTransform(double* plane, int width, int height, int levels, double* temp, DecodePath path) {
  // Every step writes its whole region of the temporary before reading it.
  for (int i = levels; i >= 0; --i) {
    if (path == DecodePath::Scalar)
      InverseStepScalar(plane, width, width >> i, height >> i, temp);
    else
      InverseStepSse2(plane, width, width >> i, height >> i, temp);
  }
}
