/*
 * Joins several timeline files into one text, compiles it, and maps lines of the joined text back
 * to the file and line they came from. AddTimelineSource appends each part and records its path
 * and the joined line where it starts. TimelineSourceLine walks those starts to turn a joined line
 * back into a path and a line in that file. CompileTimelineSources parses the joined text and
 * writes the bytes; when parsing fails, it formats the parser's line and column as
 * path:line:column.
 */
#include <fstream>
#include <iterator>

#include "timeline_binary.h"
#include "timeline_text.h"

void AddTimelineSource(TimelineSources& sources, const std::string& path, std::string part) {
  // A part without a final line end would run into the next part's first line and shift every
  // later start.
  if (!part.empty() && part.back() != '\n') part += '\n';
  int lines = 0;
  for (const char c : sources.text) lines += c == '\n';
  sources.paths.push_back(path);
  sources.firstLines.push_back(lines + 1);
  sources.text += part;
}

bool ReadTimelineSources(const std::vector<std::string>& paths, TimelineSources& sources,
                         std::string& unreadable) {
  // Starts empty so an earlier call's parts never mix in; on failure sources keeps the files read
  // before it.
  sources = TimelineSources{};
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::string part(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened or fails while reading stops the whole set, and its path is
    // reported.
    if (!in.is_open() || in.bad()) {
      unreadable = path;
      return false;
    }
    AddTimelineSource(sources, path, std::move(part));
  }
  return true;
}

SourceLine TimelineSourceLine(const TimelineSources& sources, int line) {
  if (sources.paths.empty()) return {};
  if (line <= 0) return {sources.paths.front(), 0};
  size_t file = 0;
  while (file + 1 < sources.firstLines.size() && sources.firstLines[file + 1] <= line) ++file;
  return {sources.paths[file], line - sources.firstLines[file] + 1};
}

bool CompileTimelineFiles(const std::vector<std::string>& paths, CompiledTimeline& compiled,
                          std::string& failure) {
  TimelineSources sources;
  std::string unreadable;
  if (!ReadTimelineSources(paths, sources, unreadable)) {
    failure = unreadable + ": cannot read";
    return false;
  }
  return CompileTimelineSources(sources, compiled, failure);
}

bool CompileTimelineSources(const TimelineSources& sources, CompiledTimeline& compiled, std::string& failure) {
  TimelineError error;
  if (ParseTimelineText(sources.text, compiled.timeline, error)) {
    compiled.bytes = WriteTimelineBytes(compiled.timeline);
    return true;
  }
  // Errors about the timeline as a whole have no line and name no file.
  if (error.line <= 0 || sources.paths.empty()) {
    failure = "timeline: " + error.message;
    return false;
  }
  const SourceLine at = TimelineSourceLine(sources, error.line);
  failure = at.path + ":" + std::to_string(at.line);
  if (error.column > 0) failure += ":" + std::to_string(error.column);
  failure += ": " + error.message;
  return false;
}
