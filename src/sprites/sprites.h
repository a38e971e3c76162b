// Sprites and pictures: the 2D half of the engine. Sprites are textured quads and vertex grids drawn
// over the picture; pictures are small RGBA feedback buffers warped by per-pixel move lists and shown
// through a material's texture. Both tables are filled once from the SPRITES and MOVELISTS sections
// of the definition file and changed in place by the timeline's SPRITE and MOVELIST commands.
// Depends on base (spline tracks, vectors), textures (materials), data and platform.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/spline_track.h"
#include "base/vec_math.h"

constexpr size_t kMaxSpriteName = 255;
// Grids outside these sizes are refused at load: one column or row has no cells and divides by
// zero, and a huge grid would only exhaust memory.
constexpr int32_t kMinGridSize = 2;
constexpr int32_t kMaxGridSize = 1024;
// Move-list coordinates are int16 in 1/128 pixel, so a picture side fits in 256 pixels; a side of
// one pixel has no neighbour to sample.
constexpr int32_t kMinPictureSize = 2;
constexpr int32_t kMaxPictureSize = 256;

struct Sprite {
  float width = 0.0f;
  float height = 0.0f;
  SplineTrack positionTrack;            // (centre x, centre y, angle in degrees)
  SplineTrack cornerColorTracks[4];     // lower left, lower right, upper right, upper left
  GLuint texture = 0;
  GLenum textureEnvMode = GL_MODULATE;
  std::vector<std::array<float, 4>> gridColors;     // gridColumns x gridRows, row by row
  std::vector<std::array<float, 2>> gridTexCoords;
  std::vector<Vec3> cellOffsets;                    // (dx, dy, angle) of the cell at that vertex
  std::vector<Vec3> cellVelocities;
  int32_t gridColumns = 0;  // 0 for a plain quad
  int32_t gridRows = 0;
  bool flipX = false;
  bool flipY = false;
  bool exploded = false;
  std::string name;
};

// Source row and column of one output pixel, in 1/128 pixel.
struct MoveEntry {
  int16_t row = 0;
  int16_t column = 0;
  bool operator==(const MoveEntry&) const = default;
};

// Pixel words: red + 256 green + 65536 blue + 16777216 alpha, so in memory the bytes are red,
// green, blue, alpha (the engine runs on little-endian processors only).
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> backPixels;
  std::vector<MoveEntry> moveList;
  std::vector<MoveEntry> nextMoveList;
  uint32_t buildProgress = 0;
  float rotationAmount = 0.0f;
  float scaling = 0.0f;
  uint8_t radialMode = 0;
  GLuint texture = 0;
  std::vector<uint32_t> image;  // empty when the definition names no image; alpha bytes 0
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t imageMode = 0;  // 0 SOLID, 1 CHROMA, 2 TRANS, 3 ADD
  std::string name;
};

// The pictures' own generator starts here and is never reseeded during a run.
constexpr uint32_t kPictureRandomSeed = 0xC31040;

// Everything the 2D half keeps for the whole run. Assigning {} gives the state of program start.
struct SpriteState {
  std::vector<Sprite> spriteTable;
  std::vector<Picture> pictureTable;
  uint32_t pictureRandomState = kPictureRandomSeed;
};

extern SpriteState spriteState;

// Reads the SPRITES and MOVELISTS sections of the definition file. A bad number ends the run with
// the conversion message, the file name and the line.
void LoadSpriteDefinitions(const std::string& fileName);

// A sprite as the loader creates it: centred, unrotated, white corners, grid (when columns and rows
// are given) white with texture coordinates 0.
Sprite MakeSprite(const std::string& name, float width, float height, int32_t gridColumns, int32_t gridRows);

// Moves on whenever sprites may have been added or renamed: by MakeSprite, which every sprite of
// the table comes from, and by SpriteNamesChanged for names changed by hand afterwards. What was
// found in the sprite table by name is found again when this differs from the value it was found
// at. It never goes back, not even when spriteState is assigned {}, and is never 0, which can
// stand for "not found yet".
uint64_t SpriteNamesVersion();
void SpriteNamesChanged();
