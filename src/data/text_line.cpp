/*
 * Copies one line's bytes until a CR (or an LF too, when the caller's line end allows it). A long
 * line either stops at the cap or keeps consuming up to its end. `used` then counts the line end's
 * bytes as well.
 */
#include "data/text_line.h"

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

bool EndsLine(uint8_t byte, LineEnd end) {
  return byte == kCr || (end == LineEnd::kCrLfLfOrCr && byte == kLf);
}

// The bytes of the line end that starts at bytes[at].
size_t LineEndLength(const uint8_t* bytes, size_t length, size_t at, LineEnd end) {
  // Only reached when an LF ends lines, and an LF is never followed by a second end byte.
  if (bytes[at] == kLf) return 1;
  const bool another = at + 1 < length;
  if (end == LineEnd::kCrAndNextByte) return another ? 2 : 1;
  return another && bytes[at + 1] == kLf ? 2 : 1;
}

}  // namespace

TextLine ScanTextLine(const uint8_t* bytes, size_t length, LineEnd end, LongLine longLine) {
  TextLine line;
  size_t at = 0;
  while (at < length && !EndsLine(bytes[at], end)) {
    if (line.text.size() == kMaxLineLength) {
      line.cut = true;
      if (longLine == LongLine::kSplit) break;
    } else {
      line.text.push_back(static_cast<char>(bytes[at]));
    }
    ++at;
  }
  // A split line consumes no line end; scanning resumes at the 256th character.
  if (line.cut && longLine == LongLine::kSplit) {
    line.used = at;
    return line;
  }
  // With "ab\r\n" in kCrLfLfOrCr mode, at is 2, the end takes 2 bytes and used is 4.
  line.used = at < length ? at + LineEndLength(bytes, length, at, end) : at;
  return line;
}
