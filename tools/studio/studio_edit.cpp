/*
 * Builds edited copies of a text and never changes the input; each function returns nullopt when
 * its line or word cannot be placed. LineBounds turns a line number from 1 into byte offsets that
 * exclude the line end, whether that is "\n" or "\r\n". WordBounds adds a TextPlace's columns to
 * those offsets. Every edit then joins the untouched prefix, the new part and the untouched
 * suffix, so line ends and all other bytes stay as they were.
 */
#include "studio_edit.h"

#include <utility>

namespace {

// Start and end (before its line end) of the line (from 1).
std::optional<std::pair<size_t, size_t>> LineBounds(const std::string& text, int line) {
  if (line < 1) return std::nullopt;
  size_t begin = 0;
  for (int at = 1; at < line; ++at) {
    const size_t newline = text.find('\n', begin);
    if (newline == std::string::npos) return std::nullopt;
    begin = newline + 1;
  }
  if (begin >= text.size()) return std::nullopt;
  size_t end = text.find('\n', begin);
  if (end == std::string::npos) end = text.size();
  if (end > begin && text[end - 1] == '\r') --end;
  return std::make_pair(begin, end);
}

// Where the word at place starts and ends within text; nullopt when it is not within its line.
std::optional<std::pair<size_t, size_t>> WordBounds(const std::string& text, const TextPlace& place) {
  const auto line = LineBounds(text, place.line);
  if (!line || place.column < 1 || place.endColumn <= place.column) return std::nullopt;
  // endColumn is exclusive: on a line starting at byte 10, column 3 and endColumn 6 give bytes
  // [12, 15).
  const size_t begin = line->first + static_cast<size_t>(place.column - 1);
  const size_t end = line->first + static_cast<size_t>(place.endColumn - 1);
  if (end > line->second) return std::nullopt;
  return std::make_pair(begin, end);
}

}  // namespace

std::optional<std::string> TextLine(const std::string& text, int line) {
  const auto bounds = LineBounds(text, line);
  if (!bounds) return std::nullopt;
  return text.substr(bounds->first, bounds->second - bounds->first);
}

std::optional<std::string> ReplaceTextLine(const std::string& text, int line, const std::string& replacement) {
  const auto bounds = LineBounds(text, line);
  if (!bounds) return std::nullopt;
  return text.substr(0, bounds->first) + replacement + text.substr(bounds->second);
}

std::optional<std::string> InsertTextLineAfter(const std::string& text, int line, const std::string& inserted) {
  const auto bounds = LineBounds(text, line);
  if (!bounds) return std::nullopt;
  size_t after = bounds->second;
  std::string ending;
  while (after < text.size() && (text[after] == '\r' || text[after] == '\n')) {
    ending += text[after];
    if (text[after++] == '\n') break;
  }
  // A last line without a line end gets the usual one before the new line.
  if (ending.empty()) return text + "\n" + inserted;
  return text.substr(0, after) + inserted + ending + text.substr(after);
}

std::optional<std::string> RemoveTextLines(const std::string& text, int first, int last) {
  const auto from = LineBounds(text, first);
  const auto to = LineBounds(text, last);
  if (!from || !to || last < first) return std::nullopt;
  size_t end = to->second;
  while (end < text.size() && text[end] != '\n') ++end;
  return text.substr(0, from->first) + text.substr(std::min(end + 1, text.size()));
}

std::optional<std::string> WordAt(const std::string& text, const TextPlace& place) {
  const auto word = WordBounds(text, place);
  if (!word) return std::nullopt;
  return text.substr(word->first, word->second - word->first);
}

std::optional<std::string> ReplaceWordAt(const std::string& text, const TextPlace& place,
                                         const std::string& replacement) {
  const auto word = WordBounds(text, place);
  if (!word) return std::nullopt;
  return text.substr(0, word->first) + replacement + text.substr(word->second);
}

std::optional<std::string> InsertWordBefore(const std::string& text, const TextPlace& place, const std::string& word) {
  const auto at = WordBounds(text, place);
  if (!at) return std::nullopt;
  return text.substr(0, at->first) + word + " " + text.substr(at->first);
}

std::optional<std::string> InsertWordAfter(const std::string& text, const TextPlace& place, const std::string& word) {
  const auto at = WordBounds(text, place);
  if (!at) return std::nullopt;
  return text.substr(0, at->second) + " " + word + text.substr(at->second);
}

std::optional<std::string> RemoveWordAt(const std::string& text, const TextPlace& place) {
  const auto word = WordBounds(text, place);
  if (!word) return std::nullopt;
  // Dereferencing is safe because WordBounds has already found this line.
  const size_t lineBegin = LineBounds(text, place.line)->first;
  size_t from = word->first;
  while (from > lineBegin && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
  return text.substr(0, from) + text.substr(word->second);
}
