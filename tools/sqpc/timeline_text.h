// The readable text form of a timeline (see README.md) and its translation to and from the binary
// ".sqp" format. The parsed form is the Timeline of timeline_model.h; the binary half is in
// timeline_binary.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "musical_time.h"
#include "timeline_model.h"

struct TimelineError {
  int line = 0;
  int column = 0;  // of the word at fault, from 1; 0 when the whole line is at fault
  std::string message;
};

// Reads timeline text into timeline. On failure returns false and fills error.
bool ParseTimelineText(const std::string& text, Timeline& timeline, TimelineError& error);
// Compiles timeline text to ".sqp" bytes. On failure returns false and fills error.
bool CompileTimeline(const std::string& text, std::vector<uint8_t>& bytes, TimelineError& error);

// The text of a timeline, which compiles back to the same bytes. With a tempo (musical, else the
// timeline's own), it starts with that tempo and writes times as bars and beats wherever they
// read back exactly.
std::string WriteTimelineText(const Timeline& timeline,
                              const std::optional<Tempo>& musical = std::nullopt);
// Reads ".sqp" bytes field by field as the engine's loader does and writes them as timeline text
// that compiles back to the same bytes. When the data ends before the last layer is whole (a
// file the engine does not load), problems names it with its byte offset and the text holds the
// layers read whole.
std::string DecompileTimeline(const uint8_t* data, size_t size, std::vector<std::string>& problems,
                              const std::optional<Tempo>& musical = std::nullopt);

// Several text files read one after the other as one timeline, as the production build and the
// live client compile a timeline folder.
struct CompiledTimeline {
  Timeline timeline;
  std::vector<uint8_t> bytes;
};
// False when a file cannot be read or the text does not compile; failure then reads
// "FILE:LINE:COLUMN: message" (or "FILE:LINE: message", or "FILE: cannot read").
bool CompileTimelineFiles(const std::vector<std::string>& paths, CompiledTimeline& compiled,
                          std::string& failure);

// The files of a timeline joined into one text, and the way back from a line of that text to the
// file and line it came from.
struct TimelineSources {
  std::vector<std::string> paths;
  std::vector<int> firstLines;  // of each file within text
  std::string text;
};
// False when a file cannot be read; unreadable then names it.
bool ReadTimelineSources(const std::vector<std::string>& paths, TimelineSources& sources,
                         std::string& unreadable);
// Adds a file's text after those already in sources.
void AddTimelineSource(TimelineSources& sources, const std::string& path, std::string text);
struct SourceLine {
  std::string path;  // empty when there are no files
  int line = 0;      // within that file; 0 for the timeline as a whole (path: the first file)
};
SourceLine TimelineSourceLine(const TimelineSources& sources, int line);
// CompileTimelineFiles on texts already read: failure names the files by sources.paths.
bool CompileTimelineSources(const TimelineSources& sources, CompiledTimeline& compiled, std::string& failure);
