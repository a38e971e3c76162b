#include "timeline_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/constants.h"
#include "base/sequence_format.h"
#include "data/byte_reader.h"

namespace {

constexpr double kNoLimit = 1e30;
// The first two lines of every file; the engine skips them.
constexpr const char* kSignature = "GLZEPH TIMELINE";
constexpr const char* kVersion = "1";
constexpr uint64_t kQuietNan = 0x7FF8000000000000;
constexpr uint64_t kSignBit = 0x8000000000000000;

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Doubles are compared as the bytes they become: -0 is not 0, and a NaN equals its own bits.
bool Same(double a, double b) { return Bits(a) == Bits(b); }

// ---------------------------------------------------------------- the file's fields

struct Key {
  double fraction, value;
};

struct Param {
  std::string name;
  int mode = kParamConstant;
  double value = 0, frequency = 0, amplitude = 0, offset = 0, phaseDegrees = 0;
  double minValue = -kNoLimit, maxValue = kNoLimit;
  std::vector<Key> keys;
  // The key count byte when it says more than the keys that follow (a key above the list's end
  // fraction came early); -1: the number of keys.
  int keyCount = -1;
  std::string text;
};

struct Effect {
  std::string command, subCommand;
  std::vector<Param> params;
};

struct Layer {
  std::string name;
  double start = 0, offset = 0, length = 0, scale = 1;
  int depth = 0;
  int enabled = 1;
  std::vector<Effect> effects;
};

struct Timeline {
  std::string name = "TIMELINE";
  double start = 0, end = 0;
  std::vector<double> marks;
  std::vector<Layer> layers;
};

int KeyCount(const Param& p) {
  return p.keyCount >= 0 ? p.keyCount : static_cast<int>(p.keys.size());
}

// ---------------------------------------------------------------- binary writer

struct SqpWriter {
  std::vector<uint8_t>& out;
  void Byte(int value) { out.push_back(static_cast<uint8_t>(value)); }
  void Int(int32_t value) {
    for (int i = 0; i < 4; ++i) Byte((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  }
  void Double(double value) {
    const uint64_t bits = Bits(value);
    for (int i = 0; i < 8; ++i) Byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
  void Line(const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    Byte('\r');
    Byte('\n');
  }
};

void WriteTimeline(const Timeline& timeline, std::vector<uint8_t>& bytes) {
  SqpWriter w{bytes};
  w.Line(kSignature);
  w.Line(kVersion);
  w.Double(timeline.start);
  w.Line("");
  w.Double(0);
  w.Double(timeline.end);
  w.Double(0);
  w.Line(timeline.name);
  w.Int(static_cast<int32_t>(timeline.marks.size()));
  for (double mark : timeline.marks) w.Double(mark);
  w.Int(0);
  w.Int(static_cast<int32_t>(timeline.layers.size()));
  for (const Layer& layer : timeline.layers) {
    w.Line(layer.name);
    w.Int(0);
    w.Double(layer.start);
    w.Double(layer.offset);
    w.Double(layer.length);
    w.Byte(layer.depth);
    w.Byte(0);
    w.Byte(0);
    w.Double(layer.scale);
    w.Byte(layer.enabled);
    w.Byte(static_cast<int>(layer.effects.size()));
    for (const Effect& effect : layer.effects) {
      w.Line(effect.command);
      w.Line(effect.subCommand);
      w.Byte(static_cast<int>(effect.params.size()));
      for (const Param& p : effect.params) {
        w.Line(p.name);
        w.Byte(p.mode);
        w.Double(p.value);
        w.Double(p.frequency);
        w.Double(p.amplitude);
        w.Double(p.offset);
        w.Double(p.phaseDegrees);
        w.Byte(KeyCount(p));
        for (const Key& key : p.keys) {
          w.Double(key.fraction);
          w.Double(key.value);
        }
        w.Double(p.minValue);
        w.Double(p.maxValue);
        w.Line(p.text);
      }
    }
  }
}

// ---------------------------------------------------------------- texts

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Quoted text. Escapes give a byte as it stands: \" \\ and \xHH. upperCased: the compiler
// upper-cases the plain letters of this text, so lower-case ones are written as escapes.
std::string Quote(const std::string& text, bool upperCased) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < ' ' || byte >= 0x7F || (upperCased && UpperChar(c) != c)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// ---------------------------------------------------------------- binary reader

// Reads the fields where the engine's loader finds them, but keeps them as they stand: whole
// doubles, lines with their case and length. What the compiler would not write back the same is
// noted as a problem.
struct SqpReader {
  ByteReader bytes;
  std::vector<std::string>& problems;

  void Problem(size_t at, const std::string& what) {
    if (!bytes.exhausted) problems.push_back("byte " + std::to_string(at) + ": " + what);
  }

  // Bytes up to a CR and the one byte after it, which the compiler writes as LF.
  std::string Line() {
    std::string line;
    while (bytes.Has(1)) {
      const char c = static_cast<char>(bytes.U8());
      if (c != '\r') {
        line.push_back(c);
        continue;
      }
      if (!bytes.Has(1)) break;
      const size_t at = bytes.position;
      const int after = bytes.U8();
      if (after != '\n')
        Problem(at, "a line ends with CR and byte " + std::to_string(after) + ", not CR LF");
      return line;
    }
    bytes.exhausted = true;
    return line;
  }

  void SkippedLine(const char* expected, const char* what) {
    const size_t at = bytes.position;
    const std::string line = Line();
    if (line != expected)
      Problem(at,
              std::string(what) + " is " + Quote(line, false) + ", not " + Quote(expected, false));
  }
  void SkippedDouble(const char* what) {
    const size_t at = bytes.position;
    const double value = bytes.F64();
    if (!Same(value, 0)) Problem(at, std::string(what) + " is not 0");
  }
  void SkippedInt(const char* what) {
    const size_t at = bytes.position;
    if (bytes.I32() != 0) Problem(at, std::string(what) + " is not 0");
  }
  void SkippedByte(const char* what) {
    const size_t at = bytes.position;
    if (bytes.U8() != 0) Problem(at, std::string(what) + " is not 0");
  }
};

Param ReadParam(SqpReader& r) {
  Param p;
  p.name = r.Line();
  p.mode = r.bytes.U8();
  p.value = r.bytes.F64();
  p.frequency = r.bytes.F64();
  p.amplitude = r.bytes.F64();
  p.offset = r.bytes.F64();
  p.phaseDegrees = r.bytes.F64();
  const int keyCount = r.bytes.U8();
  for (int k = 0; k < keyCount; ++k) {
    const double fraction = r.bytes.F64();
    p.keys.push_back({fraction, r.bytes.F64()});
    if (fraction > kKeyListEndFraction) break;
  }
  if (keyCount != static_cast<int>(p.keys.size())) p.keyCount = keyCount;
  p.minValue = r.bytes.F64();
  p.maxValue = r.bytes.F64();
  p.text = r.Line();
  return p;
}

Layer ReadLayer(SqpReader& r) {
  Layer layer;
  layer.name = r.Line();
  r.SkippedInt("the number after the layer name");
  layer.start = r.bytes.F64();
  layer.offset = r.bytes.F64();
  layer.length = r.bytes.F64();
  layer.depth = r.bytes.U8();
  r.SkippedByte("the first byte after the depth");
  r.SkippedByte("the second byte after the depth");
  layer.scale = r.bytes.F64();
  layer.enabled = r.bytes.U8();
  layer.effects.resize(r.bytes.U8());
  for (Effect& effect : layer.effects) {
    effect.command = r.Line();
    effect.subCommand = r.Line();
    const int paramCount = r.bytes.U8();
    for (int p = 0; p < paramCount && !r.bytes.exhausted; ++p)
      effect.params.push_back(ReadParam(r));
  }
  return layer;
}

Timeline ReadTimeline(SqpReader& r) {
  Timeline timeline;
  r.SkippedLine(kSignature, "the first line");
  r.SkippedLine(kVersion, "the second line");
  timeline.start = r.bytes.F64();
  r.SkippedLine("", "the line after the start time");
  r.SkippedDouble("the number before the end time");
  timeline.end = r.bytes.F64();
  r.SkippedDouble("the number after the end time");
  timeline.name = r.Line();
  const size_t markCountAt = r.bytes.position;
  const int32_t markCount = r.bytes.I32();
  if (markCount < 0)
    r.Problem(markCountAt, "the mark count " + std::to_string(markCount) + " is negative");
  for (int32_t m = 0; m < markCount && r.bytes.Has(8); ++m) timeline.marks.push_back(r.bytes.F64());
  if (markCount > 0 && timeline.marks.size() < static_cast<size_t>(markCount))
    r.bytes.exhausted = true;
  r.SkippedInt("the number after the marks");
  const size_t layerCountAt = r.bytes.position;
  const int32_t layerCount = r.bytes.I32();
  if (layerCount < 0)
    r.Problem(layerCountAt, "the layer count " + std::to_string(layerCount) + " is negative");
  for (int32_t l = 0; l < layerCount && !r.bytes.exhausted; ++l) {
    Layer layer = ReadLayer(r);
    if (r.bytes.exhausted)
      break;  // as in the engine, a layer cut by the end of the data is dropped
    timeline.layers.push_back(std::move(layer));
  }
  if (r.bytes.exhausted) {
    r.problems.push_back("byte " + std::to_string(r.bytes.size) + ": the data ends early; " +
                         std::to_string(timeline.layers.size()) + " of " +
                         std::to_string(layerCount) + " layers are complete");
  } else if (r.bytes.Remaining() > 0) {
    const size_t rest = r.bytes.Remaining();
    r.Problem(r.bytes.position,
              std::to_string(rest) + (rest == 1 ? " byte" : " bytes") + " after the last layer");
  }
  return timeline;
}

// ---------------------------------------------------------------- numbers and words in text

std::string Upper(std::string text) {
  for (char& c : text) c = UpperChar(c);
  return text;
}

// Every double has a text that reads back to its bytes: the shortest decimal that does, "inf",
// "-inf", "nan" and "-nan" for the usual quiet NaNs, "nan(0x...)" with all 64 bits for others.
std::string Format(double value) {
  const uint64_t bits = Bits(value);
  if (std::isnan(value)) {
    if (bits == kQuietNan) return "nan";
    if (bits == (kQuietNan | kSignBit)) return "-nan";
    char text[32];
    std::snprintf(text, sizeof text, "nan(0x%016llX)", static_cast<unsigned long long>(bits));
    return text;
  }
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

struct ParseFailure {
  std::string message;
};

double Number(const std::string& word) {
  if (word == "inf") return HUGE_VAL;
  if (word == "-inf") return -HUGE_VAL;
  if (word == "nan") return FromBits(kQuietNan);
  if (word == "-nan") return FromBits(kQuietNan | kSignBit);
  if (word.size() > 7 && word.compare(0, 6, "nan(0x") == 0 && word.back() == ')') {
    uint64_t bits = 0;
    const char* first = word.data() + 6;
    const char* last = word.data() + word.size() - 1;
    const auto result = std::from_chars(first, last, bits, 16);
    if (result.ec == std::errc() && result.ptr == last && std::isnan(FromBits(bits)))
      return FromBits(bits);
    throw ParseFailure{"\"" + word + "\" is not the bits of a NaN"};
  }
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(value))
    throw ParseFailure{"\"" + word + "\" is not a number"};
  return value;
}

int Integer(const std::string& word, int low, int high) {
  const double value = Number(word);
  if (value != std::floor(value) || value < low || value > high)
    throw ParseFailure{"\"" + word + "\" must be a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high)};
  return static_cast<int>(value);
}

// A name (command, sub-command, parameter) bare when it reads back as itself, else quoted.
std::string Name(const std::string& name) {
  bool bare = !name.empty() && name != "=";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    bare = bare && byte > ' ' && byte < 0x7F && c != '"' && c != '#' && UpperChar(c) == c;
  }
  return bare ? name : Quote(name, true);
}

// ---------------------------------------------------------------- text reader

struct Tokens {
  std::vector<std::string> words;  // quoted texts with their escapes resolved
  std::vector<std::string> upper;  // the same with the plain letters upper-cased
  std::vector<bool> quoted;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text from the opening quote at i; i ends after the closing quote.
bool QuotedWord(const std::string& line, size_t& i, Tokens& tokens, std::string& problem) {
  std::string word, upper;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    char c = line[i];
    if (c != '\\') {
      word += c;
      upper += UpperChar(c);
      continue;
    }
    const char kind = i + 1 < line.size() ? line[i + 1] : '\0';
    if (kind == '"' || kind == '\\') {
      c = kind;
      i += 1;
    } else if (kind == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
               HexDigit(line[i + 3]) >= 0) {
      c = static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
      i += 3;
    } else {
      problem = "unknown escape in quoted text (known: \\\" \\\\ \\xHH)";
      return false;
    }
    word += c;
    upper += c;
  }
  if (i >= line.size()) {
    problem = "unterminated quoted text";
    return false;
  }
  ++i;
  tokens.words.push_back(word);
  tokens.upper.push_back(upper);
  tokens.quoted.push_back(true);
  return true;
}

bool Tokenize(const std::string& line, Tokens& tokens, std::string& problem) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      if (!QuotedWord(line, i, tokens, problem)) return false;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#') ++end;
      tokens.words.push_back(line.substr(i, end - i));
      tokens.upper.push_back(Upper(tokens.words.back()));
      tokens.quoted.push_back(false);
      i = end;
    }
  }
  for (const std::string& word : tokens.words) {
    if (word.find('\r') != std::string::npos) {
      problem = "a text cannot hold a CR: in the file it ends the line";
      return false;
    }
  }
  return true;
}

// Pairs fraction:value from word i on.
void ParseKeys(const Tokens& t, size_t& i, Param& p) {
  const size_t before = p.keys.size();
  while (i < t.words.size() && !t.quoted[i] && t.words[i].find(':') != std::string::npos) {
    const std::string& pair = t.words[i++];
    const size_t colon = pair.find(':');
    p.keys.push_back({Number(pair.substr(0, colon)), Number(pair.substr(colon + 1))});
  }
  if (p.keys.size() == before || p.keys.size() > 255)
    throw ParseFailure{"keys are 1 to 255 pairs fraction:value"};
}

// "NAME = <value> [min X] [max Y] [text "T"] ..."
Param ParseParam(const Tokens& t) {
  Param p;
  p.name = t.upper[0];
  if (t.words.size() < 3) throw ParseFailure{"a parameter reads NAME = value"};
  size_t i = 2;
  auto next = [&](const char* what) -> size_t {
    if (i >= t.words.size()) throw ParseFailure{std::string("missing ") + what};
    return i++;
  };
  const std::string kind = t.words[i];
  if (t.quoted[i]) {
    p.text = t.upper[i++];
  } else if (kind == "linear" || kind == "spline") {
    p.mode = kind == "linear" ? kParamLinearKeys : kParamSplineKeys;
    ++i;
    ParseKeys(t, i, p);
  } else if (kind == "sine") {
    p.mode = kParamSine;
    ++i;
  } else if (kind == "spectrum") {
    p.mode = kParamSpectrum;
    ++i;
  } else if (kind == "mode") {
    ++i;
    p.mode = Integer(t.words[next("a mode")], 0, 255);
  } else {
    p.value = Number(t.words[next("a value")]);
  }
  while (i < t.words.size()) {
    const std::string& word = t.words[i];
    if (t.quoted[i++]) throw ParseFailure{"unexpected text \"" + word + "\""};
    if (word == "min") p.minValue = Number(t.words[next("a minimum")]);
    else if (word == "max") p.maxValue = Number(t.words[next("a maximum")]);
    else if (word == "text") p.text = t.upper[next("a text")];
    else if (word == "value") p.value = Number(t.words[next("a value")]);
    else if (word == "freq" || word == "band") p.frequency = Number(t.words[next("a frequency")]);
    else if (word == "amp") p.amplitude = Number(t.words[next("an amplitude")]);
    else if (word == "offset") p.offset = Number(t.words[next("an offset")]);
    else if (word == "phase") p.phaseDegrees = Number(t.words[next("a phase")]);
    // The band width is kept in the phase field, which the file holds in degrees.
    else if (word == "width") p.phaseDegrees = Number(t.words[next("a width")]) * 180 / kPi;
    else if (word == "keys") ParseKeys(t, i, p);
    else if (word == "keycount") p.keyCount = Integer(t.words[next("a key count")], 0, 255);
    else throw ParseFailure{"unknown word \"" + word + "\""};
  }
  if (p.keyCount >= 0 && p.keyCount < static_cast<int>(p.keys.size()))
    throw ParseFailure{"keycount " + std::to_string(p.keyCount) + " is below the " +
                       std::to_string(p.keys.size()) + " keys given"};
  return p;
}

void ParseLine(const Tokens& t, Timeline& timeline) {
  const std::string& word = t.words[0];
  Layer* layer = timeline.layers.empty() ? nullptr : &timeline.layers.back();
  Effect* effect = layer && !layer->effects.empty() ? &layer->effects.back() : nullptr;
  auto argument = [&](size_t n) -> size_t {
    if (t.words.size() <= n) throw ParseFailure{"\"" + word + "\" needs a value"};
    return n;
  };
  auto needLayer = [&]() -> Layer& {
    if (layer == nullptr) throw ParseFailure{"\"" + word + "\" outside a layer"};
    if (effect != nullptr) throw ParseFailure{"layer settings come before the layer's effects"};
    return *layer;
  };
  if (t.words.size() >= 2 && t.words[1] == "=" && !t.quoted[1]) {
    if (effect == nullptr) throw ParseFailure{"a parameter outside an effect"};
    if (effect->params.size() == 255) throw ParseFailure{"an effect holds at most 255 parameters"};
    effect->params.push_back(ParseParam(t));
  } else if (t.quoted[0]) {
    throw ParseFailure{"a line starts with a keyword, not with \"" + word + "\""};
  } else if (word == "timeline") {
    timeline.name = t.upper[argument(1)];
  } else if (word == "start" && layer == nullptr) {
    timeline.start = Number(t.words[argument(1)]);
  } else if (word == "end" && layer == nullptr) {
    timeline.end = Number(t.words[argument(1)]);
  } else if (word == "mark" && layer == nullptr) {
    timeline.marks.push_back(Number(t.words[argument(1)]));
  } else if (word == "layer") {
    timeline.layers.push_back(Layer{});
    timeline.layers.back().name = t.words.size() > 1 ? t.words[1] : "";
  } else if (word == "start") {
    needLayer().start = Number(t.words[argument(1)]);
  } else if (word == "length") {
    needLayer().length = Number(t.words[argument(1)]);
  } else if (word == "offset") {
    needLayer().offset = Number(t.words[argument(1)]);
  } else if (word == "depth") {
    needLayer().depth = Integer(t.words[argument(1)], 0, 255);
  } else if (word == "scale") {
    needLayer().scale = Number(t.words[argument(1)]);
  } else if (word == "enabled") {
    // yes and no, or the byte itself (the engine takes any non-zero byte as yes).
    const std::string& value = t.words[argument(1)];
    needLayer().enabled = value == "yes" ? 1 : value == "no" ? 0 : Integer(value, 0, 255);
  } else if (word == "effect") {
    if (layer == nullptr) throw ParseFailure{"an effect outside a layer"};
    if (layer->effects.size() == 255) throw ParseFailure{"a layer holds at most 255 effects"};
    layer->effects.push_back(
        Effect{t.upper[argument(1)], t.words.size() > 2 ? t.upper[2] : "", {}});
  } else {
    throw ParseFailure{"unknown word \"" + word + "\""};
  }
}

// ---------------------------------------------------------------- text writer

std::string Keys(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += " " + Format(key.fraction) + ":" + Format(key.value);
  return text;
}

// The band width reads best in the engine's unit; the phase in degrees is written instead when
// no width converts back to exactly the same degrees.
std::string BandWidth(double degrees) {
  const std::string width = Format(degrees * kPi / 180);
  return Same(Number(width) * 180 / kPi, degrees) ? " width " + width : " phase " + Format(degrees);
}

void WriteParam(std::ostringstream& out, const Param& p) {
  out << "    " << Name(p.name) << " =";
  bool valueShown = false, waveShown = false, keysShown = false, textShown = false;
  if (p.mode == kParamConstant && Same(p.value, 0) && !p.text.empty()) {
    out << " " << Quote(p.text, true);
    valueShown = textShown = true;
  } else if (p.mode == kParamConstant) {
    out << " " << Format(p.value);
    valueShown = true;
  } else if ((p.mode == kParamLinearKeys || p.mode == kParamSplineKeys) && !p.keys.empty()) {
    out << (p.mode == kParamLinearKeys ? " linear" : " spline") << Keys(p.keys);
    keysShown = true;
  } else if (p.mode == kParamSine) {
    out << " sine freq " << Format(p.frequency) << " amp " << Format(p.amplitude) << " offset "
        << Format(p.offset) << " phase " << Format(p.phaseDegrees);
    waveShown = true;
  } else if (p.mode == kParamSpectrum) {
    out << " spectrum band " << Format(p.frequency) << BandWidth(p.phaseDegrees) << " amp "
        << Format(p.amplitude) << " offset " << Format(p.offset);
    waveShown = true;
  } else {
    out << " mode " << p.mode;
  }
  // Fields the mode does not use are still in the file.
  if (!valueShown && !Same(p.value, 0)) out << " value " << Format(p.value);
  if (!waveShown) {
    if (!Same(p.frequency, 0)) out << " freq " << Format(p.frequency);
    if (!Same(p.amplitude, 0)) out << " amp " << Format(p.amplitude);
    if (!Same(p.offset, 0)) out << " offset " << Format(p.offset);
    if (!Same(p.phaseDegrees, 0)) out << " phase " << Format(p.phaseDegrees);
  }
  if (!keysShown && !p.keys.empty()) out << " keys" << Keys(p.keys);
  if (p.keyCount >= 0) out << " keycount " << p.keyCount;
  if (!Same(p.minValue, -kNoLimit)) out << " min " << Format(p.minValue);
  if (!Same(p.maxValue, kNoLimit)) out << " max " << Format(p.maxValue);
  if (!textShown && !p.text.empty()) out << " text " << Quote(p.text, true);
  out << "\n";
}

std::string WriteText(const Timeline& timeline) {
  std::ostringstream out;
  out << "timeline " << Quote(timeline.name, true) << "\n"
      << "start " << Format(timeline.start) << "\n"
      << "end " << Format(timeline.end) << "\n";
  for (double mark : timeline.marks) out << "mark " << Format(mark) << "\n";
  for (const Layer& layer : timeline.layers) {
    out << "\nlayer" << (layer.name.empty() ? "" : " " + Quote(layer.name, false)) << "\n"
        << "  start " << Format(layer.start) << "\n"
        << "  length " << Format(layer.length) << "\n";
    if (!Same(layer.offset, 0)) out << "  offset " << Format(layer.offset) << "\n";
    out << "  depth " << layer.depth << "\n";
    if (!Same(layer.scale, 1)) out << "  scale " << Format(layer.scale) << "\n";
    if (layer.enabled == 0) out << "  enabled no\n";
    else if (layer.enabled != 1) out << "  enabled " << layer.enabled << "\n";
    for (const Effect& effect : layer.effects) {
      out << "  effect " << Name(effect.command) << " " << Name(effect.subCommand) << "\n";
      for (const Param& p : effect.params) WriteParam(out, p);
    }
  }
  return out.str();
}

}  // namespace

bool CompileTimeline(const std::string& text, std::vector<uint8_t>& bytes, TimelineError& error) {
  Timeline timeline;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Tokens tokens;
    std::string problem;
    if (!Tokenize(line, tokens, problem)) {
      error = {number, problem};
      return false;
    }
    if (tokens.words.empty()) continue;
    try {
      ParseLine(tokens, timeline);
    } catch (const ParseFailure& failure) {
      error = {number, failure.message};
      return false;
    }
  }
  bytes.clear();
  WriteTimeline(timeline, bytes);
  return true;
}

std::string DecompileTimeline(const uint8_t* data, size_t size,
                              std::vector<std::string>& problems) {
  problems.clear();
  SqpReader reader{ByteReader(data, size), problems};
  return WriteText(ReadTimeline(reader));
}
