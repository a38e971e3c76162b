// Groups the vertices of a mesh by exactly equal position, so that the smoothing and adjacency
// passes visit each group once instead of comparing every vertex with every other one.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec_math.h"

// For each of the first count vertices, the lowest index whose position compares equal to it
// (float ==, so -0 equals 0; a position with a NaN only equals itself by index).
std::vector<int32_t> FirstEqualPosition(const std::vector<Vec3>& vertices, int32_t count);
