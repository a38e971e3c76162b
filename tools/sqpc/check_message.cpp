/*
 * Formats check messages as "file:line:column: kind: text", counts the errors among them, and
 * suggests the closest known name for a misspelt word. The suggestion uses the edit distance
 * between two words, with a limit that grows with the word's length. The file also splits a
 * schema's word list into words and tests whether a word is in such a list.
 */
#include "check_message.h"

#include <algorithm>

std::string FormatCheckMessage(const CheckMessage& message) {
  return message.file + ":" + std::to_string(message.line) + ":" + std::to_string(message.column) + ": " +
         (message.error ? "error: " : "warning: ") + message.text;
}

int CountErrors(const std::vector<CheckMessage>& messages) {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const CheckMessage& m) { return m.error; }));
}

namespace {

size_t EditDistance(const std::string& a, const std::string& b) {
  // Levenshtein distance kept in one row: row[j] holds the distance from the current prefix of a
  // to the first j letters of b, and diagonal keeps the previous row's row[j-1]; insertions,
  // deletions and substitutions each cost 1, so "RR" against "R" gives 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates) {
  // A third of the word may be wrong (at least one letter): "FULSCREENPOLY" finds FULLSCREENPOLY,
  // "RR" finds R, but a word unlike every candidate gets no suggestion.
  const size_t allowed = std::max<size_t>(1, word.size() / 3);
  std::string best;
  // The limit is a third of the word's length, at least 1, so "FULSCREENPOLY" (13 letters) allows
  // 4. The strict comparison keeps the first candidate when two are equally close.
  size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(word, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
  const std::string closest = ClosestName(word, candidates);
  return closest.empty() ? "" : " (did you mean \"" + closest + "\"?)";
}

std::vector<std::string> SchemaWords(const char* list) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = list;; ++p) {
    // Only spaces separate words, and runs of spaces give no empty words; the terminating null
    // ends the last word.
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

bool ListHas(const std::vector<std::string>& list, const std::string& word) {
  for (const std::string& entry : list)
    if (entry == word) return true;
  return false;
}
