// Turns pixels into OpenGL textures: the generator's result layer, decoded images, a colour image
// with a grey alpha image, and the toon-shading ramp. One upload step applies the launcher's
// texture options and the capabilities found at start-up (displayConfig.textureSettings). Needs a current GL
// context; the pixel helpers do not.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void ExpandRgbToRgba(const uint8_t* rgb, uint8_t* rgba, size_t pixelCount);
void SetAlpha(uint8_t* rgba, size_t pixelCount, uint8_t alpha);
void InvertColours(uint8_t* rgba, size_t pixelCount);
void ExpandGreyToRgba(const uint8_t* grey, uint8_t* rgba, size_t pixelCount);
void CopyAlphaFromGrey(uint8_t* rgba, const uint8_t* grey, size_t pixelCount);
void SwapRedBlue(uint8_t* rgba, size_t pixelCount);
void RgbToGrey(const uint8_t* rgb, uint8_t* grey, size_t pixelCount);

// The internal format UploadTexture asks for, from the requested format, the compress flag and
// the texture settings.
GLenum ChooseInternalFormat(GLenum format, bool compress);
GLenum MagnificationFilterFor(GLenum minFilter);

// Uploads width x height RGBA pixels as a new 2D texture and returns its name.
GLuint UploadTexture(const uint8_t* rgba, int width, int height, GLenum format, GLenum minFilter, GLenum wrap,
                     bool compress);

GLuint CreateCanvasTexture(const uint8_t* pixels, int width, int height, GLenum format, GLenum minFilter,
                           GLenum wrap, uint8_t alpha, bool pixelsAreRgb, bool invert, bool compress);
// What CreateCanvasTexture makes of black canvas pixels, without a canvas: one buffer, not three.
GLuint CreateBlankTexture(int width, int height, GLenum format, GLenum minFilter, GLenum wrap, uint8_t alpha,
                          bool invert, bool compress);
// A file that does not decode gives a magenta and black check in its place, so the fault shows.
GLuint LoadImageTexture(const std::string& name, GLenum format, GLenum minFilter, GLenum wrap, uint8_t alpha,
                        bool invert, bool compress);
// The alpha image must be an 8-bit picture of the colour image's size; any other pair gives the
// placeholder.
GLuint LoadImageTextureWithAlpha(const std::string& colourName, const std::string& alphaName, GLenum format,
                                 GLenum minFilter, GLenum wrap, bool invert, bool compress);
GLuint CreateToonRamp(float red, float green, float blue);
// The magenta and black check as RGBA pixels (kPlaceholderSize square).
constexpr int kPlaceholderSize = 8;
std::vector<uint8_t> PlaceholderPixels();
