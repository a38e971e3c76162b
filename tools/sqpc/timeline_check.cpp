/*
 * Checks a parsed timeline against the command schema and, when given, the names from the
 * definition files. Each finding is reported as a CheckMessage with a line and column.
 * TimelineChecker walks the layers, their effects and each effect's parameters, reporting lines of
 * the joined sources. CheckTimelineSources then maps each of those lines back to its file and
 * line. Errors mark what the engine skips or never reads; warnings mark settings it still plays.
 */
#include "timeline_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/sequence_format.h"
#include "sequence/command_schema.h"

namespace {

// Depths above this are reported as an error because the layer never plays.
constexpr int kLastPlayedDepth = 63;

// The shortest decimal that reads back to the same double, so a value quoted in a message is
// exact.
std::string Show(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A key's place, which may come from frames or beats: a few digits say which key is meant.
std::string ShowPlace(double place) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", place);
  return buffer;
}

// A schema whose lo lies above hi has no range, and Range then checks nothing.
bool HasRange(double lo, double hi) { return lo <= hi; }

std::string RangeText(double lo, double hi) { return Show(lo) + " to " + Show(hi); }

bool AnyContains(const std::vector<std::string>& names, const std::string& text) {
  for (const std::string& name : names)
    if (name.find(text) != std::string::npos) return true;
  return false;
}

// Scene names are file names: "OBJ\\PLANET.3DS" is suggested as PLANET, the part a timeline names.
std::vector<std::string> BareNames(const std::vector<std::string>& names) {
  std::vector<std::string> bare;
  for (std::string name : names) {
    const size_t folder = name.find_last_of("\\/");
    if (folder != std::string::npos) name.erase(0, folder + 1);
    const size_t dot = name.rfind('.');
    // A dot at the very start is kept, so a name like ".rc" does not become empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    bare.push_back(name);
  }
  return bare;
}

// Only the two key modes have a key list that Keys checks. Other modes that compute the value get
// no value check.
bool HasKeys(const TimelineParam& param) {
  return param.mode == kParamLinearKeys || param.mode == kParamSplineKeys;
}

// A plain number: neither a text nor a mode that computes the value.
bool IsConstant(const TimelineParam& param) { return param.mode == kParamConstant && !param.quoted; }

class TimelineChecker {
 public:
  TimelineChecker(const DefinedNames* names, std::vector<CheckMessage>& messages)
      : names_(names), messages_(messages) {}

  void Layer(const TimelineLayer& layer) {
    // The layer's settings in the order the text gave them.
    const bool depthFirst = layer.depthPlace.line != 0 && layer.depthPlace.line < layer.lengthPlace.line;
    if (depthFirst) Depth(layer);
    // length times 60 is in frames. A length of 0.008 s is 0.48 frames, which rounds to 0 and
    // draws the warning.
    if (layer.lengthPlace.line != 0 && std::llround(layer.length * 60) == 0)
      Report(layer.lengthPlace.line, layer.lengthPlace.column, false, "the layer is of zero length: it plays for a single frame");
    if (!depthFirst) Depth(layer);
    for (const TimelineEffect& effect : layer.effects) Effect(effect);
  }

 private:
  // The file is left empty here, and CheckTimelineSources fills it in afterwards.
  void Report(int line, int column, bool error, const std::string& text) {
    messages_.push_back({"", line, column, error, text});
  }

  void Depth(const TimelineLayer& layer) {
    // A layer with no depth written, or with a depth the player draws, gets no message.
    if (layer.depthPlace.line == 0 || layer.depth <= kLastPlayedDepth) return;
    const std::string last = std::to_string(kLastPlayedDepth);
    Report(layer.depthPlace.line, layer.depthPlace.column, true,
           "depth " + std::to_string(layer.depth) + " is above " + last + ": the player draws depths 0 to " + last +
               " only, so this layer never plays");
  }

