/*
 * Reads a timeline's text form into a Timeline and writes a Timeline back as text. Tokenize splits
 * each line into bare words and quoted texts with their escapes resolved. LineParser::Statement
 * then applies the words to the timeline, to its last layer, or to that layer's last effect, so
 * order matters: layer settings come before the layer's effects, and parameters follow an effect.
 * After the last line, CheckWholeTimeline tests rules that span lines. TextWriter goes the other
 * way, writing only what differs from defaults and quoting texts so they read back as the same
 * bytes.
 */
#include "timeline_text.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/constants.h"
#include "base/sequence_format.h"
#include "base/text_case.h"
#include "data/convert.h"
#include "text_numbers.h"
#include "timeline_binary.h"

namespace {

constexpr char kCr = '\r';

// ---------------------------------------------------------------- texts

// Quoted text. Escapes give a byte as it stands: \" \\ and \xHH. upperCased: the compiler
// upper-cases the plain letters of this text, so lower-case ones are written as escapes. The byte
// after a CR (a line end other than CR LF) is always escaped, so it reads as a line end.
std::string Quote(const std::string& text, bool upperCased) {
  std::string out = "\"";
  char previous = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < ' ' || byte >= 0x7F || (upperCased && UpperCaseLetter(c) != c) || previous == kCr) {
      char escape[8];
      // Two upper-case hex digits of the unsigned byte, so a CR gives \x0D; the 8-byte buffer
      // holds the four characters and the terminator.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
    previous = c;
  }
  return out + "\"";
}

// A name (command, sub-command, parameter) bare when it reads back as itself, else quoted.
std::string Name(const std::string& name) {
  // An empty name would be no word at all, and a bare = as a command would make Statement read the
  // effect line as a parameter.
  bool bare = !name.empty() && name != "=";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A name stays bare only when it has printable non-space ASCII, no quote or # (either would
    // start a quoted text or a comment), and nothing the reader would upper-case.
    bare = bare && byte > ' ' && byte < 0x7F && c != '"' && c != '#' && UpperCaseLetter(c) == c;
  }
  return bare ? name : Quote(name, true);
}

// ---------------------------------------------------------------- words of a line

struct Tokens {
  std::vector<std::string> words;  // quoted texts with their escapes resolved
  std::vector<std::string> upper;  // the same with the plain letters upper-cased
  std::vector<bool> quoted;
  std::vector<int> columns;        // where each word starts, from 1
  std::vector<int> ends;           // the column after each word (after a quoted text's last quote)
};

// Thrown by the reader and caught for each line in ParseTimelineText; column 0 means no word could
// be pointed at.
struct ParseFailure {
  std::string message;
  int column = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Column(size_t index) { return static_cast<int>(index) + 1; }

// Reads a quoted text from the opening quote at i; i ends after the closing quote.
void QuotedWord(const std::string& line, size_t& i, Tokens& tokens) {
  const size_t open = i;
  std::string word, upper;
  // An escaped quote is consumed with its backslash below, so only an unescaped quote ends the
  // loop.
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    char c = line[i];
    if (c != '\\') {
      word += c;
      upper += UpperCaseLetter(c);
      continue;
    }
    // A backslash at the end of the line reads as kind '\0' and falls to the unknown-escape
    // failure.
    const char kind = i + 1 < line.size() ? line[i + 1] : '\0';
    if (kind == '"' || kind == '\\') {
      c = kind;
      i += 1;
    } else if (kind == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
               HexDigit(line[i + 3]) >= 0) {
      // \x4A gives 4 * 16 + 10 = 74. i stops on the second digit, and the loop's ++i steps past
      // it.
      c = static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
      i += 3;
    } else {
      throw ParseFailure{"unknown escape in quoted text (known: \\\" \\\\ \\xHH)", Column(i)};
    }
    word += c;
    // Escaped bytes go into the upper-cased form unchanged, which keeps a lower-case letter inside
    // texts the compiler upper-cases.
    upper += c;
  }
  if (i >= line.size()) throw ParseFailure{"unterminated quoted text", Column(open)};
  ++i;
  tokens.words.push_back(word);
  tokens.upper.push_back(upper);
  tokens.quoted.push_back(true);
  tokens.columns.push_back(Column(open));
  tokens.ends.push_back(Column(i));
}

