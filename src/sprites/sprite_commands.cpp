#include "sprites/sprite_commands.h"

#include <cmath>

#include "base/camera_view.h"
#include "base/constants.h"
#include "data/convert.h"
#include "sprites/picture.h"
#include "textures/materials.h"

namespace {

// Indices found before the table was replaced by a shorter one are skipped, never followed.
template <typename Action>
void ForEachSprite(const std::vector<int32_t>& sprites, Action action) {
  std::vector<Sprite>& table = spriteState.spriteTable;
  for (const int32_t i : sprites)
    if (i >= 0 && static_cast<size_t>(i) < table.size()) action(table[static_cast<size_t>(i)]);
}

template <typename Action>
void ForEachPicture(const std::string& name, Action action) {
  if (name.empty()) return;
  for (Picture& picture : spriteState.pictureTable)
    if (picture.name.find(name) != std::string::npos) action(picture);
}

void SetFirstKey(SplineTrack& track, float x, float y, float z) {
  if (track.count < 1) return;
  track.keys[0].value[0] = x;
  track.keys[0].value[1] = y;
  track.keys[0].value[2] = z;
}

bool SameSize(const Picture& a, const Picture& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

std::vector<int32_t> FindSprites(const std::string& name) {
  std::vector<int32_t> found;
  const std::vector<Sprite>& table = spriteState.spriteTable;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].name.find(name) != std::string::npos) found.push_back(static_cast<int32_t>(i));
  return found;
}

void SpriteRender(const std::vector<int32_t>& sprites, const SpriteRenderArgs& args, int32_t localTime) {
  ForEachSprite(sprites, [&](Sprite& sprite) {
    switch (args.style) {
      case 0: DrawSpriteQuad(sprite, localTime, args.depth); break;
      case 1: DrawSpriteGrid(sprite, localTime, args.depth); break;
      case 2: DrawSpriteTiles(sprite, localTime, args.depth, args.patterns, false); break;
      case 3: DrawSpriteTiles(sprite, localTime, args.depth, args.patterns, true); break;
      case 4: DrawSpriteFan(sprite, localTime, args.depth, args.patterns, args.speed, args.scaling); break;
      default: break;
    }
  });
}

void SpriteAnimate(const std::vector<int32_t>& sprites, const SpriteAnimateArgs& args) {
  ForEachSprite(sprites, [&](Sprite& sprite) {
    sprite.width = args.dx;
    sprite.height = args.dy;
    SetFirstKey(sprite.positionTrack, args.x * static_cast<float>(kAspectRatio), args.y, args.rot * 360.0f);
  });
}

void SpriteColor(const std::vector<int32_t>& sprites, const SpriteColorArgs& args, int firstCorner) {
  ForEachSprite(sprites, [&](Sprite& sprite) {
    SetFirstKey(sprite.cornerColorTracks[firstCorner], args.first[0], args.first[1], args.first[2]);
    SetFirstKey(sprite.cornerColorTracks[firstCorner + 1], args.second[0], args.second[1], args.second[2]);
  });
}

void SpriteState(const std::vector<int32_t>& sprites, const SpriteStateArgs& args) {
  ForEachSprite(sprites, [&](Sprite& sprite) {
    sprite.flipX = args.flipX;
    sprite.flipY = args.flipY;
  });
}

void SpriteExplode(const std::vector<int32_t>& sprites, const ExplosionParams& params, int32_t localTime,
                   int32_t previousLocalTime) {
  if (localTime <= previousLocalTime) return;
  const int64_t steps = static_cast<int64_t>(localTime) - previousLocalTime;
  ForEachSprite(sprites, [&](Sprite& sprite) {
    ExplodeSprite(sprite, static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX)), params);
  });
}

void SpriteExtended(const std::vector<int32_t>& sprites, const GridShapeParams& params, int32_t localTime) {
  ForEachSprite(sprites, [&](Sprite& sprite) { ShapeSpriteGrid(sprite, localTime, params); });
}

// A material or an env word that does not match leaves that setting of the sprites as it was.
void SpriteMaterial(const std::vector<int32_t>& sprites, const SpriteMaterialArgs& args) {
  const int32_t material = FindMaterial(args.material);
  const bool knownEnv = args.env == "MODULATE" || args.env == "REPLACE";
  const GLenum env = args.env == "REPLACE" ? GL_REPLACE : GL_MODULATE;
  ForEachSprite(sprites, [&](Sprite& sprite) {
    if (material >= 0) sprite.texture = materialTable.materials[material].texture;
    if (knownEnv) sprite.textureEnvMode = env;
  });
}

void MoveListRender(const MoveListRenderArgs& args, int32_t localTime) {
  const int32_t blend = RoundHalfEven((std::sin(localTime * kPi * args.speed) + 1) * 16383.5);
  const Picture* source = nullptr;
  if (args.name2 != args.name) {
    for (const Picture& picture : spriteState.pictureTable)
      if (picture.name == args.name) {
        source = &picture;
        break;
      }
  }
  ForEachPicture(args.name, [&](Picture& picture) {
    if (args.name2 == args.name) ApplyMoveLists(picture, picture.nextMoveList, blend);
    else if (source != nullptr) {
      // Another picture's list of another size would sample outside this one.
      ApplyMoveLists(picture, SameSize(*source, picture) ? source->moveList : picture.moveList, blend);
    }
    UploadPixelsToTexture(picture.pixels.data(), picture.width, picture.height, picture.texture);
  });
}

void MoveListRefresh(const MoveListRefreshArgs& args) {
  ForEachPicture(args.name, [&](Picture& picture) {
    const double wanted = std::nearbyint(static_cast<double>(picture.width) * picture.height * args.amount);
    // Negative or NaN amounts rebuild nothing rather than wrapping to a whole list.
    if (!(wanted >= 1)) return;
    const uint32_t count = wanted > 4294967295.0 ? 4294967295u : static_cast<uint32_t>(wanted);
    BuildMoveList(picture, count, args.rot, args.scaling, args.radial ? 1 : 0);
  });
}

void MoveListRender2Pic(const MoveListDrawArgs& args, int32_t localTime) {
  ForEachPicture(args.name, [&](Picture& picture) {
    DrawPictureEffect(picture, static_cast<uint32_t>(localTime), args.style, args.amount, args.speed);
  });
}
