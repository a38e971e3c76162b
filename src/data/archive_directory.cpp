/*
 * Opens ZIP archives by walking their local headers from the start of the file, without reading
 * the central directory, and records each entry's name, method, sizes and data offset for later
 * name lookups. Operations report through one layer-wide error in ArchiveLayer(): either an
 * archive code or a disk errno. A damaged or unexpected header ends the scan, keeps the entries
 * found before it and warns on stderr about what was lost. OpenArchive appends the record, opens
 * and checks the file, scans the headers and then reads the restart index. ReadAt is the
 * positioned read the scan goes through.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/report.h"
#include "base/text_case.h"
#include "data/archive_state.h"
#include "data/byte_reader.h"

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr size_t kLocalHeaderRest = 26;  // the header after its signature
// One limit for both names and extra fields; anything longer is treated as damage.
constexpr uint16_t kMaxNameLength = 255;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
// General-purpose flag bit 3 of the ZIP format: the local header's sizes may be zero, with the
// real ones after the data.
constexpr uint16_t kFlagSizesAfterData = 0x0008;
// A 32-bit size of all ones means the real size sits in a ZIP64 extra field, which this scan does
// not read.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // Only '/' separates directories here, so a backslash stays part of the base name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  // Cuts at the last dot, so "data.v2.zip" becomes "data.v2"; a name without a dot stays whole.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Why the scan stopped short of the central directory: the code and, for the message, what lay at
// the point of damage.
struct ScanDamage {
  // kArchiveOk with an empty text means no damage.
  int32_t code = kArchiveOk;
  std::string what;
};

std::string EntryCount(uint32_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

std::string Hex(uint32_t value) {
  char text[16];
  // Zero-padded to eight hex digits, so a signature always shows all four bytes.
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The part of a local header after its name: the damage that keeps the entry from being served.
ScanDamage CheckEntry(const DataArchive& archive, const ArchiveEntry& entry, uint16_t flags,
                      uint16_t extraLength) {
  const std::string quoted = "entry \"" + entry.name + "\" ";
  // The checks run in the order extra length, streamed sizes, then data extent, and the first
  // failure is the one reported.
  if (extraLength > kMaxNameLength) {
    return {kArchiveExtraTooLong, quoted + "has an extra field of " + std::to_string(extraLength) +
                                      " bytes (at most 255)"};
  }
  // Its true sizes follow the data, so neither this entry nor the next header can be found.
  if ((flags & kFlagSizesAfterData) && entry.compressedSize == 0) {
    return {kArchiveBadSignature, quoted + "keeps its sizes after its data (a streamed archive)"};
  }
  // The sum is taken in 64 bits, so a large size cannot wrap. For example, data at 100 with a size
  // of 50 in a 120-byte file fails.
  if (entry.dataOffset + entry.compressedSize > archive.fileLength) {
    // Either size at the ZIP64 marker adds a hint to the message.
    const bool zip64 =
        entry.compressedSize == kZip64Marker || entry.uncompressedSize == kZip64Marker;
    return {kArchiveBadSignature, quoted + "claims " + std::to_string(entry.compressedSize) +
                                      " bytes of data, past the end of the file" +
                                      (zip64 ? " (ZIP64 sizes, which are not read)" : "")};
  }
  return {};
}

// Reads the local header at offset into entry. atDirectory: the central directory begins here.
ScanDamage ReadLocalHeader(const DataArchive& archive, uint64_t offset, ArchiveEntry& entry,
                           bool& atDirectory) {
  // Room for the 4-byte signature and the 26 fixed bytes after it, 30 in all.
  uint8_t header[4 + kLocalHeaderRest];
  const ScanDamage cut{kArchiveBadSignature, "a local header cut by the end of the file"};
  // Only the signature is read first, so a central header is recognised even when fewer than 30
  // bytes remain after it.
  if (!ReadAt(archive.handle, offset, header, 4)) return cut;
  // The reader spans the whole buffer, but its fields past the signature are only valid after the
  // second ReadAt.
  ByteReader reader(header, sizeof header);
  const uint32_t signature = reader.U32();
  atDirectory = signature == kCentralHeaderSignature;
  // Reaching the central directory ends the scan without damage; entry stays empty.
  if (atDirectory) return {};
  if (signature == kDataDescriptorSignature) {
    return {kArchiveBadSignature, "a data descriptor (the archive was written as a stream)"};
  }
  if (signature != kLocalHeaderSignature) {
    return {kArchiveBadSignature, "no local header (signature " + Hex(signature) + ")"};
  }
  if (!ReadAt(archive.handle, offset + 4, header + 4, kLocalHeaderRest)) return cut;
  reader.Skip(2);  // version needed
  const uint16_t flags = reader.U16();
  entry.method = reader.U16();
  reader.Skip(8);  // time, date, CRC-32
  entry.compressedSize = reader.U32();
  entry.uncompressedSize = reader.U32();
  const uint16_t nameLength = reader.U16();
  const uint16_t extraLength = reader.U16();
  if (nameLength > kMaxNameLength) {
    return {kArchiveNameTooLong,
            "an entry name of " + std::to_string(nameLength) + " bytes (at most 255)"};
  }
  // The string is sized first so that ReadAt fills its own buffer; a zero-length name reads
  // nothing and succeeds.
  entry.name.assign(nameLength, '\0');
  if (!ReadAt(archive.handle, offset + 30, entry.name.data(), nameLength)) {
    return {kArchiveBadSignature, "an entry name cut by the end of the file"};
  }
  // 30 is the fixed header length. For example, a header at offset 0 with an 8-byte name and a
  // 4-byte extra field puts the data at 42.
  entry.dataOffset = offset + 30 + nameLength + extraLength;
  return CheckEntry(archive, entry, flags, extraLength);
}

// Says what the damage cost: every entry from there on is lost, since the scan cannot find them.
void ReportDamage(const DataArchive& archive, uint64_t offset, const std::string& what) {
  // An empty file fails on its first four bytes at offset 0, and this branch calls it empty
  // instead of damaged.
  if (archive.fileLength == 0) {
    Warn("data", "archive \"" + archive.fileName + "\" is an empty file: it has no entries");
    return;
  }
  // entryCount counts only entries before the failing header, since ScanDirectory updates it after
  // each good one. The caller passes offset below fileLength here, so fileLength - offset is
  // positive.
  Warn("data", "archive \"" + archive.fileName + "\" is damaged at offset " + std::to_string(offset) + ": " + what +
                   ". Kept: the " + EntryCount(archive.entryCount) +
                   " before it; dropped: it and everything after it (" + std::to_string(archive.fileLength - offset) +
                   " bytes).");
}

// Walks the local headers from offset 0 until the central directory. A damaged archive keeps the
// entries found before the damage; an entry whose data cannot be found or would run past the end
// of the file is damage too, because its bytes cannot be served.
void ScanDirectory(DataArchive& archive) {
  uint64_t offset = 0;
  while (true) {
    ArchiveEntry entry;
    bool atDirectory = false;
    // atDirectory is checked first: at a central header, ReadLocalHeader returns no damage and an
    // empty entry.
    ScanDamage damage = ReadLocalHeader(archive, offset, entry, atDirectory);
    if (atDirectory) return;
    if (damage.code == kArchiveOk) {
      // With prefixNames, "tex/a.png" in "pack.zip" is stored as "pack\tex/a.png" and normalised
      // to "PACK\TEX\A.PNG".
      if (archive.prefixNames) entry.name = WithoutExtension(archive.fileName) + "\\" + entry.name;
      entry.normalizedName = NormalizeArchiveName(entry.name);
      // A failed push_back is handled like header damage, so the entries already added are kept.
      try {
        archive.entries.push_back(std::move(entry));
      } catch (const std::bad_alloc&) {
        damage = {kArchiveNoMemoryEntry, "no memory for a directory entry"};
      }
    }
    if (damage.code != kArchiveOk) {
      // Damage sets the layer error but does not fail the open; the entries found so far stay
      // usable.
      SetArchiveError(damage.code);
      // A file that ends right after an entry, without a directory, loses nothing.
      if (offset < archive.fileLength || offset == 0) ReportDamage(archive, offset, damage.what);
      return;
    }
    // entryCount follows entries.size() after each good entry, so a damage report counts only the
    // entries kept.
    archive.entryCount = static_cast<uint32_t>(archive.entries.size());
    // The next header is expected right after this entry's data: data at 42 of 100 bytes puts it
    // at 142. A data descriptor found there is reported as damage, not skipped.
    offset = archive.entries.back().dataOffset + archive.entries.back().compressedSize;
  }
}

// Where a name was looked for, which tells a missing archive from a name missing in one.
std::string NotFoundText() {
  // Example: "neither on disk nor in a.zip (3 entries), b.zip (1 entry)".
  const auto& archives = ArchiveLayer().archives;
  if (archives.empty()) return "not on disk, and no archive is open";
  std::string text = "neither on disk nor in";
  for (size_t i = 0; i < archives.size(); ++i) {
    text += (i == 0 ? " " : ", ") + archives[i]->fileName + " (" +
            EntryCount(archives[i]->entryCount) + ")";
  }
  return text;
}

}  // namespace

ArchiveLayerState& ArchiveLayer() {
  // A function-local static is built on first use, so the state exists before any archive call
  // whatever order other globals start in.
  static ArchiveLayerState state;
  return state;
}

int32_t ArchiveError() { return ArchiveLayer().error; }

std::string ArchiveErrorText(int32_t code) {
  const char* meaning = nullptr;
  // Codes outside ArchiveErrorCode are taken as errno values and described by strerror.
  switch (code) {
    case kArchiveOk: return "no error";
    // The not-found text lists the archives open when this is called, not those open when the
    // error was set.
    case kArchiveNotFound: return "archive error 2 (" + NotFoundText() + ")";
    case kArchiveNoMemoryEntry: meaning = "no memory for a directory entry"; break;
    case kArchiveNoMemoryArchive: meaning = "no memory for an archive record"; break;
    case kArchiveNotOpen: meaning = "the file is not open"; break;
    case kArchiveSeekPastEnd: meaning = "a seek beyond the end of the entry"; break;
    case kArchiveBadSignature: meaning = "an unexpected signature in the directory"; break;
    case kArchiveNameTooLong: meaning = "an entry name longer than 255 bytes"; break;
    case kArchiveExtraTooLong: meaning = "an extra field longer than 255 bytes"; break;
    case kArchiveInflateFailed:
      meaning = "the deflated data ends early or cannot be decoded";
      break;
    case kArchiveInflateBadData: meaning = "the deflated data is damaged"; break;
    case kArchiveInflateBadBlockType:
      meaning = "the deflated data has an invalid block type";
      break;
    case kArchiveBadMethod:
      meaning = "a compression method other than stored (0) and deflated (8)";
      break;
    case kArchiveForeignComment: meaning = "the archive comment holds no restart index"; break;
    default: return "disk error " + std::to_string(code) + " (" + std::strerror(code) + ")";
  }
  return "archive error " + std::to_string(code) + " (" + meaning + ")";
}
uint64_t ArchiveDecodedBytes() { return ArchiveLayer().decodedBytes; }
const std::vector<std::unique_ptr<DataArchive>>& OpenArchives() { return ArchiveLayer().archives; }

void CloseAllArchives() {
  // DataArchive has no destructor of its own, so the descriptors are closed here before the
  // records are destroyed.
  for (auto& archive : ArchiveLayer().archives) {
    if (archive->handle >= 0) close(archive->handle);
  }
  ArchiveLayer().archives.clear();
  ArchiveLayer().error = 0;
}

std::string NormalizeArchiveName(const std::string& name) {
  std::string normalized = name;
  for (char& c : normalized) {
    // Only '/' changes, so "a/b" and "a\b" give the same key, and case is folded to match.
    if (c == '/') c = '\\';
  }
  UpperCaseLetters(normalized);
  return normalized;
}

bool ReadAt(int handle, uint64_t offset, void* destination, size_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    const ssize_t got = pread(handle, out, count, static_cast<off_t>(offset));
    // An interrupted read is retried from the same offset, and a short read continues where it
    // stopped.
    if (got < 0 && errno == EINTR) continue;
    // Only a real read error sets the layer error. End of file (got == 0) returns false and leaves
    // the error as it was, so the caller's own message explains the cut.
    if (got < 0) SetArchiveError(errno);
    if (got <= 0) return false;
    out += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}

DataArchive* OpenArchive(const std::string& path, bool prefixNames) {
  SetArchiveError(kArchiveOk);
  auto& archives = ArchiveLayer().archives;
  try {
    // The record is appended before the file is opened. Every failure below removes it again with
    // pop_back, leaving the list as it was.
    archives.push_back(std::make_unique<DataArchive>());
  } catch (const std::bad_alloc&) {
    SetArchiveError(kArchiveNoMemoryArchive);
    return nullptr;
  }
  DataArchive& archive = *archives.back();
  archive.handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  int failure = 0;
  if (archive.handle < 0 || fstat(archive.handle, &info) != 0) {
    // errno is taken right after the failing call, before close could change it.
    failure = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A directory or device is refused with EISDIR or EINVAL, which ArchiveErrorText shows as a
    // disk error.
    failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (failure != 0) {
    if (archive.handle >= 0) close(archive.handle);
    archives.pop_back();
    SetArchiveError(failure);
    return nullptr;
  }
  archive.fileName = BaseName(path);
  // CheckEntry bounds every entry by fileLength, so it has to be set before ScanDirectory runs.
  archive.fileLength = static_cast<uint64_t>(info.st_size);
  archive.prefixNames = prefixNames;
  archive.open = true;
  // A damaged scan still returns the archive; callers see the damage only through ArchiveError()
  // and the warning.
  ScanDirectory(archive);
  ReadRestartIndex(archive);
  return &archive;
}
