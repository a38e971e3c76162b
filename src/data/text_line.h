// Lines of text inside a byte buffer, with the 255-character cap every text of the data files has.
// The definition files and the timeline's binary format share the scan but differ in two ways,
// which each caller names: how a line ends, and what becomes of the rest of a long line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kMaxLineLength = 255;

enum class LineEnd {
  kCrAndNextByte,  // a CR, and the one byte after it is skipped whatever it is (timeline texts,
                   // which binary fields follow directly)
  kCrLfLfOrCr,     // CR LF, a lone LF or a lone CR (definition files, whatever editor saved them)
};

enum class LongLine {
  kSplit,      // the line stops after its 255th character; the rest is read as the next line
  kKeepFirst,  // characters after the 255th are read up to the line end and dropped
};

struct TextLine {
  std::string text;
  size_t used = 0;  // bytes consumed, the line end included
  bool cut = false;  // longer than kMaxLineLength: split (more of it follows) or its rest dropped
};

// Reads one line from the start of bytes; at the end of the data the line simply ends. A split
// line is only cut when something other than a line end follows its 255th character.
TextLine ScanTextLine(const uint8_t* bytes, size_t length, LineEnd end, LongLine longLine);
