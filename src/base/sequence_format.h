// Codes of the binary timeline (".sqp") that the engine's loader and player and the timeline
// compiler must read the same way.
#pragma once

#include <cstdint>

// How a parameter's value is made (the parameter's mode byte). Other codes have no meaning; the
// player evaluates them to 0.
constexpr int32_t kParamConstant = 0;
constexpr int32_t kParamLinearKeys = 1;
constexpr int32_t kParamSplineKeys = 2;
constexpr int32_t kParamSine = 3;
constexpr int32_t kParamSpectrum = 100;

// A key placed above this fraction of the layer is its last: the loader reads no pair after it,
// whatever the key count says.
constexpr double kKeyListEndFraction = 0.999;
