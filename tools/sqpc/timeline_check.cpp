#include "timeline_check.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "sequence/command_schema.h"

namespace {

constexpr int kLastPlayedDepth = 63;
// A key above this place closes the key list: the engine reads nothing after it.
constexpr double kLastKeyPlace = 0.999;

struct Token {
  std::string text;  // quoted text decoded; plain words as written
  int column = 1;
  bool quoted = false;
};

void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Words separated by blanks, "quoted text" (upper-cased as the compiler does, escapes as they
// stand), up to a # outside quotes.
std::vector<Token> Tokens(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    token.column = static_cast<int>(i) + 1;
    if (c == '"') {
      token.quoted = true;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        char ch = line[i];
        if (ch == '\\' && i + 1 < line.size()) {
          const char next = line[++i];
          if (next == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
            ch = static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
            i += 2;
          } else {
            ch = next;
          }
        } else if (ch >= 'a' && ch <= 'z') {
          ch = static_cast<char>(ch - 'a' + 'A');
        }
        token.text += ch;
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
             line[i] != '#')
        token.text += line[i++];
    }
    tokens.push_back(token);
  }
  return tokens;
}

std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc() || result.ptr != end || begin == end) return std::nullopt;
  return value;
}

std::string Show(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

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
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    bare.push_back(name);
  }
  return bare;
}

// One parameter line as the check sees it.
struct ParamLine {
  std::string name;
  int line = 0, column = 0, valueColumn = 0;
  const ParamSchema* schema = nullptr;
  std::optional<double> constant;  // a plain number
  bool text = false;
  std::string textValue;
};

class TimelineChecker {
 public:
  TimelineChecker(const std::string& file, const DefinedNames* names, std::vector<CheckMessage>& messages)
      : file_(file), names_(names), messages_(messages) {}

  void Line(int number, const std::string& line) {
    const std::vector<Token> tokens = Tokens(line);
    if (tokens.empty()) return;
    line_ = number;
    std::string keyword = tokens[0].text;
    if (tokens.size() >= 2 && tokens[1].text == "=" && !tokens[0].quoted) {
      Parameter(tokens);
      return;
    }
    if (tokens[0].quoted) return;
    if (keyword == "layer") {
      EndEffect();
      inLayer_ = true;
    } else if (keyword == "effect" && tokens.size() >= 3) {
      EndEffect();
      Effect(tokens[1], tokens[2]);
    } else if (keyword == "length" && inLayer_ && tokens.size() >= 2) {
      const std::optional<double> length = Number(tokens[1].text);
      if (length && std::llround(*length * 60) == 0)
        Report(tokens[1].column, false, "the layer is of zero length: it plays for a single frame");
    } else if (keyword == "depth" && inLayer_ && tokens.size() >= 2) {
      const std::optional<double> depth = Number(tokens[1].text);
      if (depth && *depth > kLastPlayedDepth)
        Report(tokens[1].column, true, "depth " + tokens[1].text + " is above " + std::to_string(kLastPlayedDepth) +
                                           ": the player draws depths 0 to " + std::to_string(kLastPlayedDepth) +
                                           " only, so this layer never plays");
    }
  }

  void Finish() { EndEffect(); }

 private:
  void Report(int column, bool error, const std::string& text) {
    messages_.push_back({file_, line_, column, error, text});
  }

  void Effect(const Token& commandToken, const Token& subToken) {
    std::string command = commandToken.text, sub = subToken.text;
    UpperCase(command);
    UpperCase(sub);
    params_.clear();
    command_ = FindCommandSchema(command, sub);
    if (command_ != nullptr) return;
    std::vector<std::string> commands, subs;
    for (const CommandSchema& entry : CommandSchemas()) {
      if (!ListHas(commands, entry.command)) commands.push_back(entry.command);
      if (command == entry.command) subs.push_back(entry.subCommand);
    }
    if (subs.empty()) {
      Report(commandToken.column, true, "unknown command \"" + command + "\"" + DidYouMean(command, commands) +
                                            "; the engine skips the effect");
    } else {
      Report(subToken.column, true, "unknown sub-command \"" + sub + "\" of " + command + DidYouMean(sub, subs) +
                                        "; the engine skips the effect");
    }
  }

  void Parameter(const std::vector<Token>& tokens) {
    if (command_ == nullptr) return;  // outside an effect (the compiler says so) or a skipped one
    std::string name = tokens[0].text;
    UpperCase(name);
    ParamLine param;
    param.name = name;
    param.line = line_;
    param.column = tokens[0].column;
    param.schema = FindParamSchema(*command_, name);
    if (param.schema == nullptr) {
      std::vector<std::string> known;
      for (const ParamSchema& entry : command_->params) known.push_back(entry.name);
      Report(param.column, true, "unknown parameter \"" + name + "\" of " + command_->command + " " +
                                     command_->subCommand + DidYouMean(name, known) + "; the engine ignores it");
      return;
    }
    for (const ParamLine& earlier : params_)
      if (earlier.name == name)
        Report(param.column, false, name + " is given twice in this effect (line " + std::to_string(earlier.line) +
                                        "); the later one wins");
    if (tokens.size() < 3) return;  // the compiler reports the missing value
    const Token& first = tokens[2];
    param.valueColumn = first.column;
    if (first.quoted) {
      param.text = true;
      param.textValue = first.text;
    } else {
      param.constant = Number(first.text);
    }
    Value(param, tokens);
    params_.push_back(param);
  }