  void Effect(const TimelineEffect& effect) {
    // Without a schema for the command and sub-command pair, no parameter can be judged, so only
    // the unknown effect is reported.
    const CommandSchema* command = FindCommandSchema(effect.command, effect.subCommand);
    if (command == nullptr) {
      UnknownEffect(effect);
      return;
    }
    std::vector<const TimelineParam*> known;
    for (const TimelineParam& param : effect.params) {
      const ParamSchema* schema = FindParamSchema(*command, param.name);
      if (schema == nullptr) {
        std::vector<std::string> names;
        for (const ParamSchema& entry : command->params) names.push_back(entry.name);
        Report(param.line, param.column, true,
               "unknown parameter \"" + param.name + "\" of " + command->command + " " + command->subCommand +
                   DidYouMean(param.name, names) + "; the engine ignores it");
        continue;
      }
      // Each repeat is reported against every earlier entry of the same name. A third copy
      // therefore gets two warnings. Unknown parameters never enter known.
      for (const TimelineParam* earlier : known)
        if (earlier->name == param.name)
          Report(param.line, param.column, false,
                 param.name + " is given twice in this effect (line " + std::to_string(earlier->line) +
                     "); the later one wins");
      Value(param, *schema);
      known.push_back(&param);
    }
    // GL STATE is checked after the loop because VALUE's range depends on NAME, which may come
    // after VALUE in the text.
    if (std::string(command->command) == "GL" && std::string(command->subCommand) == "STATE") GlState(known);
  }

  void UnknownEffect(const TimelineEffect& effect) {
    std::vector<std::string> commands, subs;
    for (const CommandSchema& entry : CommandSchemas()) {
      if (!ListHas(commands, entry.command)) commands.push_back(entry.command);
      if (effect.command == entry.command) subs.push_back(entry.subCommand);
    }
    // Three cases: a known command with an empty sub-command, an unknown command (whatever its
    // sub-command), or a known command with an unknown sub-command.
    if (subs.empty() || effect.subCommand.empty()) {
      if (!subs.empty()) {
        Report(effect.line, effect.commandColumn, true,
               "effect " + effect.command + " names no sub-command; the engine skips the effect");
        return;
      }
      Report(effect.line, effect.commandColumn, true,
             "unknown command \"" + effect.command + "\"" + DidYouMean(effect.command, commands) +
                 "; the engine skips the effect");
    } else {
      Report(effect.line, effect.subCommandColumn, true,
             "unknown sub-command \"" + effect.subCommand + "\" of " + effect.command +
                 DidYouMean(effect.subCommand, subs) + "; the engine skips the effect");
    }
  }

  void Value(const TimelineParam& param, const ParamSchema& schema) {
    if (schema.kind == ParamKind::kText) {
      if (!param.quoted) {
        Report(param.line, param.valueColumn, true,
               param.name + " is a text (" + schema.meaning + "); write it in double quotes: the number is not read");
        return;
      }
      TextValue(param, schema);
      return;
    }
    // A quoted value for a numeric kind is an error, because the text gives the parameter 0.
    if (param.quoted) {
      Report(param.line, param.valueColumn, true,
             param.name + " is a " + ParamKindName(schema.kind) + "; a text gives it 0");
      return;
    }
    // Modes that are neither a plain constant nor keys compute their value, so there is nothing
    // here to range-check.
    if (IsConstant(param)) Range(param, schema, param.value, param.line, param.valueColumn);
    else if (HasKeys(param)) Keys(param, schema);
  }

  void Range(const TimelineParam& param, const ParamSchema& schema, double value, int line, int column) {
    if (!HasRange(schema.lo, schema.hi)) return;
    if (value < schema.lo || value > schema.hi)
      Report(line, column, false,
             param.name + " = " + Show(value) + " is outside " + RangeText(schema.lo, schema.hi) + " (" +
                 schema.meaning + ")");
  }

  void Keys(const TimelineParam& param, const ParamSchema& schema) {
    // Starting at -INFINITY lets the first key pass the order check whatever its fraction.
    double previous = -INFINITY;
    bool closed = false;
    for (size_t i = 0; i < param.keys.size(); ++i) {
      const TimelineKey& key = param.keys[i];
      // keyColumns may be shorter than keys. A key without a column is reported at column 0.
      const int column = i < param.keyColumns.size() ? param.keyColumns[i] : 0;
      // Only the first key after the closing one is reported, and checking stops there, since no
      // later key is read either.
      if (closed) {
        Report(param.line, column, true,
               "a key after a key at the layer's end (above " + Show(kKeyListEndFraction) + ") is never read");
        return;
      }
      // Being out of order or outside the layer is only a warning, and the key's value is still
      // range-checked at its column.
      if (key.fraction < previous)
        Report(param.line, column, false,
               "keys out of order: " + ShowPlace(key.fraction) + " comes after " + ShowPlace(previous));
      if (key.fraction < 0 || key.fraction > 1)
        Report(param.line, column, false, "a key at " + ShowPlace(key.fraction) + " lies outside the layer (0 to 1)");
      Range(param, schema, key.value, param.line, column);
      previous = key.fraction;
      closed = key.fraction > kKeyListEndFraction;
    }
  }

