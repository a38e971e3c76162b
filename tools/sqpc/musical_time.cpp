#include "musical_time.h"

#include <cmath>
#include <cstdlib>

#include "data/convert.h"
#include "text_numbers.h"

namespace {

constexpr double kFramesPerSecond = 60;
// Beat fractions the decompiler tries when it looks for a musical form: sixteenths of a beat.
constexpr double kBeatDivisions = 16;
// Bars and beats past this are not written musically (and beyond it a double no longer counts
// sixteenths exactly).
constexpr double kMostBeats = 1e9;

const char* Expected(TimeUse use) {
  switch (use) {
    case TimeUse::kMoment:
      return "a time: seconds, frames like 120f or BAR:BEAT like 5:3.5";
    case TimeUse::kSpan:
      return "a span: seconds, frames like 120f or beats like 8b";
    case TimeUse::kKeyPlace:
      break;
  }
  return "a key place: a fraction of the layer, frames like 30f or beats like 2b";
}

bool Fail(std::string& problem, const std::string& word, const std::string& why) {
  problem = "\"" + word + "\" " + why;
  return false;
}

// The fraction of a layer layerFrames long at which the engine places a key on frame.
bool KeyFraction(double frame, int32_t layerFrames, const std::string& word, double& value,
                 std::string& problem) {
  const int64_t slots = int64_t{layerFrames} + 1;
  if (layerFrames == INT32_MIN || slots <= 0)
    return Fail(problem, word, "needs a layer of known length: give the layer a length of 0 or "
                               "more before keys in frames or beats");
  // An integer frame over the slots reads back through the engine's rounding as that frame.
  value = static_cast<double>(RoundHalfEven(frame)) / static_cast<double>(slots);
  return true;
}

bool ParseBarBeat(const std::string& word, const Tempo& tempo, double& value, std::string& problem) {
  const size_t colon = word.find(':');
  const std::string barText = word.substr(0, colon);
  const std::string beatText = word.substr(colon + 1);
  char* end = nullptr;
  const long long bar = std::strtoll(barText.c_str(), &end, 10);
  if (barText.empty() || *end != '\0' || std::llabs(bar) > static_cast<long long>(kMostBeats))
    return Fail(problem, word, "has no whole bar number before the colon");
  double beat = 0;
  std::string ignored;
  if (!ParseDouble(beatText, beat, ignored) || !(beat >= 1 && beat < tempo.beatsPerBar + 1))
    return Fail(problem, word,
                "needs a beat from 1 to below " + std::to_string(tempo.beatsPerBar + 1) +
                    " after the colon (" + std::to_string(tempo.beatsPerBar) + " beats a bar)");
  const double beats = static_cast<double>(bar - 1) * tempo.beatsPerBar + (beat - 1);
  // beats x 60 is exact for the usual fractions, so the one rounding of the division gives the
  // same double as the decimal seconds of that moment when the offset is 0.
  value = tempo.offset + beats * 60 / tempo.bpm;
  return true;
}

}  // namespace

bool ParseTime(const std::string& word, TimeUse use, const std::optional<Tempo>& tempo,
               int32_t layerFrames, double& value, std::string& problem) {
  std::string ignored;
  if (ParseDouble(word, value, ignored)) return true;
  const char unit = word.empty() ? '\0' : word.back();
  const bool musical = unit == 'b' || word.find(':') != std::string::npos;
  if (musical && !tempo) return Fail(problem, word, "needs a tempo line before it");
  double number = 0;
  if ((unit == 'f' || unit == 'b') &&
      ParseDouble(word.substr(0, word.size() - 1), number, ignored) && std::isfinite(number)) {
    if (unit == 'b' && use == TimeUse::kMoment)
      return Fail(problem, word, "is in beats, which count spans: a moment is BAR:BEAT");
    const double frames = unit == 'f' ? number : number * 60 * kFramesPerSecond / tempo->bpm;
    if (use == TimeUse::kKeyPlace) return KeyFraction(frames, layerFrames, word, value, problem);
    value = unit == 'f' ? number / kFramesPerSecond : number * 60 / tempo->bpm;
    return true;
  }
  if (use == TimeUse::kMoment && word.find(':') != std::string::npos)
    return ParseBarBeat(word, *tempo, value, problem);
  return Fail(problem, word, std::string("is not ") + Expected(use));
}

