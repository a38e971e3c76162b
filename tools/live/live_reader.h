// The link's reading of what a client sends, apart from any socket: bytes in, events out. The
// link applies the events; a fuzzer and the tests feed it bytes directly. Nothing read here is
// run, and an image leaves the reader only whole and of the length its IMAGE line gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One client's state between two reads.
struct LiveReader {
  bool greeted = false;
  std::string inbox;         // a line not yet complete, never above kMaxLineBytes
  int64_t imageLength = -1;  // bytes expected after an IMAGE line, -1 when reading lines
  std::vector<uint8_t> image;
  bool imageComplete = false;  // the bytes are in; the END line must follow
};

// PING only shows that the client is there: it makes no event.
enum class LiveEventKind { Greeted, Seek, Pause, Play, Image, Fault, Dropped };
struct LiveEvent {
  LiveEventKind kind = LiveEventKind::Dropped;
  int64_t value = 0;           // Seek: the position
  std::vector<uint8_t> image;  // Image: the whole image
  std::string reason;          // Dropped: why the connection must close; Fault: the author's error
};

// Reads size more bytes. A Dropped event ends the list and resets the reader: the link closes
// the connection, and what the client sent before it stands, what it was sending does not.
std::vector<LiveEvent> ReadLiveBytes(LiveReader& reader, const uint8_t* bytes, size_t size);
// True while an image is on its way: a connection that ends now drops it.
bool LiveReaderInImage(const LiveReader& reader);
