// Copies the lower-left part of the frame buffer into an existing texture (screen grabs of the
// timeline and the refraction copy of the renderer).
#pragma once

#include <GL/gl.h>

#include <cstdint>

// Width and height are lowered to the maximum texture size; the texture must already be at least
// that large (screen-copy materials are made screen-sized).
void CopyScreenToTexture(int32_t x, int32_t y, int32_t width, int32_t height, GLuint texture);
