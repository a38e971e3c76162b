/*
 * Owns the global sprite state and a name-lookup counter that assigning the state {} does not
 * reset. MakeSprite builds the loader's default sprite and moves that counter on each time.
 */
#include "sprites/picture.h"
#include "sprites/sprites.h"

SpriteState spriteState;

namespace {

// Outside the state, so that assigning it {} does not take it back.
uint64_t spriteNamesVersion = 1;

// Gives the track one key holding (x, y, z).
void InitConstantTrack(SplineTrack& track, float x, float y, float z) {
  InitTrack(track, 1);
  AddKey(track, 0, 0.5f, x, y, z);
  ComputeTangents(track);
}

}  // namespace

uint64_t SpriteNamesVersion() { return spriteNamesVersion; }

void SpriteNamesChanged() { ++spriteNamesVersion; }

Sprite MakeSprite(const std::string& name, float width, float height, int32_t gridColumns, int32_t gridRows) {
  Sprite sprite;
  // Names are cut to kMaxSpriteName (255) characters.
  sprite.name = name.substr(0, kMaxSpriteName);
  // Every sprite made moves the version on, so any lookup by name made before it is done again.
  SpriteNamesChanged();
  sprite.width = width;
  sprite.height = height;
  InitConstantTrack(sprite.positionTrack, 0.66665f, 0.5f, 0.0f);
  for (SplineTrack& track : sprite.cornerColorTracks) InitConstantTrack(track, 1.0f, 1.0f, 1.0f);
  // Unless both counts are positive, gridColumns stays 0 and the grid vectors stay empty, which
  // makes a plain quad.
  if (gridColumns > 0 && gridRows > 0) {
    sprite.gridColumns = gridColumns;
    sprite.gridRows = gridRows;
    // The product is taken in size_t, so it cannot overflow int32.
    const size_t n = static_cast<size_t>(gridColumns) * static_cast<size_t>(gridRows);
    sprite.gridColors.assign(n, {1.0f, 1.0f, 1.0f, 1.0f});
    sprite.gridTexCoords.assign(n, {0.0f, 0.0f});
    sprite.cellOffsets.assign(n, Vec3{});
    sprite.cellVelocities.assign(n, Vec3{});
  }
  return sprite;
}
