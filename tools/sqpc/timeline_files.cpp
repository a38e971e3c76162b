#include <fstream>
#include <iterator>

#include "timeline_binary.h"
#include "timeline_text.h"

bool CompileTimelineFiles(const std::vector<std::string>& paths, CompiledTimeline& compiled,
                          std::string& failure) {
  std::string text;
  std::vector<int> firstLines;  // of each file within text
  int lines = 0;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::string part(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
      failure = path + ": cannot read";
      return false;
    }
    if (!part.empty() && part.back() != '\n') part += '\n';
    firstLines.push_back(lines + 1);
    for (const char c : part) lines += c == '\n';
    text += part;
  }
  TimelineError error;
  if (ParseTimelineText(text, compiled.timeline, error)) {
    compiled.bytes = WriteTimelineBytes(compiled.timeline);
    return true;
  }
  // Errors about the timeline as a whole have no line and name no file.
  if (error.line <= 0 || paths.empty()) {
    failure = "timeline: " + error.message;
    return false;
  }
  size_t file = 0;
  while (file + 1 < firstLines.size() && firstLines[file + 1] <= error.line) ++file;
  failure = paths[file] + ":" + std::to_string(error.line - firstLines[file] + 1);
  if (error.column > 0) failure += ":" + std::to_string(error.column);
  failure += ": " + error.message;
  return false;
}
