// Animated deformation of an object's mesh from its rest shape (key shape 0): a wave along rays
// from the pivot, a taper-and-twist and a triple bend. Style -1 restores the rest shape; other
// styles change nothing after the rest shape has been secured.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

enum DistortStyle : int32_t { kDistortRestore = -1, kDistortWave = 0, kDistortTaperTwist = 1, kDistortBend = 2 };

// rate holds AX, AY, AZ and amount SX, SY, SZ as the timeline names them.
void DistortObject(SceneObject& object, int32_t style, Vec3 rate, Vec3 amount, int32_t time);