  void Value(const ParamLine& param, const std::vector<Token>& tokens) {
    const ParamSchema& schema = *param.schema;
    const std::string& first = tokens[2].text;
    if (schema.kind == ParamKind::kText) {
      if (!param.text) {
        Report(param.valueColumn, true, param.name + " is a text (" + schema.meaning +
                                            "); write it in double quotes: the number is not read");
        return;
      }
      TextValue(param);
      return;
    }
    if (param.text) {
      Report(param.valueColumn, true, param.name + " is a " + ParamKindName(schema.kind) +
                                          "; a text gives it 0");
      return;
    }
    if (param.constant) {
      Range(param, *param.constant, param.valueColumn);
    } else if (first == "linear" || first == "spline") {
      Keys(param, tokens);
    }
  }

  void Range(const ParamLine& param, double value, int column) {
    const ParamSchema& schema = *param.schema;
    if (!HasRange(schema.lo, schema.hi)) return;
    if (value < schema.lo || value > schema.hi)
      Report(column, false, param.name + " = " + Show(value) + " is outside " + RangeText(schema.lo, schema.hi) +
                                " (" + schema.meaning + ")");
  }

  void Keys(const ParamLine& param, const std::vector<Token>& tokens) {
    double previous = -INFINITY;
    bool closed = false;
    for (size_t i = 3; i < tokens.size(); ++i) {
      const std::string& key = tokens[i].text;
      const size_t colon = key.find(':');
      if (colon == std::string::npos) break;  // min, max, text ... follow the keys
      const std::optional<double> place = Number(key.substr(0, colon));
      const std::optional<double> value = Number(key.substr(colon + 1));
      if (!place || !value) return;  // a form this check does not know; the compiler judges it
      if (closed) {
        Report(tokens[i].column, true, "a key after a key at the layer's end (above " + Show(kLastKeyPlace) +
                                           ") is never read");
        return;
      }
      if (*place < previous)
        Report(tokens[i].column, false, "keys out of order: " + Show(*place) + " comes after " + Show(previous));
      if (*place < 0 || *place > 1)
        Report(tokens[i].column, false, "a key at " + Show(*place) + " lies outside the layer (0 to 1)");
      Range(param, *value, tokens[i].column);
      previous = *place;
      closed = *place > kLastKeyPlace;
    }
  }

  void TextValue(const ParamLine& param) {
    const ParamSchema& schema = *param.schema;
    const std::string& text = param.textValue;
    if (schema.names == NameKind::kWord) {
      const std::vector<std::string> words = SchemaWords(schema.words);
      if (!ListHas(words, text))
        Report(param.valueColumn, true, "\"" + text + "\" is not one of " + schema.words + DidYouMean(text, words));
      return;
    }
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
    const bool found = exact ? ListHas(*defined, text) : !text.empty() && AnyContains(*defined, text);
    if (!found)
      Report(param.valueColumn, true, std::string("no ") + what + (exact ? " is named \"" : "'s name contains \"") +
                                          text + "\"" + DidYouMean(text, BareNames(*defined)) +
                                          "; the command does nothing");
  }

  // Checks that need every parameter of the effect.
  void EndEffect() {
    if (command_ != nullptr && std::string(command_->command) == "GL" && std::string(command_->subCommand) == "STATE") {
      const ParamLine* name = nullptr;
      const ParamLine* value = nullptr;
      for (const ParamLine& param : params_) {
        if (param.name == "NAME") name = &param;
        if (param.name == "VALUE") value = &param;
      }
      if (name != nullptr && value != nullptr && value->constant) {
        for (const GlStateSchema& state : GlStateSchemas()) {
          if (name->textValue != state.name) continue;
          const double v = std::string(state.name) == "ALPHA" ? *value->constant : std::nearbyint(*value->constant);
          if (v < state.lo || v > state.hi)
            messages_.push_back({file_, value->line, value->valueColumn, false,
                                 "GL STATE " + std::string(state.name) + " knows the values " + state.values +
                                     "; " + Show(*value->constant) + " does nothing"});
        }
      }
    }
    command_ = nullptr;
    params_.clear();
  }

  const std::string& file_;
  const DefinedNames* names_;
  std::vector<CheckMessage>& messages_;
  int line_ = 0;
  bool inLayer_ = false;
  const CommandSchema* command_ = nullptr;
  std::vector<ParamLine> params_;
};

}  // namespace

void CheckTimelineText(const std::string& file, const std::string& text, const DefinedNames* names,
                       std::vector<CheckMessage>& messages) {
  TimelineChecker checker(file, names, messages);
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    checker.Line(++number, text.substr(start, end - start));
    start = end + 1;
  }
  checker.Finish();
}
