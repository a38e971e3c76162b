// The data archive: ZIP files whose entries (stored or deflated) are served through a small file
// interface, together with plain files on disk, which always win over an entry of the same name.
// A restart index in the archive comment lets a read start in the middle of a deflated entry.
// Owns the list of open archives and the layer's last error; depends on zlib.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Codes of ArchiveError(); any other non-zero value is the errno of a failed disk operation.
enum ArchiveErrorCode : int32_t {
  kArchiveOk = 0,
  kArchiveNotFound = 2,
  kArchiveNoMemoryEntry = 301,
  kArchiveNoMemoryArchive = 302,
  kArchiveNotOpen = 303,
  kArchiveSeekPastEnd = 304,
  kArchiveBadSignature = 306,
  kArchiveNameTooLong = 307,
  kArchiveExtraTooLong = 308,
  kArchiveInflateFailed = 309,
  kArchiveInflateBadData = 310,
  kArchiveInflateBadBlockType = 311,
  kArchiveBadMethod = 312,
  kArchiveForeignComment = 313,
};

constexpr uint32_t kArchiveWindowSize = 32768;

struct RestartPoint {
  uint32_t compressedOffset = 0;    // from the start of the entry's compressed data
  uint32_t uncompressedOffset = 0;  // output position of window offset 0
  uint32_t bitState = 0;            // bits 0-15 pending bits, bits 16-23 their number
  uint16_t windowPosition = 0;
  uint16_t windowDataLength = 0;
  std::vector<uint8_t> windowData;  // chunks: offset (2), length k (2), k bytes
};

struct ArchiveEntry {
  std::string name;            // as stored (with the archive prefix when prefixNames is on)
  std::string normalizedName;  // NormalizeArchiveName(name), the lookup key
  uint16_t method = 0;
  uint64_t dataOffset = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  std::vector<RestartPoint> restartPoints;
};

struct DataArchive {
  bool open = false;
  std::string fileName;  // without its directory
  int handle = -1;       // read-only file descriptor; reads use pread and never move it
  uint64_t fileLength = 0;
  bool prefixNames = false;
  uint32_t entryCount = 0;
  std::vector<ArchiveEntry> entries;
};

struct ArchiveFile {
  enum class Kind { kClosed, kDisk, kEntry };
  Kind kind = Kind::kClosed;
  int diskHandle = -1;
  const DataArchive* archive = nullptr;
  uint16_t method = 0;
  uint64_t dataOffset = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint32_t position = 0;
  const std::vector<RestartPoint>* restartPoints = nullptr;  // borrowed from the entry
};

// "/" becomes "\" and a-z become upper-case.
std::string NormalizeArchiveName(const std::string& name);

// Opens an archive and appends it to the list of open archives; returns none on failure.
DataArchive* OpenArchive(const std::string& path, bool prefixNames);
void OpenArchiveFile(ArchiveFile& file, const std::string& name);
uint32_t ArchiveFileSize(const ArchiveFile& file);
uint32_t ReadArchiveFile(ArchiveFile& file, void* destination, uint32_t count);
void SeekArchiveFile(ArchiveFile& file, uint32_t newPosition);
uint32_t ArchiveFilePosition(const ArchiveFile& file);
void CloseArchiveFile(ArchiveFile& file);

// The last error of the archive layer (0 = none); every operation clears it first.
int32_t ArchiveError();
// The code and its meaning, for messages: "archive error 312 (...)" or "disk error 13 (...)".
std::string ArchiveErrorText(int32_t code);

// Bytes the deflate decoder has produced since the layer started (delivered or skipped over),
// which shows what a restart point saves.
uint64_t ArchiveDecodedBytes();

// The open archives in opening order.
const std::vector<std::unique_ptr<DataArchive>>& OpenArchives();
// Back to no open archives (tests; the program never closes an archive).
void CloseAllArchives();
