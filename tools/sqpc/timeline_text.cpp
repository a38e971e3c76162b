#include "timeline_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "base/constants.h"

namespace {

constexpr double kNoLimit = 1e30;

// ---------------------------------------------------------------- binary writer

struct SqpWriter {
  std::vector<uint8_t>& out;
  void Byte(int value) { out.push_back(static_cast<uint8_t>(value)); }
  void Int(int32_t value) {
    for (int i = 0; i < 4; ++i) Byte((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  }
  void Double(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) Byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
  void Line(const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    Byte('\r');
    Byte('\n');
  }
};

struct Key {
  double fraction, value;
};

struct Param {
  std::string name;
  int mode = 0;
  double value = 0, frequency = 0, amplitude = 0, offset = 0, phaseDegrees = 0;
  double minValue = -kNoLimit, maxValue = kNoLimit;
  std::vector<Key> keys;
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
  bool enabled = true;
  std::vector<Effect> effects;
};

struct Timeline {
  std::string name = "TIMELINE";
  double start = 0, end = 0;
  std::vector<double> marks;
  std::vector<Layer> layers;
};

void WriteTimeline(const Timeline& timeline, std::vector<uint8_t>& bytes) {
  SqpWriter w{bytes};
  w.Line("GLZEPH TIMELINE");
  w.Line("1");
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
    w.Byte(layer.enabled ? 1 : 0);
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
        w.Byte(static_cast<int>(p.keys.size()));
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

// ---------------------------------------------------------------- text reader

struct Tokens {
  std::vector<std::string> words;
  std::vector<bool> quoted;
};

bool Tokenize(const std::string& line, Tokens& tokens, std::string& problem) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        problem = "unterminated quoted text";
        return false;
      }
      tokens.words.push_back(line.substr(i + 1, close - i - 1));
      tokens.quoted.push_back(true);
      i = close + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#') ++end;
      tokens.words.push_back(line.substr(i, end - i));
      tokens.quoted.push_back(false);
      i = end;
    }
  }
  return true;
}

struct ParseFailure {
  std::string message;
};

