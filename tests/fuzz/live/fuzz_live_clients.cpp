// Connections, bytes, hang-ups and time in any order: the client table must keep its bounds
// (connections, greeted clients, outboxes), never name a writer that is gone, and only hand the
// engine what the reader lets through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "live_clients.h"
#include "live_protocol.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckBounds(const LiveClients& clients) {
  size_t greeted = 0;
  bool writerHere = clients.writer < 0;
  for (const LiveConnection& connection : clients.connections) {
    Check(!connection.finished);
    greeted += connection.reader.greeted;
    writerHere |= connection.id == clients.writer;
    Check(connection.outbox.size() <= kMaxLiveOutboxBytes);
  }
  Check(clients.connections.size() <= kMaxLiveConnections);
  Check(greeted <= kMaxLiveClients);
  Check(writerHere);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LiveClients clients;
  int64_t now = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t op = data[at], arg = data[at + 1];
    at += 2;
    const int id = arg % 12;
    switch (op % 6) {
      case 0: {
        // A socket's number is never given to two open connections.
        bool taken = false;
        for (const LiveConnection& connection : clients.connections) taken |= connection.id == id;
        if (!taken) LiveAccept(clients, id, now);
        break;
      }
      case 1: {
        // The next arg bytes, or a greeting when arg is small, as the client's bytes.
        static const std::string hello = std::string(kLiveHello) + "\n";
        const bool greet = arg < 32;
        const uint8_t* bytes = greet ? reinterpret_cast<const uint8_t*>(hello.data()) : data + at;
        const size_t count = greet ? hello.size() : std::min<size_t>(arg, size - at);
        if (!greet) at += count;
        for (const LiveEvent& event : LiveReceive(clients, id, bytes, count, now)) {
          Check(event.kind != LiveEventKind::Dropped && event.kind != LiveEventKind::Greeted);
          Check(event.kind != LiveEventKind::Image || (!event.image.empty() && event.image.size() <= kMaxImageBytes));
        }
        break;
      }
      case 2: LiveHangUp(clients, id); break;
      case 3: now += int64_t{arg} * 250; break;
      case 4: LiveTick(clients, now, arg, arg & 1); break;
      case 5: LiveSent(clients, id, size_t{arg} * 64); break;
    }
    for (const LiveConnection& connection : LiveTakeFinished(clients)) Check(connection.finished);
    CheckBounds(clients);
  }
  return 0;
}