Tokens Tokenize(const std::string& line) {
  Tokens tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      QuotedWord(line, i, tokens);
    } else {
      // A bare word runs to the next space, tab or #, and any quote inside it stays a plain byte.
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#') ++end;
      tokens.words.push_back(line.substr(i, end - i));
      tokens.upper.push_back(UpperCased(tokens.words.back()));
      tokens.quoted.push_back(false);
      tokens.columns.push_back(Column(i));
      tokens.ends.push_back(Column(end));
      i = end;
    }
  }
  return tokens;
}

// ---------------------------------------------------------------- text reader

struct LineParser {
  const Tokens& t;
  Timeline& timeline;

  // Points at the word's column, or at column 0 when the index is past the last word.
  [[noreturn]] void Fail(size_t word, const std::string& message) const {
    throw ParseFailure{message, word < t.columns.size() ? t.columns[word] : 0};
  }
  size_t Arg(size_t n) const {
    // When word n is missing, the failure points at the last word given, so a bare "length" points
    // at "length" itself.
    if (t.words.size() <= n) Fail(t.words.size() - 1, "\"" + t.words[0] + "\" needs a value");
    return n;
  }
  double Number(size_t i) const {
    double value = 0;
    std::string problem;
    if (!ParseDouble(t.words[i], value, problem)) Fail(i, problem);
    return value;
  }
  // Only whole numbers in range pass: 2.5 fails, and so does 256 with high 255.
  int Integer(size_t i, int low, int high) const {
    const double value = Number(i);
    if (value != std::floor(value) || value < low || value > high)
      Fail(i, "\"" + t.words[i] + "\" must be a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high));
    return static_cast<int>(value);
  }
  // ParseTime sees the tempo set by the lines read so far; layerFrames is the layer's length in
  // frames, used by places given in frames.
  double Time(size_t i, TimeUse use, int32_t layerFrames = 0) const {
    double value = 0;
    std::string problem;
    if (!ParseTime(t.words[i], use, timeline.tempo, layerFrames, value, problem)) Fail(i, problem);
    return value;
  }
  // A text that becomes a line of the file: a CR in it can only be its own line end.
  const std::string& LineText(size_t i, bool upper) const {
    const std::string& text = upper ? t.upper[i] : t.words[i];
    const size_t cr = text.find(kCr);
    // After a CR a text may hold at most the one byte the engine skips. "AB\x0D\x0A" passes (CR at
    // 2, 2 + 2 is not below 4), while "A\x0DBC" fails (CR at 1, 1 + 2 < 4).
    if (cr != std::string::npos && cr + 2 < text.size())
      Fail(i, "a CR ends a line in the file: after \\x0D a text holds one byte at most");
    return text;
  }

  // Statements always act on the last layer and its last effect, so a new layer line closes the
  // previous one.
  TimelineLayer* Layer() const {
    return timeline.layers.empty() ? nullptr : &timeline.layers.back();
  }
  TimelineEffect* Effect() const {
    TimelineLayer* layer = Layer();
    return layer && !layer->effects.empty() ? &layer->effects.back() : nullptr;
  }
  // Settings must follow a layer line and come before that layer's first effect.
  TimelineLayer& NeedLayer() const {
    if (Layer() == nullptr) Fail(0, "\"" + t.words[0] + "\" outside a layer");
    if (Effect() != nullptr) Fail(0, "layer settings come before the layer's effects");
    return *Layer();
  }
  // The length at 60 frames a second, so 2.5 gives 150. Keys call it only inside an effect, where
  // the layer exists and its length can no longer change.
  int32_t LayerFrames() const { return RoundHalfEven(Layer()->length * 60); }
  TextPlace Place(size_t i, int line) const { return {line, t.columns[i], t.ends[i]}; }

  // Pairs PLACE:VALUE from word i on.
  void Keys(size_t& i, TimelineParam& p) const {
    const size_t before = p.keys.size();
    size_t musicalEnd = 0;  // the word of a key in frames or beats that closes the list
    // The list takes bare words holding a colon; the first word without one ends it and is read as
    // the next keyword.
    while (i < t.words.size() && !t.quoted[i] && t.words[i].find(':') != std::string::npos) {
      const std::string& pair = t.words[i];
      const size_t colon = pair.find(':');
      const std::string place = pair.substr(0, colon);
      double fraction = 0, value = 0;
      std::string problem;
      if (!ParseTime(place, TimeUse::kKeyPlace, timeline.tempo, LayerFrames(), fraction, problem) ||
          !ParseDouble(pair.substr(colon + 1), value, problem))
        Fail(i, problem);
      // A key that closes the list must be the last one, so one more pair makes the failure point
      // at that earlier key.
      if (musicalEnd != 0)
        Fail(musicalEnd, "the key at " + t.words[musicalEnd].substr(0, t.words[musicalEnd].find(':')) +
                             " lies at the layer's end or after it: the engine reads no key after "
                             "it, so it must be the last");
      double number = 0;
      // Only a place written as frames or beats (one ParseDouble cannot read as a plain number)
      // that lands past kKeyListEndFraction closes the list; a plain fraction above it is kept as
      // given.
      if (fraction > kKeyListEndFraction && !ParseDouble(place, number, problem)) musicalEnd = i;
      p.keys.push_back({fraction, value});
      p.keyColumns.push_back(t.columns[i]);
      p.keyEndColumns.push_back(t.ends[i]);
      ++i;
    }
    // Fails when this call read no pair, or when the keys total more than 255. A later keys word
    // adds to the keys that linear or spline already gave.
    if (p.keys.size() == before || p.keys.size() > 255)
      Fail(i < t.words.size() ? i : t.words.size() - 1,
           "keys are 1 to 255 pairs PLACE:VALUE (a fraction of the layer, or frames like 30f or "
           "beats like 2b from its start)");
  }

  // "NAME = <value> [min X] [max Y] [text "T"] ..."
  TimelineParam Param(int line) const {
    TimelineParam p;
    p.line = line;
    p.column = t.columns[0];
    // The name is kept upper-cased, with the same CR rule as every line text.
    p.name = LineText(0, true);
    // Needs at least NAME, = and one value word; Statement has already seen the =.
    if (t.words.size() < 3) Fail(1, "a parameter reads NAME = value");
    size_t i = 2;
    p.valueColumn = t.columns[i];
    p.valueEndColumn = t.ends[i];
    p.quoted = t.quoted[i];
    // Returns word i and moves past it; when the line has run out, it fails and names what was
    // expected.
    auto next = [&](const char* what) -> size_t {
      if (i >= t.words.size()) Fail(t.words.size() - 1, std::string("missing ") + what);
      return i++;
    };
    const std::string kind = t.words[i];
    // The first value word picks the form. A quoted text leaves the mode constant and the value 0,
    // which is exactly the case the writer gives back as a bare quoted text.
    if (t.quoted[i]) {
      p.text = LineText(i++, true);
    } else if (kind == "linear" || kind == "spline") {
      p.mode = kind == "linear" ? kParamLinearKeys : kParamSplineKeys;
      ++i;
      Keys(i, p);
    } else if (kind == "sine") {
      p.mode = kParamSine;
      ++i;
    } else if (kind == "spectrum") {
      p.mode = kParamSpectrum;
      ++i;
    } else if (kind == "mode") {
      ++i;
      p.mode = Integer(next("a mode"), 0, 255);
    } else {
      p.value = Number(next("a value"));
    }
    // Later words set any field whatever the mode, since the file holds all of them; a word given
    // twice keeps its last value.
    while (i < t.words.size()) {
      const size_t at = i++;
      const std::string& word = t.words[at];
      if (t.quoted[at]) Fail(at, "unexpected text \"" + word + "\"");
      if (word == "min") p.minValue = Number(next("a minimum"));
      else if (word == "max") p.maxValue = Number(next("a maximum"));
      else if (word == "text") p.text = LineText(next("a text"), true);
      else if (word == "value") p.value = Number(next("a value"));
      else if (word == "freq" || word == "band") p.frequency = Number(next("a frequency"));
      else if (word == "amp") p.amplitude = Number(next("an amplitude"));
      else if (word == "offset") p.offset = Number(next("an offset"));
      else if (word == "phase") p.phaseDegrees = Number(next("a phase"));
      // The band width is kept in the phase field, which the file holds in degrees.
      else if (word == "width") p.phaseDegrees = Number(next("a width")) * 180 / kPi;
      else if (word == "keys") Keys(i, p);
      else if (word == "keycount") p.keyCount = Integer(next("a key count"), 0, 255);
      else Fail(at, "unknown word \"" + word + "\"");
    }
    // The key count may say more keys than were given but never fewer, so keycount 2 with 3 keys
    // fails.
    if (p.keyCount >= 0 && p.keyCount < static_cast<int>(p.keys.size()))
      Fail(0, "keycount " + std::to_string(p.keyCount) + " is below the " +
                  std::to_string(p.keys.size()) + " keys given");
    return p;
  }

  // "header FIRST SECOND [after-start T] [before-end D] [after-end D] [after-marks N]
  //  [mark-count N] [layer-count N] [open] [tail T]": the fields the engine skips.
  void Header() const {
    TimelineHeader& h = timeline.header;
    // The two first lines keep their case, unlike the upper-cased names.
    h.firstLine = LineText(Arg(1), false);
    h.secondLine = LineText(Arg(2), false);
    for (size_t i = 3; i < t.words.size(); ++i) {
      const std::string& word = t.words[i];
      // Moves i onto the value word, so the loop carries on after it.
      auto value = [&]() {
        if (++i >= t.words.size()) Fail(i - 1, "\"" + word + "\" needs a value");
        return i;
      };
      auto negative = [&](size_t at) {
        const double count = Number(at);
        // Only a whole negative count that fits 32 bits is kept: -1 passes, while 0, 3 and -1.5
        // fail.
        if (count != std::floor(count) || count >= 0 || count < INT32_MIN)
          Fail(at, "only a negative count can differ from the number given (the engine reads none)");
        return static_cast<int32_t>(count);
      };
      // A quoted word where a keyword belongs fails here before any keyword test.
      if (t.quoted[i]) Fail(i, "unexpected text \"" + word + "\"");
      if (word == "after-start") h.afterStart = LineText(value(), false);
      else if (word == "before-end") h.beforeEnd = Number(value());
      else if (word == "after-end") h.afterEnd = Number(value());
      else if (word == "after-marks") h.afterMarks = static_cast<int32_t>(Integer32(value()));
      else if (word == "mark-count") h.markCount = negative(value());
      else if (word == "layer-count") h.layerCount = negative(value());
      else if (word == "open") h.openEnd = true;
      else if (word == "tail") h.tail = t.words[value()];
      else Fail(i, "unknown word \"" + word + "\"");
    }
  }
  int64_t Integer32(size_t i) const {
    const double value = Number(i);
    // The range test runs on the double before the cast, so a value outside 32 bits fails instead
    // of converting.
    if (value != std::floor(value) || value < INT32_MIN || value > INT32_MAX)
      Fail(i, "\"" + t.words[i] + "\" must be a whole number that fits 32 bits");
    return static_cast<int64_t>(value);
  }

  // "spare [after-name N] [after-depth B B]": the layer's fields the engine skips.
  void Spare() const {
    TimelineLayer& layer = NeedLayer();
    for (size_t i = 1; i < t.words.size(); ++i) {
      // Keywords must be bare, so a quoted after-name fails as an unknown word.
      if (t.words[i] == "after-name" && !t.quoted[i]) {
        layer.afterName = static_cast<int32_t>(Integer32(Arg(++i)));
      } else if (t.words[i] == "after-depth" && !t.quoted[i]) {
        // after-depth takes exactly two values, and Arg fails when either one is missing.
        layer.afterDepth = Integer(Arg(++i), 0, 255);
        layer.afterDepth2 = Integer(Arg(++i), 0, 255);
      } else {
        Fail(i, "unknown word \"" + t.words[i] + "\"");
      }
    }
  }

  // "tempo BPM [BEATS_PER_BAR [OFFSET]]"
  void TempoLine() const {
    if (timeline.tempo) Fail(0, "the timeline has a tempo already");
    Tempo tempo;
    tempo.bpm = Number(Arg(1));
    // The negated test also fails on NaN, since every comparison with NaN is false.
    if (!(tempo.bpm > 0 && tempo.bpm <= 1000)) Fail(1, "the tempo is above 0 and at most 1000 beats a minute");
    if (t.words.size() > 2) tempo.beatsPerBar = Integer(2, 1, 64);
    // The offset is parsed while timeline.tempo is still empty, because the tempo is only stored
    // at the end.
    if (t.words.size() > 3) tempo.offset = Time(3, TimeUse::kSpan);
    if (t.words.size() > 4) Fail(4, "a tempo line reads: tempo BPM [BEATS_PER_BAR [OFFSET]]");
    timeline.tempo = tempo;
  }

  void Statement(int line) const {
    const std::string& word = t.words[0];
    TimelineLayer* layer = Layer();
    // A second word = makes a parameter line whatever the first word is, so a parameter may share
    // a keyword's name.
    if (t.words.size() >= 2 && t.words[1] == "=" && !t.quoted[1]) {
      TimelineEffect* effect = Effect();
      if (effect == nullptr) Fail(0, "a parameter outside an effect");
      if (effect->params.size() == 255) Fail(0, "an effect holds at most 255 parameters");
      effect->params.push_back(Param(line));
    } else if (t.quoted[0]) {
      Fail(0, "a line starts with a keyword, not with \"" + word + "\"");
    } else if (word == "timeline") {
      timeline.name = LineText(Arg(1), true);
    } else if (word == "tempo") {
      TempoLine();
    } else if (word == "header") {
      Header();
    } else if (word == "start" && layer == nullptr) {
      timeline.start = Time(Arg(1), TimeUse::kMoment);
    } else if (word == "end" && layer == nullptr) {
      timeline.end = Time(Arg(1), TimeUse::kMoment);
    } else if (word == "mark" && layer == nullptr) {
      timeline.marks.push_back(Time(Arg(1), TimeUse::kMoment));
    } else if (word == "layer") {
      // Every setting and effect that follows belongs to this new layer until the next layer line.
      timeline.layers.push_back(TimelineLayer{});
      timeline.layers.back().line = line;
      if (t.words.size() > 1) {
        timeline.layers.back().name = LineText(1, false);
        timeline.layers.back().namePlace = Place(1, line);
      }
    } else if (word == "start") {
      TimelineLayer& settings = NeedLayer();
      settings.start = Time(Arg(1), TimeUse::kMoment);
      settings.startPlace = Place(1, line);
    } else if (word == "length") {
      TimelineLayer& settings = NeedLayer();
      settings.length = Time(Arg(1), TimeUse::kSpan);
      settings.lengthPlace = Place(1, line);
    } else if (word == "offset") {
      // offset and scale record no place, unlike start, length, depth and enabled.
      NeedLayer().offset = Time(Arg(1), TimeUse::kSpan);
    } else if (word == "depth") {
      TimelineLayer& settings = NeedLayer();
      settings.depth = Integer(Arg(1), 0, 255);
      settings.depthPlace = Place(1, line);
    } else if (word == "scale") {
      NeedLayer().scale = Number(Arg(1));
    } else if (word == "enabled") {
      // yes and no, or the byte itself (the engine takes any non-zero byte as yes).
      const std::string& value = t.words[Arg(1)];
      TimelineLayer& settings = NeedLayer();
      // yes gives 1 and no gives 0; any other word must be a whole number from 0 to 255, so 7
      // stays 7.
      settings.enabled = value == "yes" ? 1 : value == "no" ? 0 : Integer(1, 0, 255);
      settings.enabledPlace = Place(1, line);
    } else if (word == "spare") {
      Spare();
    } else if (word == "effect") {
      if (layer == nullptr) Fail(0, "an effect outside a layer");
      if (layer->effects.size() == 255) Fail(0, "a layer holds at most 255 effects");
      TimelineEffect effect;
      // The command and sub-command are upper-cased; without a sub-command it stays empty and its
      // column stays 0.
      effect.command = LineText(Arg(1), true);
      effect.commandColumn = t.columns[1];
      if (t.words.size() > 2) {
        effect.subCommand = LineText(2, true);
        effect.subCommandColumn = t.columns[2];
      }
      effect.line = line;
      layer->effects.push_back(std::move(effect));
    } else {
      Fail(0, "unknown word \"" + word + "\"");
    }
    // Every statement after a layer line is the layer's, but those of the timeline as a whole.
    if (Layer() != nullptr && word != "timeline" && word != "tempo" && word != "header") Layer()->lastLine = line;
  }
};

// What no single line shows: a text ending in a lone CR leaves no byte for the engine to skip
// after it, so only the file's last text may; a file ending in a text with no line end must end
// in one; marks and layers after a negative count would be read as other fields.
bool CheckWholeTimeline(const Timeline& timeline, TimelineError& error) {
  // The address of the text written last, compared below by address so only that exact string may
  // end in a lone CR.
  const std::string* last = LastTimelineText(timeline);
  bool ok = true;
  auto check = [&](const std::string& text, int line) {
    // The first CR is the line end; a CR after it is the byte the engine skips.
    if (ok && !text.empty() && text.find(kCr) == text.size() - 1 && &text != last) {
      error = {line, 0, "only the timeline's last text can end in a CR alone (\\x0D with no byte "
                        "after it): the engine skips the byte after a CR"};
      ok = false;
    }
  };
  check(timeline.header.firstLine, 0);
  check(timeline.header.secondLine, 0);
  check(timeline.header.afterStart, 0);
  check(timeline.name, 0);
  for (const TimelineLayer& layer : timeline.layers) {
    check(layer.name, layer.line);
    for (const TimelineEffect& effect : layer.effects) {
      check(effect.command, effect.line);
      check(effect.subCommand, effect.line);
      for (const TimelineParam& p : effect.params) {
        check(p.name, p.line);
        check(p.text, p.line);
      }
    }
  }
  const TimelineHeader& h = timeline.header;
  // A negative count is held as a set optional, and with one the matching list must be empty.
  if (ok && ((h.markCount && !timeline.marks.empty()) || (h.layerCount && !timeline.layers.empty()))) {
    error = {0, 0, "header: with a negative mark or layer count the engine reads no marks or "
                   "layers, so the timeline can have none"};
    ok = false;
  }
  // An open end needs a last text of at least one byte to run to the end of the data.
  if (ok && timeline.header.openEnd && (last == nullptr || last->empty())) {
    error = {0, 0, "header open: the timeline does not end with a text of at least one byte (its "
                   "last layer needs an effect, and there is no tail)"};
    ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------- text writer

// The band width reads best in the engine's unit; the phase in degrees is written instead when
// no width converts back to exactly the same degrees.
std::string BandWidth(double degrees) {
  // A width of 0.5 is held as 0.5 * 180 / pi degrees. width is written only when reading the
  // written width and converting it gives the same bits again; otherwise the degrees are written.
  const std::string width = FormatDouble(degrees * kPi / 180);
  double back = 0;
  std::string ignored;
  const bool exact = ParseDouble(width, back, ignored) && SameBits(back * 180 / kPi, degrees);
  return exact ? " width " + width : " phase " + FormatDouble(degrees);
}

struct TextWriter {
  std::ostringstream out;
  // The tempo used to write times; when empty, every time is a plain number.
  std::optional<Tempo> musical;

  // MusicalTime is used when a tempo is set; an empty result falls back to the plain number.
  std::string Time(double value, TimeUse use, int32_t layerFrames = 0) const {
    if (musical) {
      const std::string text = MusicalTime(value, use, *musical, layerFrames);
      if (!text.empty()) return text;
    }
    return FormatDouble(value);
  }

  std::string Keys(const std::vector<TimelineKey>& keys, int32_t layerFrames) const {
    std::string text;
    for (const TimelineKey& key : keys)
      text += " " + Time(key.fraction, TimeUse::kKeyPlace, layerFrames) + ":" +
              FormatDouble(key.value);
    return text;
  }

  void Param(const TimelineParam& p, int32_t layerFrames) {
    out << "    " << Name(p.name) << " =";
    bool valueShown = false, waveShown = false, keysShown = false, textShown = false;
    // A constant of 0 with a text is written as the bare quoted text, which the reader turns back
    // into that same text and value.
    if (p.mode == kParamConstant && SameBits(p.value, 0) && !p.text.empty()) {
      out << " " << Quote(p.text, true);
      valueShown = textShown = true;
    } else if (p.mode == kParamConstant) {
      out << " " << FormatDouble(p.value);
      valueShown = true;
    } else if ((p.mode == kParamLinearKeys || p.mode == kParamSplineKeys) && !p.keys.empty()) {
      out << (p.mode == kParamLinearKeys ? " linear" : " spline") << Keys(p.keys, layerFrames);
      keysShown = true;
    } else if (p.mode == kParamSine) {
      out << " sine freq " << FormatDouble(p.frequency) << " amp " << FormatDouble(p.amplitude)
          << " offset " << FormatDouble(p.offset) << " phase " << FormatDouble(p.phaseDegrees);
      waveShown = true;
    } else if (p.mode == kParamSpectrum) {
      out << " spectrum band " << FormatDouble(p.frequency) << BandWidth(p.phaseDegrees) << " amp "
          << FormatDouble(p.amplitude) << " offset " << FormatDouble(p.offset);
      waveShown = true;
    } else {
      out << " mode " << p.mode;
    }
    // Fields the mode does not use are still in the file.
    if (!valueShown && !SameBits(p.value, 0)) out << " value " << FormatDouble(p.value);
    if (!waveShown) {
      if (!SameBits(p.frequency, 0)) out << " freq " << FormatDouble(p.frequency);
      if (!SameBits(p.amplitude, 0)) out << " amp " << FormatDouble(p.amplitude);
      if (!SameBits(p.offset, 0)) out << " offset " << FormatDouble(p.offset);
      if (!SameBits(p.phaseDegrees, 0)) out << " phase " << FormatDouble(p.phaseDegrees);
    }
    if (!keysShown && !p.keys.empty()) out << " keys" << Keys(p.keys, layerFrames);
    if (p.keyCount >= 0) out << " keycount " << p.keyCount;
    if (!SameBits(p.minValue, -kNoLimit)) out << " min " << FormatDouble(p.minValue);
    if (!SameBits(p.maxValue, kNoLimit)) out << " max " << FormatDouble(p.maxValue);
    if (!textShown && !p.text.empty()) out << " text " << Quote(p.text, true);
    out << "\n";
  }

  void Header(const TimelineHeader& h) {
    // A default header, so each field is written only when it differs from the compiler's own.
    const TimelineHeader plain;
    std::ostringstream words;
    if (h.afterStart != plain.afterStart) words << " after-start " << Quote(h.afterStart, false);
    if (!SameBits(h.beforeEnd, 0)) words << " before-end " << FormatDouble(h.beforeEnd);
    if (!SameBits(h.afterEnd, 0)) words << " after-end " << FormatDouble(h.afterEnd);
    if (h.afterMarks != 0) words << " after-marks " << h.afterMarks;
    if (h.markCount) words << " mark-count " << *h.markCount;
    if (h.layerCount) words << " layer-count " << *h.layerCount;
    if (h.openEnd) words << " open";
    if (!h.tail.empty()) words << " tail " << Quote(h.tail, false);
    // The header line is left out only when every field holds its default.
    if (h.firstLine == plain.firstLine && h.secondLine == plain.secondLine && words.str().empty())
      return;
    out << "header " << Quote(h.firstLine, false) << " " << Quote(h.secondLine, false)
        << words.str() << "\n";
  }

  void Layer(const TimelineLayer& layer) {
    // start, length and depth are always written; the other settings only when they differ from
    // their defaults.
    out << "\nlayer" << (layer.name.empty() ? "" : " " + Quote(layer.name, false)) << "\n"
        << "  start " << Time(layer.start, TimeUse::kMoment) << "\n"
        << "  length " << Time(layer.length, TimeUse::kSpan) << "\n";
    if (!SameBits(layer.offset, 0))
      out << "  offset " << Time(layer.offset, TimeUse::kSpan) << "\n";
    out << "  depth " << layer.depth << "\n";
    if (!SameBits(layer.scale, 1)) out << "  scale " << FormatDouble(layer.scale) << "\n";
    if (layer.enabled == 0) out << "  enabled no\n";
    else if (layer.enabled != 1) out << "  enabled " << layer.enabled << "\n";
    // When any of the three differs from 0, all of them are written on one spare line, which the
    // reader accepts in a single line.
    if (layer.afterName != 0 || layer.afterDepth != 0 || layer.afterDepth2 != 0)
      out << "  spare after-name " << layer.afterName << " after-depth " << layer.afterDepth << " "
          << layer.afterDepth2 << "\n";
    // The same frame count as the reader's LayerFrames, so keys written in frames read back at the
    // same fractions.
    const int32_t frames = RoundHalfEven(layer.length * 60);
    for (const TimelineEffect& effect : layer.effects) {
      // An empty sub-command is written as a quoted empty text, which the reader takes back as an
      // empty sub-command.
      out << "  effect " << Name(effect.command) << " " << Name(effect.subCommand) << "\n";
      for (const TimelineParam& p : effect.params) Param(p, frames);
    }
  }

  std::string Text(const Timeline& timeline) {
    out << "timeline " << Quote(timeline.name, true) << "\n";
    // The tempo line comes before any time, because the reader parses later times with the tempo
    // it has already read.
    if (musical)
      out << "tempo " << FormatDouble(musical->bpm) << " " << musical->beatsPerBar << " "
          << FormatDouble(musical->offset) << "\n";
    Header(timeline.header);
    out << "start " << Time(timeline.start, TimeUse::kMoment) << "\n"
        << "end " << Time(timeline.end, TimeUse::kMoment) << "\n";
    for (double mark : timeline.marks) out << "mark " << Time(mark, TimeUse::kMoment) << "\n";
    for (const TimelineLayer& layer : timeline.layers) Layer(layer);
    return out.str();
  }
};

}  // namespace

bool ParseTimelineText(const std::string& text, Timeline& timeline, TimelineError& error) {
  // Starts from defaults; after a failure, timeline keeps whatever lines were read before it.
  timeline = Timeline{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // getline splits at LF; dropping the CR before it makes CR LF lines read the same as LF lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      const Tokens tokens = Tokenize(line);
      // Lines that are blank or hold only a comment are skipped but still counted.
      if (tokens.words.empty()) continue;
      LineParser{tokens, timeline}.Statement(number);
    } catch (const ParseFailure& failure) {
      // The first failing line stops the parse, and its number and column go into error.
      error = {number, failure.column, failure.message};
      return false;
    }
  }
  // Runs only once every line has parsed, since its rules span the whole timeline.
  return CheckWholeTimeline(timeline, error);
}

bool CompileTimeline(const std::string& text, std::vector<uint8_t>& bytes, TimelineError& error) {
  Timeline timeline;
  if (!ParseTimelineText(text, timeline, error)) return false;
  bytes = WriteTimelineBytes(timeline);
  return true;
}

std::string WriteTimelineText(const Timeline& timeline, const std::optional<Tempo>& musical) {
  // A tempo passed in is used in place of the timeline's own tempo.
  return TextWriter{{}, musical ? musical : timeline.tempo}.Text(timeline);
}

std::string DecompileTimeline(const uint8_t* data, size_t size, std::vector<std::string>& problems,
                              const std::optional<Tempo>& musical) {
  // Reads the binary bytes into a timeline, adding the reader's problems to problems, and writes
  // that timeline as text.
  return WriteTimelineText(ReadTimelineBytes(data, size, problems), musical);
}
