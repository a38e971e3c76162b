/*
 * Runs the definition checks and then the timeline checks, gathering every finding as a
 * CheckMessage. CheckSources prints those messages. The names collected from the --ini files feed
 * both the definition check and the timeline's name checks.
 */
#include "source_check.h"

#include <cstdio>

#include "definition_check.h"
#include "timeline_binary.h"
#include "timeline_check.h"

bool TakeIniOptions(std::vector<std::string>& args, std::vector<std::string>& iniFiles) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--ini") {
      rest.push_back(args[i]);
      continue;
    }
    // A trailing --ini fails. iniFiles may already hold the files taken before it, and args is
    // left as it was.
    if (i + 1 >= args.size()) return false;
    iniFiles.push_back(args[++i]);
  }
  args = rest;
  return true;
}

bool CheckAndCompileSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles,
                            CompiledTimeline* compiled, std::vector<CheckMessage>& messages) {
  // Only messages added from here on decide the result, so messages the caller passed in do not
  // count.
  const size_t first = messages.size();
  DefinedNames names;
  CollectDefinedNames(iniFiles, names, messages);
  // Definition files are checked against the collected names only when collecting raised no
  // message at all, not even a warning.
  if (messages.size() == first)
    for (const std::string& file : iniFiles) CheckDefinitionFile(file, names, messages);
  if (!timelineFiles.empty()) {
    TimelineSources sources;
    std::string unreadable;
    Timeline parsed;
    // When a file cannot be read, only that file is reported. Without --ini files the timeline
    // check gets no names and skips every name lookup.
    if (!ReadTimelineSources(timelineFiles, sources, unreadable)) {
      messages.push_back({unreadable, 0, 0, true, "cannot read the file"});
    } else if (CheckTimelineSources(sources, iniFiles.empty() ? nullptr : &names, parsed, messages) &&
               compiled != nullptr) {
      compiled->bytes = WriteTimelineBytes(parsed);
      compiled->timeline = std::move(parsed);
    }
  }
  std::vector<CheckMessage> found(messages.begin() + static_cast<std::ptrdiff_t>(first), messages.end());
  return CountErrors(found) == 0;
}

int CheckSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles) {
  std::vector<CheckMessage> messages;
  CheckAndCompileSources(iniFiles, timelineFiles, nullptr, messages);
  for (const CheckMessage& message : messages) std::fprintf(stderr, "%s\n", FormatCheckMessage(message).c_str());
  return CountErrors(messages);
}
