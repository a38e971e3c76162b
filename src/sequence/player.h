// The sequence player: each frame it walks the drawing depths, plays the one active layer of each
// depth at its local time, and dispatches the layer's effect commands.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sequence/sequence.h"
#include "sequence/stencil_mask.h"

constexpr int kPlayerLastDepth = 63;

// State of one PlaySequence call; a nested call (GL GRAB) has its own.
struct PlayState {
  bool viewportSet = false;
  int32_t savedViewport[4] = {0, 0, 0, 0};
};

using StipplePattern = std::array<uint8_t, 128>;
StipplePattern InitialStipplePattern();

// What the player keeps from one frame to the next. The timeline itself is never changed by
// playing it, so a reload or a second player starts from the file's values. Assigning {} gives the
// state of program start.
struct PlayerState {
  // GL GRAB effects that took their one-time snapshot: their constant TIMEPOS counts as 0 from
  // then on. Forgotten whenever a timeline is parsed, since the effects are new.
  std::set<const SequenceEffect*> grabSnapshotsTaken;
  // 32 x 32 polygon-stipple mask, 4 bytes per row from the bottom row; GL STATE STIPPLE -1
  // replaces it with random bytes.
  StipplePattern stipplePattern = InitialStipplePattern();
  // Where this frame's stencil mask can be set; drawing inside it is scissored to that.
  StencilMask stencilMask;
  // Set while loading draws frames ahead for the driver's sake. Their screen copies are left out:
  // a grab's texture keeps its picture from frame to frame, and a layer that reads it before
  // playback first grabs into it would show what a frame drawn ahead left there.
  bool drawingAhead = false;
};

extern PlayerState playerState;

void ForgetGrabSnapshots();

// What a command handler gets: the effect, its layer, the local times and the call's state.
struct CommandContext {
  const Sequence& sequence;
  const SequenceLayer& layer;
  const SequenceEffect& effect;
  int32_t frame;
  int32_t localTime;
  int32_t previousLocalTime;
  bool topLevel;
  PlayState& state;
  // When set, every parameter name a handler asks for is added to it: the schema test compares
  // what each handler reads with what the schema lists.
  std::set<std::string>* namesRead = nullptr;

  // Parameter reading: the last parameter with the name wins; a missing one gives the fallback.
  float Number(const char* name, float fallback = 0) const;
  int32_t Integer(const char* name, int32_t fallback = 0) const;  // rounded, halves to even
  bool Flag(const char* name, bool fallback = false) const;
  std::string Text(const char* name, const std::string& fallback = "") const;
  const EffectParam* Find(const char* name) const;
  // The texts of every parameter with the name, in file order (for commands that act once per
  // parameter).
  std::vector<std::string> Texts(const char* name) const;
};

// TopLevel: the frame's own walk, which starts the frame's budgets and resets the drawing state at
// its end. Nested: GL GRAB playing a depth range again into a texture.
enum class PlayLevel { TopLevel, Nested };
void PlaySequence(const Sequence& sequence, int32_t frame, int32_t previousFrame, PlayLevel level,
                  int32_t firstDepth, int32_t lastDepth);
float EvaluateParam(const EffectParam& param, int32_t t, int32_t layerLength);
// value limited to the parameter's min and max, as EvaluateParam limits every result.
float ClampToParam(const EffectParam& param, float value);
// The first enabled layer of that depth whose span holds the frame (the one the player plays).
const SequenceLayer* ActiveLayer(const Sequence& sequence, int32_t depth, int32_t frame);
// Layer-local time: max(0, round((frame - start) x timeScale) + timeOffset).
int32_t LayerLocalTime(const SequenceLayer& layer, int32_t frame);
// The handler for a command and sub-command, or null for unknown ones.
CommandHandler FindCommandHandler(const std::string& command, const std::string& subCommand);
// What the command draws (None for unknown ones).
CommandDrawing FindCommandDrawing(const std::string& command, const std::string& subCommand);
// Sets every effect's handler and drawing from its command and sub-command; a sequence built by hand calls
// this before it is played.
void ResolveCommandHandlers(Sequence& sequence);
// Every command and sub-command of the dispatch table, in its order.
std::vector<std::pair<std::string, std::string>> CommandTableNames();
