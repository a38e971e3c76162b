// A timeline as the compiler holds it between its text form and the binary ".sqp" file: every
// field of the file as it stands there (whole doubles, texts with their case and every byte), so
// that reading a file and writing it again gives back its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "musical_time.h"

// The clamp bounds a parameter has when none is given.
constexpr double kNoLimit = 1e30;

// Texts (names, commands, parameter texts, the skipped lines) hold the bytes of a line of the
// file without its CR LF. A text whose line ends otherwise holds its line end too: a CR and the
// byte after it, or a CR alone when the file ends there.

// Where a word of the text form stands: its line, and the columns (from 1) of its first byte and
// of the byte after its last. line 0: the text did not give it (or it was read from a binary file).
struct TextPlace {
  int line = 0, column = 0, endColumn = 0;
};

struct TimelineKey {
  double fraction, value;
};

struct TimelineParam {
  std::string name;
  int mode = 0;
  double value = 0, frequency = 0, amplitude = 0, offset = 0, phaseDegrees = 0;
  double minValue = -kNoLimit, maxValue = kNoLimit;
  std::vector<TimelineKey> keys;
  // The key count byte when it says more than the keys that follow (a key above the list's end
  // fraction came early); -1: the number of keys.
  int keyCount = -1;
  std::string text;
  // Where the text form gave it (0: read from a binary file): the line, the columns (from 1) of
  // the name, of the value and of each key (and of the byte after each), and whether the value
  // was a quoted text. The checks point at these, the studio rewrites the words they bound; the
  // file does not hold them.
  int line = 0, column = 0, valueColumn = 0, valueEndColumn = 0;
  bool quoted = false;
  std::vector<int> keyColumns, keyEndColumns;
};

struct TimelineEffect {
  std::string command, subCommand;
  std::vector<TimelineParam> params;
  int line = 0, commandColumn = 0, subCommandColumn = 0;
};

struct TimelineLayer {
  std::string name;
  double start = 0, offset = 0, length = 0, scale = 1;
  int depth = 0;
  int enabled = 1;
  // Fields the engine skips.
  int32_t afterName = 0;
  int afterDepth = 0, afterDepth2 = 0;
  std::vector<TimelineEffect> effects;
  int line = 0;
  // The layer's last statement (its own line when it has none): comments after it belong to
  // what follows.
  int lastLine = 0;
  // The name word of the layer line, and the value word of its settings (the line that counts
  // when one is given twice); line 0 when not given.
  TextPlace namePlace, startPlace, lengthPlace, depthPlace, enabledPlace;
};

// The fields of the file that the engine skips, as the compiler writes them unless told otherwise.
struct TimelineHeader {
  std::string firstLine = "GLZEPH TIMELINE";
  std::string secondLine = "1";
  std::string afterStart;
  double beforeEnd = 0, afterEnd = 0;
  int32_t afterMarks = 0;
  // A negative count the file holds where the marks or the layers are counted (the engine reads
  // none); empty: the number given.
  std::optional<int32_t> markCount, layerCount;
  // The file's last text runs to the end of the data, with no line end.
  bool openEnd = false;
  // Bytes after the last layer.
  std::string tail;
};

struct Timeline {
  std::string name = "TIMELINE";
  double start = 0, end = 0;
  std::vector<double> marks;
  std::vector<TimelineLayer> layers;
  TimelineHeader header;
  // The music's tempo as the text gives it; the binary file has no place for it.
  std::optional<Tempo> tempo;
};
