// Drawing of one scene object whose transform is already on the modelview matrix: box culling,
// the per-frame vertex work of its effects, and its material passes chosen by the object's flags
// and the probed GL capabilities. Every pass restores the GL state it changes.
#pragma once

#include <cstdint>

#include "render/shadow_volumes.h"
#include "render/transforms.h"
#include "scene/scene_records.h"

void DrawObject(SceneObject& object, const Scene& scene, int32_t time, const ObjectLights& lights);

// The per-frame vertex work, apart so that tests and benchmarks can reach it.
// Animated height map: three wrap-around averages of shifted copies, uploaded into bumpTexture
// (and inverted into bumpTexture2 for emboss).
void AnimateBumpImage(const SceneObject& object, int32_t time);
// Emboss texture shifts or DOT3 light colours from the summed light vector per vertex.
void UpdateBumpLighting(SceneObject& object, const Scene& scene, const ObjectLights& lights);
// First texture coordinate = summed N.L of the lights in front.
void UpdateToonCoordinates(SceneObject& object, const Scene& scene, const ObjectLights& lights);
// Copies the screen behind the object into refractTexture and maps it by screen position.
void UpdateRefraction(SceneObject& object);
// Sets `visible` (and furLodFactor) from the projected bounding box; returns the corners' screen
// vectors for the shadow preparation.
CornerVectors CullObject(SceneObject& object);
