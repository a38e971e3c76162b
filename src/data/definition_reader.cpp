// The text side of resource streams: raw lines (ended by CR LF, LF or CR), cleaned upper-case
// lines, entries of the INI-like definition files, and the parsing loop every definition parser
// shares.

#include "base/report.h"
#include "base/text_case.h"
#include "data/convert.h"
#include "data/resource.h"
#include "data/text_line.h"

namespace {

// Only the space character is trimmed; tabs are part of the text.
std::string TrimLeading(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimTrailing(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimSpaces(const std::string& text) { return TrimTrailing(TrimLeading(text)); }

void WarnSplitLine(const ResourceStream& stream, bool inComment) {
  Warn("data", stream.name + ", line " + std::to_string(stream.lineNumber) + ": longer than " +
                   std::to_string(kMaxLineLength) + " characters; " +
                   (inComment ? "the rest stays part of the comment" : "the rest is dropped"));
}

}  // namespace

std::string ReadResourceLine(ResourceStream& stream) {
  const int32_t remaining = ResourceRemaining(stream);
  if (remaining == 0) return {};
  if (!stream.lineCut) ++stream.lineNumber;
  const TextLine line =
      ScanTextLine(ResourceData(stream), remaining, LineEnd::kCrLfLfOrCr, LongLine::kSplit);
  stream.position += static_cast<int32_t>(line.used);
  stream.lineCut = line.cut;
  return line.text;
}

std::string ReadCleanLine(ResourceStream& stream) {
  const bool continuation = stream.lineCut;
  std::string line = ReadResourceLine(stream);
  // The rest of a split line is never read as a line of its own: in a comment it is still
  // comment, and the tail of a key line would be a key nobody wrote.
  if (continuation && stream.restDropped) {
    stream.restDropped = stream.lineCut;
    return {};
  }
  UpperCaseLetters(line);
  line = TrimLeading(line);
  const size_t comment = line.find("//");
  stream.restDropped = stream.lineCut;
  if (stream.lineCut && !continuation) WarnSplitLine(stream, comment != std::string::npos);
  if (comment == 0) return {};
  if (comment != std::string::npos) line.erase(comment);
  return TrimTrailing(line);
}

void ReadNextEntry(ResourceStream& stream, std::string& line, int32_t& isSection) {
  isSection = 0;
  line.clear();
  while (ResourceRemaining(stream) > 0 && line.empty()) line = ReadCleanLine(stream);
  if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
    line = line.substr(1, line.size() - 2);
    isSection = 1;
  }
}

int32_t ParseKeyValues(const std::string& line, std::string& key, ValueList& values) {
  for (std::string& value : values) value.clear();
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    key = line;
    return 0;
  }
  key = TrimTrailing(line.substr(0, equals));
  const std::string rest = line.substr(equals + 1);
  if (rest.empty()) return 0;
  // Values past the 22nd have no place in a ValueList and are dropped.
  int32_t count = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = rest.find(',', start);
    const std::string piece = rest.substr(start, comma == std::string::npos ? comma : comma - start);
    if (count < kMaxValues) values[count++] = TrimSpaces(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return count;
}

void ParseDefinitionFile(const std::string& name,
                         const std::function<void(const DefinitionEntry&)>& onEntry,
                         const std::function<void(const std::string&)>& onSection) {
  ResourceStream stream;
  OpenResource(stream, name);
  std::string section, line, key;
  ValueList values;
  int32_t isSection = 0;
  while (ResourceRemaining(stream) > 0) {
    ReadNextEntry(stream, line, isSection);
    try {
      if (isSection) {
        section = line;
        if (onSection) onSection(section);
        continue;
      }
      if (line.empty()) continue;
      const int32_t count = ParseKeyValues(line, key, values);
      onEntry(DefinitionEntry{name, stream.lineNumber, section, key, values, count});
    } catch (const ConversionError& error) {
      FailConversion(error, name, stream.lineNumber);
    }
  }
  CloseResource(stream);
}
