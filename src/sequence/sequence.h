// The timeline: layers with a time span, a depth and effect commands whose named parameters are
// constants, key tracks, sine waves or spectrum followers. Loaded once from the binary ".sqp" file;
// the live link may replace it from a memory image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/spline_track.h"
#include "render/scene_targets.h"

struct EffectParam {
  std::string name;
  int32_t mode = 0;  // 0 constant, 1 linear keys, 2 spline keys, 3 sine, 100 spectrum
  float value = 0;
  float frequency = 0;
  float amplitude = 0;
  float offset = 0;
  float phase = 0;  // radians; the band width in spectrum mode
  float minValue = 0;
  float maxValue = 0;
  std::string text;
  SplineTrack track;
};

struct CommandContext;
using CommandHandler = void (*)(const CommandContext& context);

// What a SCENE3D effect's names select in the scene tables: one list per name the command selects
// by (RENDER: each NAME, in file order), found as the tables stood at namesVersion
// (SceneNamesVersion); 0 when not found yet.
struct EffectSceneTargets {
  uint64_t namesVersion = 0;
  std::vector<SceneTargets> lists;
};

// What a SPRITE effect's NAME selects in the sprite table (FindSprites), found as the table stood
// at namesVersion (SpriteNamesVersion); 0 when not found yet.
struct EffectSpriteTargets {
  uint64_t namesVersion = 0;
  std::vector<int32_t> sprites;
};

// What a command draws on the screen, as the dispatch table declares it: None (state, animation,
// pictures in memory, screen copies; a GRAB's nested frame plays its own commands), Viewport
// (exactly the current viewport, GL FULLSCREENPOLY), Overlay (anywhere, through the stencil test
// without writing the stencil unless the timeline writes a mask: sprites) and Scene (anywhere, and
// its shadows count in the stencil).
enum class CommandDrawing { None, Viewport, Overlay, Scene };

struct SequenceEffect {
  std::string command;
  std::string subCommand;
  int32_t paramCount = 0;
  std::vector<EffectParam> params;
  // The dispatch table's entry for command and subCommand, looked up once when the timeline is
  // parsed (ResolveCommandHandlers); null for commands the player skips.
  CommandHandler handler = nullptr;
  // Found on the effect's first play and again on the first play after the scene tables' names
  // changed, never per frame. Derived from the names and the tables alone, it is kept even in a
  // timeline that is being played: the effect's own values never change.
  mutable EffectSceneTargets sceneTargets;
  mutable EffectSpriteTargets spriteTargets;      // likewise, after the sprite table's names changed
  CommandDrawing drawing = CommandDrawing::None;  // from the same entry
};

struct SequenceLayer {
  int32_t startFrame = 0;
  int32_t length = 0;
  int32_t timeOffset = 0;
  int32_t depth = 0;
  float timeScale = 1;
  int32_t effectCount = 0;
  std::vector<SequenceEffect> effects;
  bool enabled = false;
};

struct Sequence {
  int32_t startFrame = 0;
  int32_t endFrame = 0;
  std::string name;
  int32_t markCount = 0;
  int32_t layerCount = 0;
  std::vector<int16_t> marks;
  std::vector<SequenceLayer> layers;
};

// The production's timeline.
extern Sequence sequence;

// False (with the reason on stderr) when the file is missing, unreadable, empty or cut short.
bool LoadSequence(Sequence& target, const std::string& fileName);
// Parses the image of length bytes at address, replacing the content (freeOld: the old content's
// storage is released first, which the containers do in any case). An image that does not hold a
// complete timeline with at least one layer leaves the content as it was.
void ReloadSequence(Sequence& target, const void* address, int32_t length, bool freeOld);
// The parser behind both: reads at most length bytes and keeps the layers that were complete when
// the data ended, their effects' handlers resolved. Returns false (after a warning on stderr naming
// source) when the data was cut.
bool ParseSequence(Sequence& target, const void* address, int32_t length, const std::string& source);