double Number(const std::string& word) {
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

bool YesNo(const std::string& word) {
  if (word == "yes") return true;
  if (word == "no") return false;
  throw ParseFailure{"expected yes or no, not \"" + word + "\""};
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// "NAME = <value> [min X] [max Y] [text "T"]"
Param ParseParam(const Tokens& t) {
  Param p;
  p.name = Upper(t.words[0]);
  if (t.words.size() < 3 || t.words[1] != "=") throw ParseFailure{"a parameter reads NAME = value"};
  size_t i = 2;
  auto next = [&](const char* what) -> const std::string& {
    if (i >= t.words.size()) throw ParseFailure{std::string("missing ") + what};
    return t.words[i++];
  };
  const std::string kind = t.words[i];
  if (t.quoted[i]) {
    p.text = Upper(t.words[i++]);
  } else if (kind == "linear" || kind == "spline") {
    p.mode = kind == "linear" ? 1 : 2;
    ++i;
    while (i < t.words.size() && t.words[i].find(':') != std::string::npos) {
      const std::string& pair = t.words[i++];
      const size_t colon = pair.find(':');
      p.keys.push_back({Number(pair.substr(0, colon)), Number(pair.substr(colon + 1))});
    }
    if (p.keys.empty() || p.keys.size() > 255)
      throw ParseFailure{"keys are 1 to 255 pairs fraction:value"};
  } else if (kind == "sine") {
    p.mode = 3;
    ++i;
  } else if (kind == "spectrum") {
    p.mode = 100;
    ++i;
  } else if (kind == "mode") {
    ++i;
    p.mode = Integer(next("a mode"), 0, 255);
  } else {
    p.value = Number(next("a value"));
  }
  while (i < t.words.size()) {
    const std::string& word = t.words[i++];
    if (word == "min") p.minValue = Number(next("a minimum"));
    else if (word == "max") p.maxValue = Number(next("a maximum"));
    else if (word == "text") p.text = Upper(next("a text"));
    else if (word == "value") p.value = Number(next("a value"));
    else if (word == "freq" || word == "band") p.frequency = Number(next("a frequency"));
    else if (word == "amp") p.amplitude = Number(next("an amplitude"));
    else if (word == "offset") p.offset = Number(next("an offset"));
    else if (word == "phase") p.phaseDegrees = Number(next("a phase"));
    // The band width is kept in the phase field, which the file holds in degrees.
    else if (word == "width") p.phaseDegrees = Number(next("a width")) * 180 / kPi;
    else throw ParseFailure{"unknown word \"" + word + "\""};
  }
  return p;
}

void ParseLine(const Tokens& t, Timeline& timeline) {
  const std::string& word = t.words[0];
  Layer* layer = timeline.layers.empty() ? nullptr : &timeline.layers.back();
  Effect* effect = layer && !layer->effects.empty() ? &layer->effects.back() : nullptr;
  auto argument = [&](size_t n) -> const std::string& {
    if (t.words.size() <= n) throw ParseFailure{"\"" + word + "\" needs a value"};
    return t.words[n];
  };
  auto needLayer = [&]() -> Layer& {
    if (layer == nullptr) throw ParseFailure{"\"" + word + "\" outside a layer"};
    if (effect != nullptr) throw ParseFailure{"layer settings come before the layer's effects"};
    return *layer;
  };
  if (t.words.size() >= 2 && t.words[1] == "=") {
    if (effect == nullptr) throw ParseFailure{"a parameter outside an effect"};
    if (effect->params.size() == 255) throw ParseFailure{"an effect holds at most 255 parameters"};
    effect->params.push_back(ParseParam(t));
  } else if (word == "timeline") {
    timeline.name = Upper(argument(1));
  } else if (word == "start" && layer == nullptr) {
    timeline.start = Number(argument(1));
  } else if (word == "end" && layer == nullptr) {
    timeline.end = Number(argument(1));
  } else if (word == "mark" && layer == nullptr) {
    timeline.marks.push_back(Number(argument(1)));
  } else if (word == "layer") {
    timeline.layers.push_back(Layer{});
    timeline.layers.back().name = t.words.size() > 1 ? argument(1) : "";
  } else if (word == "start") {
    needLayer().start = Number(argument(1));
  } else if (word == "length") {
    needLayer().length = Number(argument(1));
  } else if (word == "offset") {
    needLayer().offset = Number(argument(1));
  } else if (word == "depth") {
    needLayer().depth = Integer(argument(1), 0, 255);
  } else if (word == "scale") {
    needLayer().scale = Number(argument(1));
  } else if (word == "enabled") {
    needLayer().enabled = YesNo(argument(1));
  } else if (word == "effect") {
    if (layer == nullptr) throw ParseFailure{"an effect outside a layer"};
    if (layer->effects.size() == 255) throw ParseFailure{"a layer holds at most 255 effects"};
    layer->effects.push_back(Effect{Upper(argument(1)), t.words.size() > 2 ? Upper(argument(2)) : "", {}});
  } else {
    throw ParseFailure{"unknown word \"" + word + "\""};
  }
}

// ---------------------------------------------------------------- decompiler helpers

std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string Seconds(int32_t frames) { return Format(frames / 60.0); }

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

std::string DecompileTimeline(const Sequence& sequence) {
  std::ostringstream out;
  out << "timeline \"" << sequence.name << "\"\n"
      << "start " << Seconds(sequence.startFrame) << "\n"
      << "end " << Seconds(sequence.endFrame) << "\n";
  for (int16_t mark : sequence.marks) out << "mark " << Seconds(mark) << "\n";
  for (const SequenceLayer& layer : sequence.layers) {
    out << "\nlayer\n"
        << "  start " << Seconds(layer.startFrame) << "\n"
        << "  length " << Seconds(layer.length) << "\n";
    if (layer.timeOffset != 0) out << "  offset " << Seconds(layer.timeOffset) << "\n";
    out << "  depth " << layer.depth << "\n";
    if (layer.timeScale != 1) out << "  scale " << Format(layer.timeScale) << "\n";
    if (!layer.enabled) out << "  enabled no\n";
    for (const SequenceEffect& effect : layer.effects) {
      out << "  effect " << effect.command << " " << effect.subCommand << "\n";
      for (const EffectParam& p : effect.params) {
        out << "    " << p.name << " = ";
        switch (p.mode) {
          case 0:
            out << (p.text.empty() || p.value != 0 ? Format(p.value) : "\"" + p.text + "\"");
            break;
          case 1:
          case 2:
            out << (p.mode == 1 ? "linear" : "spline");
            for (int32_t k = 0; k < p.track.count; ++k)
              out << " " << Format(p.track.keys[k].time / (layer.length + 1.0)) << ":"
                  << Format(p.track.keys[k].value[0]);
            break;
          case 3:
            out << "sine freq " << Format(p.frequency) << " amp " << Format(p.amplitude)
                << " offset " << Format(p.offset) << " phase " << Format(p.phase * 180 / kPi);
            break;
          case 100:
            out << "spectrum band " << Format(p.frequency) << " width " << Format(p.phase)
                << " amp " << Format(p.amplitude) << " offset " << Format(p.offset);
            break;
          default:
            out << "mode " << p.mode << " value " << Format(p.value);
        }
        if (p.minValue > -kNoLimit / 2) out << " min " << Format(p.minValue);
        if (p.maxValue < kNoLimit / 2) out << " max " << Format(p.maxValue);
        if (!p.text.empty() && !(p.mode == 0 && p.value == 0)) out << " text \"" << p.text << "\"";
        out << "\n";
      }
    }
  }
  return out.str();
}
