// One 3D scene drawn for one displayed frame: light colours, fog, camera, light motion, the
// opaque pass with its COPY clones, the blended pass and the refraction pass, with the colour and
// blend state saved and restored around them. Shadows, particles, fur shells, flares, soft bodies
// and terrain are separate passes that take their places in this order.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

// A keyed or hostile COPY count must not make one frame draw millions of objects: each axis
// draws at most 2 x kMaxCopyCount + 1 clones.
constexpr int32_t kMaxCopyCount = 6;

// time and previousTime are scene frames; their difference is the number of frames that passed.
void RenderScene(Scene& scene, int32_t time, int32_t previousTime);
