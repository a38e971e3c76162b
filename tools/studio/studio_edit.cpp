#include "studio_edit.h"

#include <vector>

namespace {

struct Span {
  size_t begin, end;
  bool quoted;
};

// The words of one line of the text form: blank-separated, a quoted text is one word (with \"
// inside it), '#' outside quotes ends the words.
std::vector<Span> Words(const std::string& line) {
  std::vector<Span> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const size_t begin = i++;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, line.size());
      words.push_back({begin, i, true});
    } else {
      const size_t begin = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
      words.push_back({begin, i, false});
    }
  }
  return words;
}

std::string Replaced(const std::string& line, const Span& word, const std::string& replacement) {
  return line.substr(0, word.begin) + replacement + line.substr(word.end);
}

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

std::optional<std::string> SetParamValueWord(const std::string& line, const std::string& value) {
  const std::vector<Span> words = Words(line);
  if (words.size() < 3 || line.compare(words[1].begin, words[1].end - words[1].begin, "=") != 0)
    return std::nullopt;
  return Replaced(line, words[2], value);
}

namespace {

// The words of the form F:V after "NAME =", and the word before the first of them.
struct KeyWords {
  std::vector<Span> keys;
  Span before{0, 0, false};
};

std::optional<KeyWords> KeySpans(const std::string& line) {
  const std::vector<Span> words = Words(line);
  if (words.size() < 3 || line.compare(words[1].begin, words[1].end - words[1].begin, "=") != 0)
    return std::nullopt;
  KeyWords found;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string word = line.substr(words[i].begin, words[i].end - words[i].begin);
    if (words[i].quoted || word.find(':') == std::string::npos) continue;
    if (found.keys.empty()) found.before = words[i - 1];
    found.keys.push_back(words[i]);
  }
  return found;
}

std::optional<Span> KeySpan(const std::string& line, int key) {
  const std::optional<KeyWords> found = KeySpans(line);
  if (!found || key < 0 || key >= static_cast<int>(found->keys.size())) return std::nullopt;
  return found->keys[static_cast<size_t>(key)];
}

}  // namespace

std::optional<std::string> LineWord(const std::string& line, size_t index) {
  const std::vector<Span> words = Words(line);
  if (index >= words.size()) return std::nullopt;
  return line.substr(words[index].begin, words[index].end - words[index].begin);
}

std::optional<std::string> KeyPlaceWord(const std::string& line, int key) {
  const std::optional<Span> span = KeySpan(line, key);
  if (!span) return std::nullopt;
  const std::string word = line.substr(span->begin, span->end - span->begin);
  return word.substr(0, word.find(':'));
}

std::optional<std::string> SetKeyWord(const std::string& line, int key, const std::string& place,
                                      const std::string& value) {
  const std::optional<Span> span = KeySpan(line, key);
  if (!span) return std::nullopt;
  return Replaced(line, *span, place + ":" + value);
}

std::optional<std::string> InsertKeyWord(const std::string& line, int key, const std::string& word) {
  const std::optional<KeyWords> found = KeySpans(line);
  if (!found || found->keys.empty() || key < 0 || key > static_cast<int>(found->keys.size())) return std::nullopt;
  const size_t k = static_cast<size_t>(key);
  if (k < found->keys.size()) return line.substr(0, found->keys[k].begin) + word + " " + line.substr(found->keys[k].begin);
  return line.substr(0, found->keys.back().end) + " " + word + line.substr(found->keys.back().end);
}

std::optional<std::string> RemoveKeyWord(const std::string& line, int key) {
  const std::optional<KeyWords> found = KeySpans(line);
  if (!found || key < 0 || key >= static_cast<int>(found->keys.size())) return std::nullopt;
  const size_t k = static_cast<size_t>(key);
  const size_t from = k > 0 ? found->keys[k - 1].end : found->before.end;
  return line.substr(0, from) + line.substr(found->keys[k].end);
}

std::optional<std::string> RemoveTextLines(const std::string& text, int first, int last) {
  const auto from = LineBounds(text, first);
  const auto to = LineBounds(text, last);
  if (!from || !to || last < first) return std::nullopt;
  size_t end = to->second;
  while (end < text.size() && text[end] != '\n') ++end;
  return text.substr(0, from->first) + text.substr(std::min(end + 1, text.size()));
}

std::optional<std::string> SetSettingWord(const std::string& line, const std::string& setting,
                                          const std::string& value) {
  const std::vector<Span> words = Words(line);
  if (words.size() < 2 || line.substr(words[0].begin, words[0].end - words[0].begin) != setting)
    return std::nullopt;
  return Replaced(line, words[1], value);
}
