// Bytes a client may send, in pieces of any size: the reader must keep its memory bounded, hand
// out only whole images of the length announced, stop at the first fault, and read the same
// bytes the same way however the network happens to cut them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "live_protocol.h"
#include "live_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Reads data in pieces whose sizes come from cuts (1 to 16 bytes each, cycled), checking the
// reader between pieces; returns every event.
std::vector<LiveEvent> ReadInPieces(const uint8_t* data, size_t size, const uint8_t* cuts, size_t cutCount) {
  LiveReader reader;
  std::vector<LiveEvent> all;
  size_t at = 0;
  for (size_t i = 0; at < size; ++i) {
    const size_t piece = cutCount == 0 ? size : 1 + cuts[i % cutCount] % 16;
    const size_t take = piece < size - at ? piece : size - at;
    std::vector<LiveEvent> events = ReadLiveBytes(reader, data + at, take);
    at += take;
    Check(reader.inbox.size() <= kMaxLineBytes);
    Check(reader.imageLength < 0 || reader.image.size() < static_cast<size_t>(reader.imageLength));
    for (LiveEvent& event : events) all.push_back(std::move(event));
    if (!all.empty() && all.back().kind == LiveEventKind::Dropped) break;
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte says how many of the following bytes choose the cuts.
  if (size == 0) return 0;
  const size_t cutCount = data[0] % 8 < size - 1 ? data[0] % 8 : size - 1;
  const uint8_t* cuts = data + 1;
  const uint8_t* bytes = data + 1 + cutCount;
  const size_t length = size - 1 - cutCount;
  const std::vector<LiveEvent> whole = ReadInPieces(bytes, length, nullptr, 0);
  const std::vector<LiveEvent> pieces = ReadInPieces(bytes, length, cuts, cutCount);
  Check(whole.size() == pieces.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    const LiveEvent &a = whole[i], &b = pieces[i];
    Check(a.kind == b.kind && a.value == b.value && a.image == b.image && a.reason == b.reason);
    // Only the last event may drop the connection; an image is never empty or oversized.
    Check(a.kind != LiveEventKind::Dropped || i + 1 == whole.size());
    Check(a.kind != LiveEventKind::Image || (!a.image.empty() && a.image.size() <= kMaxImageBytes));
    Check(a.kind != LiveEventKind::Seek || (a.value >= 0 && a.value <= INT32_MAX));
    // A fault is drawn as text: never empty, never longer than a line, printable bytes only.
    if (a.kind == LiveEventKind::Fault) {
      Check(!a.reason.empty() && a.reason.size() < kMaxLineBytes);
      for (char c : a.reason) Check(c >= 0x20 && c <= 0x7e);
    }
  }
  return 0;
}
