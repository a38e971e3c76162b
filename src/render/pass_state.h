// The GL state that the particle and fur passes change, saved before and put back after, so that
// each pass leaves the renderer's state as it found it.
#pragma once

#include "gl/gl_save.h"

constexpr uint32_t kEffectPassSave = kSaveColor | kSaveFog | kSaveLighting | kSaveBlend | kSaveCullFace | kSaveDepthMask;
