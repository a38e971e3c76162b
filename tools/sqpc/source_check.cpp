#include "source_check.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "definition_check.h"
#include "timeline_check.h"

bool TakeIniOptions(std::vector<std::string>& args, std::vector<std::string>& iniFiles) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--ini") {
      rest.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) return false;
    iniFiles.push_back(args[++i]);
  }
  args = rest;
  return true;
}

int CheckSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles) {
  std::vector<CheckMessage> messages;
  DefinedNames names;
  CollectDefinedNames(iniFiles, names, messages);
  if (messages.empty())
    for (const std::string& file : iniFiles) CheckDefinitionFile(file, names, messages);
  for (const std::string& file : timelineFiles) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      messages.push_back({file, 0, 0, true, "cannot read the file"});
      continue;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CheckTimelineText(file, text, iniFiles.empty() ? nullptr : &names, messages);
  }
  for (const CheckMessage& message : messages) std::fprintf(stderr, "%s\n", FormatCheckMessage(message).c_str());
  return CountErrors(messages);
}