std::string MusicalTime(double value, TimeUse use, const Tempo& tempo, int32_t layerFrames) {
  // The layer's two ends read best as the fractions they are.
  if (use == TimeUse::kKeyPlace && (SameBits(value, 0) || SameBits(value, 1))) return {};
  double beats = 0;
  switch (use) {
    case TimeUse::kMoment:
      beats = (value - tempo.offset) * tempo.bpm / 60;
      break;
    case TimeUse::kSpan:
      beats = value * tempo.bpm / 60;
      break;
    case TimeUse::kKeyPlace:
      beats = value * (static_cast<double>(layerFrames) + 1) * tempo.bpm / (60 * kFramesPerSecond);
      break;
  }
  if (!(std::fabs(beats) < kMostBeats)) return {};
  const double grid = std::round(beats * kBeatDivisions) / kBeatDivisions;
  std::string text;
  if (use == TimeUse::kMoment) {
    const double bar = std::floor(grid / tempo.beatsPerBar);
    text = std::to_string(static_cast<long long>(bar) + 1) + ":" +
           FormatDouble(grid - bar * tempo.beatsPerBar + 1);
  } else {
    text = FormatDouble(grid + 0.0) + "b";  // + 0.0: a -0 grid point is written 0b
  }
  double back = 0;
  std::string ignored;
  const bool same = ParseTime(text, use, tempo, layerFrames, back, ignored) && SameBits(back, value);
  return same ? text : std::string();
}

bool ParseTempo(const std::string& text, Tempo& tempo) {
  const size_t slash = text.find('/');
  const size_t at = text.find('@');
  std::string ignored;
  Tempo parsed;
  if (!ParseDouble(text.substr(0, std::min(slash, at)), parsed.bpm, ignored) ||
      !(parsed.bpm > 0 && parsed.bpm <= 1000))
    return false;
  if (slash != std::string::npos) {
    const std::string beats = text.substr(slash + 1, at == std::string::npos ? at : at - slash - 1);
    char* end = nullptr;
    const long count = std::strtol(beats.c_str(), &end, 10);
    if (beats.empty() || *end != '\0' || count < 1 || count > 64 || at < slash) return false;
    parsed.beatsPerBar = static_cast<int>(count);
  }
  if (at != std::string::npos &&
      (!ParseDouble(text.substr(at + 1), parsed.offset, ignored) || !std::isfinite(parsed.offset)))
    return false;
  tempo = parsed;
  return true;
}

int64_t StepOnGrid(int64_t position, int unitMs, const Tempo& tempo, double stepBeats, int steps) {
  // Units a second: 25 for the link's 40 ms, a whole number, so that a beat of 0.5 s is 12.5
  // units exactly and rounds the same way every time.
  const double unitsPerSecond = 1000.0 / unitMs;
  const double stepSeconds = stepBeats * 60 / tempo.bpm;
  auto unitsAt = [&](double point) {
    return std::llround((tempo.offset + point * stepSeconds) * unitsPerSecond);
  };
  const double grid = (static_cast<double>(position) / unitsPerSecond - tempo.offset) / stepSeconds;
  const double nearest = std::round(grid);
  double target;
  if (unitsAt(nearest) == position) target = nearest + steps;
  else target = (steps > 0 ? std::floor(grid) : std::ceil(grid)) + steps;
  return unitsAt(target);
}

BarBeat BarBeatAt(double seconds, const Tempo& tempo, double toleranceSeconds) {
  const double beats = std::floor((seconds - tempo.offset + toleranceSeconds) * tempo.bpm / 60);
  const double bar = std::floor(beats / tempo.beatsPerBar);
  return {static_cast<int64_t>(bar) + 1,
          static_cast<int64_t>(beats - bar * tempo.beatsPerBar) + 1};
}
