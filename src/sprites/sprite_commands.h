// The SPRITE and MOVELIST commands of the timeline, given the parameter values the player has
// already read. A SPRITE command acts on the sprites FindSprites gave for its name, found once by
// the caller and again when SpriteNamesVersion moves on; an index past the table is skipped. A
// MOVELIST command acts on the pictures whose name contains `name` (an empty name selects none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprites/sprite_drawing.h"

struct SpriteRenderArgs {
  bool depth = false;
  int32_t style = 0;
  int32_t patterns = 0;
  float speed = 0;
  float scaling = 0;
};
struct SpriteAnimateArgs {
  float x = 0, y = 0, dx = 0, dy = 0, rot = 0;
};
// COLOR1 sets corners 1 and 2, COLOR2 corners 3 and 4.
struct SpriteColorArgs {
  float first[3] = {0, 0, 0};
  float second[3] = {0, 0, 0};
};
struct SpriteStateArgs {
  bool flipX = false;
  bool flipY = false;
};
struct SpriteMaterialArgs {
  std::string material;
  std::string env;
};

// The indices of the sprites whose name contains name, in table order; an empty name selects every
// sprite.
std::vector<int32_t> FindSprites(const std::string& name);

void SpriteRender(const std::vector<int32_t>& sprites, const SpriteRenderArgs& args, int32_t localTime);
void SpriteAnimate(const std::vector<int32_t>& sprites, const SpriteAnimateArgs& args);
void SpriteColor(const std::vector<int32_t>& sprites, const SpriteColorArgs& args, int firstCorner);
void SpriteState(const std::vector<int32_t>& sprites, const SpriteStateArgs& args);
void SpriteExplode(const std::vector<int32_t>& sprites, const ExplosionParams& params, int32_t localTime,
                   int32_t previousLocalTime);
void SpriteExtended(const std::vector<int32_t>& sprites, const GridShapeParams& params, int32_t localTime);
void SpriteMaterial(const std::vector<int32_t>& sprites, const SpriteMaterialArgs& args);

struct MoveListRenderArgs {
  std::string name;
  std::string name2;
  float speed = 0;
};
struct MoveListRefreshArgs {
  std::string name;
  float amount = 0;
  float scaling = 0;
  float rot = 0;
  bool radial = false;
};
struct MoveListDrawArgs {
  std::string name;
  int32_t amount = 0;
  float speed = 0;
  int32_t style = 0;
};

void MoveListRender(const MoveListRenderArgs& args, int32_t localTime);
void MoveListRefresh(const MoveListRefreshArgs& args);
void MoveListRender2Pic(const MoveListDrawArgs& args, int32_t localTime);
