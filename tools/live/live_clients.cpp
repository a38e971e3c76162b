/*
 * Keeps the table of live-link connections that the socket layer drives: LiveAccept adds one,
 * LiveReceive turns bytes into events through each reader, LiveTick applies timeouts and queues
 * POS lines, and LiveSent trims what was sent. Finish only marks a connection, so pointers stay
 * valid within a call, and LiveTakeFinished later hands the marked ones over. Finish also releases
 * the shared writer id.
 */
#include "live_clients.h"

#include <algorithm>

namespace {

// Skips finished entries, which stay in the table until LiveTakeFinished, so late bytes or a
// repeated hang-up for them are ignored.
LiveConnection* Find(LiveClients& clients, int id) {
  for (LiveConnection& connection : clients.connections)
    if (connection.id == id && !connection.finished) return &connection;
  return nullptr;
}

// The first reason stands. An empty reason queues no ERROR line. Releasing the writer lets the
// next client that sends IMAGE or FAULT claim it.
void Finish(LiveClients& clients, LiveConnection& connection, const std::string& reason) {
  if (connection.finished) return;
  connection.finished = true;
  connection.reason = reason;
  if (!reason.empty()) connection.outbox += "ERROR " + reason + "\n";
  if (clients.writer == connection.id) clients.writer = -1;
}

// Queues a line; a client whose outbox is already full does not read and is let go. Its ERROR
// line goes past the bound: it is the last thing queued.
void Queue(LiveClients& clients, LiveConnection& connection, const std::string& line) {
  // The +1 is the newline: an outbox of 16380 bytes refuses a 4-byte line, since 16380 + 4 + 1 >
  // 16384.
  if (connection.outbox.size() + line.size() + 1 > kMaxLiveOutboxBytes) {
    Finish(clients, connection, "the client does not read what the link sends");
    return;
  }
  connection.outbox += line + "\n";
}

bool Live(const LiveConnection& connection) { return !connection.finished; }

size_t GreetedCount(const LiveClients& clients) {
  return static_cast<size_t>(std::count_if(clients.connections.begin(), clients.connections.end(),
                                           [](const LiveConnection& c) { return Live(c) && c.reader.greeted; }));
}

// A slot for a client whose greeting just completed: free, or taken from the client silent
// longest when that one has been silent long enough. False when every slot is in use.
bool Admit(LiveClients& clients, const LiveConnection& newcomer, int64_t nowMs) {
  // The search below skips the newcomer's own id, so a greeting never evicts its own client; the
  // earliest heardMs wins.
  if (GreetedCount(clients) <= kMaxLiveClients) return true;
  LiveConnection* quietest = nullptr;
  for (LiveConnection& connection : clients.connections)
    if (Live(connection) && connection.reader.greeted && connection.id != newcomer.id &&
        (quietest == nullptr || connection.heardMs < quietest->heardMs))
      quietest = &connection;
  // With the quietest client last heard at 1000, eviction comes at nowMs = 1000 + kLiveSilentMs
  // and not a millisecond before.
  if (quietest == nullptr || nowMs - quietest->heardMs < kLiveSilentMs) return false;
  Finish(clients, *quietest,
         "silent for " + std::to_string((nowMs - quietest->heardMs) / 1000) + " s; a new client took the slot");
  return true;
}

}  // namespace

void LiveAccept(LiveClients& clients, int id, int64_t nowMs) {
  const size_t live = static_cast<size_t>(std::count_if(clients.connections.begin(), clients.connections.end(), Live));
  bool refused = false;
  if (live >= kMaxLiveConnections) {
    // Room goes to the newcomer at the cost of the oldest greeting; greeted clients keep theirs.
    LiveConnection* oldest = nullptr;
    for (LiveConnection& connection : clients.connections)
      if (Live(connection) && !connection.reader.greeted &&
          (oldest == nullptr || connection.acceptedMs < oldest->acceptedMs))
        oldest = &connection;
    if (oldest != nullptr) Finish(clients, *oldest, "no greeting before newer connections came");
    refused = oldest == nullptr;
  }
  LiveConnection connection;
  connection.id = id;
  connection.acceptedMs = connection.heardMs = nowMs;
  // When no ungreeted connection could be dropped, the newcomer is still added, already finished,
  // so it gets the busy line before its socket is closed.
  clients.connections.push_back(std::move(connection));
  if (refused)
    Finish(clients, clients.connections.back(),
           "busy: " + std::to_string(kMaxLiveConnections) + " connections are open");
}

