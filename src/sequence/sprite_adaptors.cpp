#include "sequence/sprite_adaptors.h"

#include "sprites/sprite_commands.h"
#include "sprites/sprites.h"

namespace {

// The sprites the effect's NAME selects as found before, found again (names read and compared)
// only when the sprite table's names have moved on since.
const std::vector<int32_t>& Sprites(const CommandContext& c) {
  EffectSpriteTargets& found = c.effect.spriteTargets;
  const uint64_t version = SpriteNamesVersion();
  if (found.namesVersion != version) {
    found.sprites = FindSprites(c.Text("NAME"));
    found.namesVersion = version;
  }
  return found.sprites;
}

}  // namespace

void SpriteRenderCommand(const CommandContext& c) {
  SpriteRender(Sprites(c),
               {c.Flag("DEPTH"), c.Integer("STYLE"), c.Integer("PATTERNS"), c.Number("SPEED"), c.Number("SCALING")},
               c.localTime);
}

void SpriteAnimateCommand(const CommandContext& c) {
  SpriteAnimate(Sprites(c), {c.Number("X"), c.Number("Y"), c.Number("DX"), c.Number("DY"), c.Number("ROT")});
}

void SpriteColor1Command(const CommandContext& c) {
  SpriteColor(Sprites(c),
              {{c.Number("R1"), c.Number("G1"), c.Number("B1")}, {c.Number("R2"), c.Number("G2"), c.Number("B2")}}, 0);
}

void SpriteColor2Command(const CommandContext& c) {
  SpriteColor(Sprites(c),
              {{c.Number("R3"), c.Number("G3"), c.Number("B3")}, {c.Number("R4"), c.Number("G4"), c.Number("B4")}}, 2);
}

void SpriteStateCommand(const CommandContext& c) { SpriteState(Sprites(c), {c.Flag("FLIPX"), c.Flag("FLIPY")}); }

void SpriteExplodeCommand(const CommandContext& c) {
  ExplosionParams e;
  e.strength = c.Number("STRENGTH");
  e.x = c.Number("X");
  e.y = c.Number("Y");
  e.rot = c.Number("ROT");
  e.gx = c.Number("GX");
  e.gy = c.Number("GY");
  e.xyDamp = c.Number("XYDAMP");
  e.rotDamp = c.Number("ROTDAMP");
  SpriteExplode(Sprites(c), e, c.localTime, c.previousLocalTime);
}

void SpriteExtendedCommand(const CommandContext& c) {
  GridShapeParams e;
  e.style = c.Integer("STYLE");
  e.x = c.Number("X");
  e.y = c.Number("Y");
  e.r = c.Number("R");
  e.g = c.Number("G");
  e.b = c.Number("B");
  e.a = c.Number("A");
  e.speed = c.Number("SPEED");
  SpriteExtended(Sprites(c), e, c.localTime);
}

void SpriteMaterialCommand(const CommandContext& c) {
  SpriteMaterial(Sprites(c), {c.Text("MATERIALN"), c.Text("ENV")});
}

void MoveListRenderCommand(const CommandContext& c) {
  MoveListRender({c.Text("NAME"), c.Text("NAME2"), c.Number("SPEED")}, c.localTime);
}

void MoveListRefreshCommand(const CommandContext& c) {
  MoveListRefresh({c.Text("NAME"), c.Number("AMOUNT"), c.Number("SCALING"), c.Number("ROT"), c.Flag("MODE")});
}

void MoveListRender2PicCommand(const CommandContext& c) {
  MoveListRender2Pic({c.Text("NAME"), c.Integer("AMOUNT"), c.Number("SPEED"), c.Integer("STYLE")}, c.localTime);
}
