// What the timeline's commands accept, as data: every command and sub-command the player
// dispatches, and every parameter each of them reads, with its meaning, unit, useful range and
// the value it takes when the effect does not give it. The compiler checks timelines against it,
// the reference pages are generated from it, and a test holds it equal to the command table and
// to the names the handlers read. It depends on nothing, so the tools link it without the engine.
#pragma once

#include <span>
#include <string>

// How a handler reads a parameter: its text, or its evaluated number as it stands, rounded to an
// integer (halves to even), or as a flag (not 0 is on).
enum class ParamKind { kText, kNumber, kInteger, kFlag };

// What a text parameter names, so that a checker can look the name up in the definitions. Scenes,
// sprites and pictures are selected by every definition whose name contains the text; materials
// and the second picture of MOVELIST RENDER by the exact name.
enum class NameKind { kNone, kScene, kSprite, kPicture, kPictureExact, kMaterial, kObject, kLight,
                      kParticleSystem, kCamera, kWord };

struct ParamSchema {
  const char* name;
  ParamKind kind;
  const char* unit;     // "" when the number has none
  const char* meaning;
  // The range in which the value does what the meaning says; a value outside still plays (it is
  // clamped, wraps or does nothing), so a checker warns. lo > hi: no range.
  double lo = 1, hi = 0;
  NameKind names = NameKind::kNone;
  // For kWord text: the accepted words, separated by blanks.
  const char* words = "";
  const char* example = "";  // a value as written in the text form
};

struct CommandSchema {
  const char* command;
  const char* subCommand;
  const char* meaning;
  std::span<const ParamSchema> params;
};

// Every command in the player's dispatch order.
std::span<const CommandSchema> CommandSchemas();
const CommandSchema* FindCommandSchema(const std::string& command, const std::string& subCommand);
const ParamSchema* FindParamSchema(const CommandSchema& command, const std::string& name);
// What an absent parameter gives the handler: 0, off, or the empty text.
std::string ParamFallbackText(const ParamSchema& param);
const char* ParamKindName(ParamKind kind);

// GL STATE: the names its NAME selects and the values of VALUE each one knows.
struct GlStateSchema {
  const char* name;
  const char* values;  // the meaning of each value, for the reference
  double lo, hi;       // VALUE range that does something (rounded), lo > hi: any number
};
std::span<const GlStateSchema> GlStateSchemas();
