// Light glows and flares: every light of a scene is drawn as a glow of constant screen size and
// six rotating, pulsing streaks, additive camera-facing quads centred on the light. The streaks
// fade out while something hides the light, judged from the depth buffer at the light's
// projected position, and fade back in when it is seen again. Drawn after the opaque, shadowed
// and blended passes so that the depth buffer holds what can hide a light.
// Depends on the transforms (window projection) and the statistics counters.
#pragma once

#include <cstdint>

#include "render/transforms.h"
#include "scene/scene_records.h"

// Per frame step: fading in takes 25 frames, fading out 100.
constexpr float kFlareFadeIn = 0.04f;
constexpr float kFlareFadeOut = 0.01f;

// steps: frames since the last display frame; a negative count (a jump back in time) is taken
// as a huge unsigned one, so the fade goes straight to its end.
void DrawLightFlares(Scene& scene, int32_t time, int32_t steps);

// Whether nothing drawn so far hides the light: a light outside the viewport counts as seen, one
// that cannot be projected as hidden. Reads one depth value, never outside the window.
bool LightUnoccluded(const WindowProjection& view, Vec3 position);
