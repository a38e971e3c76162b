// What the checks of timelines and definition files report: one message per mistake, with the
// place it was found and whether the engine would still play what was written (a warning) or not
// (an error). A warning never stops a compile; an error stops it before anything is written.
#pragma once

#include <string>
#include <vector>

struct CheckMessage {
  std::string file;
  int line = 0;
  int column = 0;
  bool error = true;
  std::string text;
};

// The blank-separated words of a schema's list of accepted words.
std::vector<std::string> SchemaWords(const char* list);
bool ListHas(const std::vector<std::string>& list, const std::string& word);

// "file:line:column: error: text"
std::string FormatCheckMessage(const CheckMessage& message);
int CountErrors(const std::vector<CheckMessage>& messages);

// The candidate closest to word by edit distance, when it is close enough to be a likely typo;
// otherwise empty.
std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean \"X\"?)" or "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

// The names the production's definition files give to what timelines select by name.
struct DefinedNames {
  std::vector<std::string> materials, sprites, pictures, scenes;
};
