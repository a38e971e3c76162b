// Hand-made ZIP bytes for the tests that feed the archive reader damaged or unusual archives.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>

#include "zippack/little_endian.h"

struct LocalEntry {
  LocalEntry(std::string entryName, std::string entryData, uint16_t entryMethod = 0,
             uint32_t size = UINT32_MAX)
      : name(std::move(entryName)), data(std::move(entryData)), method(entryMethod),
        uncompressedSize(size) {}
  std::string name;
  std::string data;  // as it lies in the archive
  uint16_t method;
  uint32_t uncompressedSize;  // UINT32_MAX: data.size()
  uint32_t compressedSize = UINT32_MAX;    // default: data.size()
  std::string extra;
  uint32_t nameLength = UINT32_MAX;        // default: name.size()
  uint16_t flags = 0;
};

inline std::string LocalHeader(const LocalEntry& e) {
  std::string out;
  PutU32(out, 0x04034B50);
  PutU16(out, 20);
  PutU16(out, e.flags);
  PutU16(out, e.method);
  PutU32(out, 0);  // time and date
  PutU32(out, 0);  // CRC-32, never checked
  PutU32(out, e.compressedSize == UINT32_MAX ? e.data.size() : e.compressedSize);
  PutU32(out, e.uncompressedSize == UINT32_MAX ? e.data.size() : e.uncompressedSize);
  PutU16(out, e.nameLength == UINT32_MAX ? e.name.size() : e.nameLength);
  PutU16(out, e.extra.size());
  return out + e.name + e.extra + e.data;
}

// A central-directory signature (the reader stops there) and an end record with the comment.
inline std::string DirectoryEnd(const std::string& comment, int32_t claimedLength = -1) {
  std::string out;
  PutU32(out, 0x02014B50);
  PutU32(out, 0x06054B50);
  out.append(16, '\0');
  PutU16(out, claimedLength < 0 ? comment.size() : claimedLength);
  return out + comment;
}

inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = data.size();
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = out.size();
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One restart record of the index.
inline std::string RestartRecord(uint32_t compressedOffset, uint32_t uncompressedOffset,
                                 uint32_t bitState, uint16_t windowPosition,
                                 const std::string& windowData) {
  std::string out;
  PutU32(out, compressedOffset);
  PutU32(out, uncompressedOffset);
  PutU32(out, bitState);
  PutU16(out, windowPosition);
  PutU16(out, windowData.size());
  return out + windowData;
}

inline std::string WindowChunk(uint16_t offset, const std::string& bytes, int32_t claimed = -1) {
  std::string out;
  PutU16(out, offset);
  PutU16(out, claimed < 0 ? bytes.size() : claimed);
  return out + bytes;
}