std::vector<LiveEvent> LiveReceive(LiveClients& clients, int id, const uint8_t* bytes, size_t size, int64_t nowMs) {
  std::vector<LiveEvent> orders;
  LiveConnection* connection = Find(clients, id);
  if (connection == nullptr) return orders;
  // Any byte counts as hearing from the client, even bytes the reader rejects.
  connection->heardMs = nowMs;
  std::vector<LiveEvent> events = ReadLiveBytes(connection->reader, bytes, size);
  for (LiveEvent& event : events) {
    switch (event.kind) {
      case LiveEventKind::Greeted:
        // A refused greeting stops here; later events in the same bytes are discarded.
        if (!Admit(clients, *connection, nowMs)) {
          Finish(clients, *connection,
                 "busy: " + std::to_string(kMaxLiveClients) + " clients are connected and none is silent");
          return orders;
        }
        Queue(clients, *connection, kLiveReady);
        break;
      case LiveEventKind::Image:
      case LiveEventKind::Fault:
        if (clients.writer < 0) clients.writer = id;
        if (clients.writer != id) {
          Queue(clients, *connection,
                "ERROR not the writer: another client sends the timelines until it closes; nothing changed");
          break;
        }
        // Only an image is acknowledged; a fault gets no answer.
        if (event.kind == LiveEventKind::Image) Queue(clients, *connection, "IMAGE OK");
        orders.push_back(std::move(event));
        break;
      case LiveEventKind::Dropped:
        Finish(clients, *connection, event.reason);
        return orders;
      default:
        orders.push_back(std::move(event));
        break;
    }
    // Queue finishes the connection when its outbox overflows; nothing more from it is passed on.
    if (connection->finished) return orders;
  }
  return orders;
}

void LiveHangUp(LiveClients& clients, int id) {
  LiveConnection* connection = Find(clients, id);
  if (connection == nullptr) return;
  // Nothing can reach a client that has gone; an image it was sending is dropped.
  const bool inImage = LiveReaderInImage(connection->reader);
  Finish(clients, *connection, "");
  connection->outbox.clear();
  // Set after Finish, so the reason reaches the socket layer's log but is never queued, and the
  // outbox just cleared stays empty.
  if (inImage) connection->reason = "the client left in the middle of an image";
}

void LiveSent(LiveClients& clients, int id, size_t count) {
  // Finished connections match too, because their outbox is still flushed until LiveTakeFinished.
  // The count is clamped to the outbox size.
  for (LiveConnection& connection : clients.connections)
    if (connection.id == id) connection.outbox.erase(0, std::min(count, connection.outbox.size()));
}

void LiveTick(LiveClients& clients, int64_t nowMs, int32_t position, bool paused) {
  for (LiveConnection& connection : clients.connections) {
    if (!Live(connection)) continue;
    if (!connection.reader.greeted) {
      if (nowMs - connection.acceptedMs >= kLiveGreetingMs)
        Finish(clients, connection, "no greeting within " + std::to_string(kLiveGreetingMs / 1000) + " s");
      continue;
    }
    if (nowMs - connection.heardMs >= kLiveIdleMs) {
      Finish(clients, connection, "silent for " + std::to_string(kLiveIdleMs / 1000) + " s");
      continue;
    }
    // POS goes out only on a change: after POS 120 PLAYING, a tick at 120 while paused sends POS
    // 120 PAUSED, and a repeat of that tick sends nothing.
    if (position < 0 || (position == connection.lastSent && paused == connection.lastPaused)) continue;
    connection.lastSent = position;
    connection.lastPaused = paused;
    Queue(clients, connection, "POS " + std::to_string(position) + (paused ? " PAUSED" : " PLAYING"));
  }
}

std::vector<LiveConnection> LiveTakeFinished(LiveClients& clients) {
  std::vector<LiveConnection> finished;
  auto& all = clients.connections;
  for (LiveConnection& connection : all)
    if (connection.finished) finished.push_back(std::move(connection));
  // Moving a connection leaves its bool finished flag true, so remove_if still finds the
  // moved-from entries.
  all.erase(std::remove_if(all.begin(), all.end(), [](const LiveConnection& c) { return c.finished; }), all.end());
  return finished;
}
