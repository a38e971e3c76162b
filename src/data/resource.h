// Resource streams: every data file is read whole into one shared load buffer (disk first, then the
// data archive) and consumed from there as bytes or as lines; on top sits the reader of the INI-like
// definition files. Depends on the archive layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int32_t kLoadBufferSize = 2'500'000;
constexpr int32_t kSecondarySlot = 1'250'000;
constexpr int kMaxValues = 22;

struct ResourceStream {
  int32_t size = 0;      // offset in the load buffer just past the last byte
  int32_t position = 0;  // offset in the load buffer of the next byte
  std::string name;      // for messages
  int32_t lineNumber = 0;  // lines begun so far, for messages
  bool lineCut = false;    // the last raw line stopped at 255 characters, inside a line
  bool restDropped = false;  // ... so the rest of that line is skipped when it is read
  // Why the stream is empty: the archive layer's code (kArchiveNotFound: the name is nowhere) or
  // the errno of the disk operation that failed; 0 when the file was read whole.
  int32_t error = 0;
};

using ValueList = std::array<std::string, kMaxValues>;

void AllocateLoadBuffer();
void ReleaseLoadBuffer();
// Resources asked for that gave nothing (nowhere to be found, unreadable, refused) since the load
// buffer was allocated; each was named on stderr when it happened. A run that must show the whole
// production (capture, export, timedemo) fails when this is not 0.
int32_t DroppedResourceCount();
// The first few of those that were nowhere to be found (the others were named when they happened).
std::vector<std::string> MissingResourceNames();

// A file that is nowhere gives an empty stream without a word (stream.error says kArchiveNotFound;
// it is counted for DroppedResourceCount); one that exists but cannot be read whole gives an empty
// stream and a line on stderr saying why.
void OpenResource(ResourceStream& stream, const std::string& name);
// Copies count bytes and advances; bytes past the end of the resource are refused (zeros, message).
void ReadResource(ResourceStream& stream, void* destination, int32_t count);
void CloseResource(ResourceStream& stream);
// The bytes from position to size, for parsers that read through a ByteReader.
const uint8_t* ResourceData(const ResourceStream& stream);
int32_t ResourceRemaining(const ResourceStream& stream);

std::string ReadResourceLine(ResourceStream& stream);
std::string ReadCleanLine(ResourceStream& stream);
void ReadNextEntry(ResourceStream& stream, std::string& line, int32_t& isSection);
int32_t ParseKeyValues(const std::string& line, std::string& key, ValueList& values);

// One key/value line of a definition file, as the shared parsing loop hands it to a parser.
struct DefinitionEntry {
  const std::string& file;
  int line;                 // 1-based line number, for messages
  const std::string& section;
  const std::string& key;
  const ValueList& values;
  int32_t count;
};

// The parsing loop every definition parser shares: opens the file, tracks the current section,
// hands each key/value line to onEntry, closes the file. A ConversionError thrown by onEntry ends
// the run with the message, the file name and the line (FailConversion).
// onSection, when given, is called with each section header's name as it is reached.
void ParseDefinitionFile(const std::string& name,
                         const std::function<void(const DefinitionEntry&)>& onEntry,
                         const std::function<void(const std::string&)>& onSection = {});