  void TextValue(const TimelineParam& param, const ParamSchema& schema) {
    const std::string& text = param.text;
    // Word-valued parameters must match an entry of the schema's word list exactly. This check
    // runs even without definition files.
    if (schema.names == NameKind::kWord) {
      const std::vector<std::string> words = SchemaWords(schema.words);
      if (!ListHas(words, text))
        Report(param.line, param.valueColumn, true,
               "\"" + text + "\" is not one of " + schema.words + DidYouMean(text, words));
      return;
    }
    // Without definition files there are no names to check against.
    if (names_ == nullptr) return;
    const std::vector<std::string>* defined = nullptr;
    bool exact = false;
    const char* what = "";
    switch (schema.names) {
      case NameKind::kScene: defined = &names_->scenes; what = "scene"; break;
      case NameKind::kSprite: defined = &names_->sprites; what = "sprite"; break;
      case NameKind::kPicture: defined = &names_->pictures; what = "picture"; break;
      case NameKind::kPictureExact: defined = &names_->pictures; what = "picture"; exact = true; break;
      case NameKind::kMaterial: defined = &names_->materials; what = "material"; exact = true; break;
      default: return;  // objects, lights, cameras and systems are named inside the meshes
    }
    // Exact kinds need the whole name. The others match any defined name containing the text, so
    // "PLANET" matches OBJ\PLANET.3DS. An empty text matches nothing.
    const bool found = exact ? ListHas(*defined, text) : !text.empty() && AnyContains(*defined, text);
    if (!found)
      Report(param.line, param.valueColumn, true,
             std::string("no ") + what + (exact ? " is named \"" : "'s name contains \"") + text + "\"" +
                 DidYouMean(text, BareNames(*defined)) + "; the command does nothing");
  }

  // GL STATE's VALUE means something only for the state its NAME chooses.
  void GlState(const std::vector<const TimelineParam*>& params) {
    const TimelineParam* name = nullptr;
    const TimelineParam* value = nullptr;
    for (const TimelineParam* param : params) {
      if (param->name == "NAME") name = param;
      if (param->name == "VALUE") value = param;
    }
    // Nothing is checked unless both parameters are given, NAME is a text and VALUE is a plain
    // number.
    if (name == nullptr || value == nullptr || !name->quoted || !IsConstant(*value)) return;
    for (const GlStateSchema& state : GlStateSchemas()) {
      if (name->text != state.name) continue;
      // Except for ALPHA, the value is rounded to a whole number before the range check, so 2.4 is
      // judged as 2.
      const double v = std::string(state.name) == "ALPHA" ? value->value : std::nearbyint(value->value);
      if (v < state.lo || v > state.hi)
        Report(value->line, value->valueColumn, false,
               "GL STATE " + std::string(state.name) + " knows the values " + state.values + "; " +
                   Show(value->value) + " does nothing");
    }
  }

  const DefinedNames* names_;
  std::vector<CheckMessage>& messages_;
};

}  // namespace

void CheckTimeline(const Timeline& timeline, const DefinedNames* names, std::vector<CheckMessage>& messages) {
  TimelineChecker checker(names, messages);
  for (const TimelineLayer& layer : timeline.layers) checker.Layer(layer);
}

bool CheckTimelineSources(const TimelineSources& sources, const DefinedNames* names, Timeline& parsed,
                          std::vector<CheckMessage>& messages) {
  TimelineError error;
  // Only the messages from this call get their lines mapped. Messages the caller passed in stay as
  // they were.
  const size_t first = messages.size();
  const bool parses = ParseTimelineText(sources.text, parsed, error);
  if (parses) CheckTimeline(parsed, names, messages);
  else messages.push_back({"", error.line, error.column, true, error.message});
  for (size_t i = first; i < messages.size(); ++i) {
    // Message lines count through all sources joined into one text. TimelineSourceLine turns each
    // back into a path and that file's own line, and an empty path is shown as "timeline".
    const SourceLine at = TimelineSourceLine(sources, messages[i].line);
    messages[i].file = at.path.empty() ? "timeline" : at.path;
    messages[i].line = at.line;
  }
  // True means only that the text parsed; check errors go to messages. CheckAndCompileSources
  // therefore still compiles a timeline that has check errors.
  return parses;
}

// Checks one text as a single-source timeline. The parsed timeline is discarded.
void CheckTimelineText(const std::string& file, const std::string& text, const DefinedNames* names,
                       std::vector<CheckMessage>& messages) {
  TimelineSources sources;
  AddTimelineSource(sources, file, text);
  Timeline parsed;
  CheckTimelineSources(sources, names, parsed, messages);
}
