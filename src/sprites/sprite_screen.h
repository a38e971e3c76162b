// The frame every sprite drawing function runs in: the sprite screen's projection, the sprite's
// position and rotation, its texture, and the saving and restoring of the GL state around it.
#pragma once

#include <cstdint>

#include "gl/gl_save.h"
#include "sprites/sprites.h"

// The state a sprite changes and gives back.
using SpriteScreenState = GlSave;

// CurrentAlpha of the returned state is the current alpha that quads and fans use.
SpriteScreenState BeginSpriteScreen(const Sprite& sprite, int32_t t, bool depth);
void EndSpriteScreen(const SpriteScreenState& state);
inline float CurrentAlpha(const SpriteScreenState& state) { return state.color[3]; }
inline float FlipFactor(bool flip) { return flip ? -1.0f : 1.0f; }
