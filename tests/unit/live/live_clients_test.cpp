// The link's client table on a clock of its own: slots, timeouts, deaf clients and the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_clients.h"
#include "live_protocol.h"

namespace {

// Plays the socket layer: connections by number, bytes as text, the clock in milliseconds.
struct Table {
  LiveClients clients;
  std::vector<LiveConnection> finished;
  std::string orders;  // "Seek:5 Image:abc Fault:text ..."

  void Accept(int id, int64_t now) {
    LiveAccept(clients, id, now);
    Collect();
  }
  void Receive(int id, const std::string& text, int64_t now) {
    for (const LiveEvent& event :
         LiveReceive(clients, id, reinterpret_cast<const uint8_t*>(text.data()), text.size(), now)) {
      if (!orders.empty()) orders += ' ';
      switch (event.kind) {
        case LiveEventKind::Seek: orders += "Seek:" + std::to_string(event.value); break;
        case LiveEventKind::Pause: orders += "Pause"; break;
        case LiveEventKind::Play: orders += "Play"; break;
        case LiveEventKind::Image: orders += "Image:" + std::string(event.image.begin(), event.image.end()); break;
        case LiveEventKind::Fault: orders += "Fault:" + event.reason; break;
        default: orders += "?"; break;
      }
    }
    Collect();
  }
  void Greet(int id, int64_t now) {
    Accept(id, now);
    Receive(id, std::string(kLiveHello) + "\n", now);
  }
  void Tick(int64_t now, int32_t position = -1, bool paused = false) {
    LiveTick(clients, now, position, paused);
    Collect();
  }
  void HangUp(int id) {
    LiveHangUp(clients, id);
    Collect();
  }
  void Collect() {
    for (LiveConnection& connection : LiveTakeFinished(clients)) finished.push_back(std::move(connection));
  }
  // What connection id was sent and has not been read off, the whole of it; then it is taken.
  std::string Outbox(int id) {
    for (LiveConnection& connection : clients.connections)
      if (connection.id == id) {
        const std::string text = connection.outbox;
        LiveSent(clients, id, text.size());
        return text;
      }
    for (const LiveConnection& connection : finished)
      if (connection.id == id) return connection.outbox;
    return "(no connection " + std::to_string(id) + ")";
  }
  // Why connection id was finished ("" when it left by itself), or "open".
  std::string Fate(int id) const {
    for (const LiveConnection& connection : clients.connections)
      if (connection.id == id) return "open";
    for (const LiveConnection& connection : finished)
      if (connection.id == id) return connection.reason.empty() ? "left" : connection.reason;
    return "unknown";
  }
};

const std::string kReady = std::string(kLiveReady) + "\n";

}  // namespace

TEST(LiveClients, ConnectionsThatSayNothingLoseTheirSlot) {
  const struct {
    const char* name;
    int64_t greetAt;      // -1: never greets
    int64_t lastWordAt;   // a PING then, when past greetAt
    int64_t tickAt;
    const char* fate;
  } cases[] = {
      {"greeting still possible", -1, -1, kLiveGreetingMs - 1, "open"},
      {"no greeting", -1, -1, kLiveGreetingMs, "no greeting within 3 s"},
      {"greeted just in time", kLiveGreetingMs - 1, -1, kLiveGreetingMs + 100, "open"},
      {"greeted, then silent", 100, -1, 100 + kLiveIdleMs, "silent for 20 s"},
      {"kept alive", 100, 100 + kLiveKeepAliveMs, 100 + kLiveIdleMs + 1000, "open"},
      {"kept alive, then silent", 100, 5000, 5000 + kLiveIdleMs, "silent for 20 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    table.Accept(3, 0);
    if (c.greetAt >= 0) table.Receive(3, std::string(kLiveHello) + "\n", c.greetAt);
    if (c.lastWordAt > c.greetAt) table.Receive(3, "PING\n", c.lastWordAt);
    table.Tick(c.tickAt);
    EXPECT_EQ(table.Fate(3), c.fate);
    if (std::string(c.fate) != "open") {
      EXPECT_NE(table.Outbox(3).find(std::string("ERROR ") + c.fate), std::string::npos);
    }
  }
}

TEST(LiveClients, AClientThatDoesNotReadIsDroppedWithoutHoldingUpTheOthers) {
  Table table;
  table.Greet(1, 0);
  table.Greet(2, 0);
  table.Outbox(1);
  // Client 2 never reads: every position report piles up in its outbox, never beyond the bound.
  int32_t position = 0;
  while (table.Fate(2) == "open" && position < 100000) {
    table.Tick(10, ++position);
    EXPECT_NE(table.Outbox(1).find("POS " + std::to_string(position) + " PLAYING"), std::string::npos);
    for (const LiveConnection& connection : table.clients.connections)
      EXPECT_LE(connection.outbox.size(), kMaxLiveOutboxBytes);
  }
  EXPECT_EQ(table.Fate(2), "the client does not read what the link sends");
  EXPECT_EQ(table.Fate(1), "open");
}

TEST(LiveClients, SlotsAreBoundedAndASilentClientMakesRoom) {
  const struct {
    const char* name;
    int64_t newcomerAt;  // every slot holder last spoke at 0, client 1 at quietAt
    int64_t quietAt;
    const char* newcomer;
    const char* holder1;
  } cases[] = {
      {"everyone speaks", 1000, 0, "busy: 4 clients are connected and none is silent", "open"},
      {"one silent long enough", kLiveSilentMs, 0, "open", "silent for 10 s; a new client took the slot"},
      {"one silent not long enough", kLiveSilentMs - 1, 0, "busy: 4 clients are connected and none is silent",
       "open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    for (int id = 1; id <= static_cast<int>(kMaxLiveClients); ++id) table.Greet(id, 0);
    // The others said something since.
    for (int id = 2; id <= static_cast<int>(kMaxLiveClients); ++id) table.Receive(id, "PING\n", c.newcomerAt);
    table.Greet(9, c.newcomerAt);
    EXPECT_EQ(table.Fate(9), c.newcomer);
    EXPECT_EQ(table.Fate(1), c.holder1);
    EXPECT_EQ(table.Outbox(9).rfind(std::string(c.newcomer) == "open" ? kReady : "ERROR busy", 0), 0u);
  }
}

// A client that closes and connects again at once, its close and its new connection read in the
// same round, finds its slot free.
TEST(LiveClients, AReconnectRightAfterACloseIsServed) {
  Table table;
  for (int id = 1; id <= static_cast<int>(kMaxLiveClients); ++id) table.Greet(id, 0);
  for (int round = 0; round < 30; ++round) {
    const int old = 4 + round, fresh = 5 + round;
    table.Accept(fresh, 100);
    table.HangUp(old);
    table.Receive(fresh, std::string(kLiveHello) + "\n", 100);
    ASSERT_EQ(table.Fate(fresh), "open") << round;
    EXPECT_EQ(table.Outbox(fresh), kReady);
  }
}

TEST(LiveClients, ConnectionsStillGreetingGiveWayToNewOnes) {
  Table table;
  for (int id = 1; id <= 2; ++id) table.Greet(id, 0);
  for (int id = 3; id <= static_cast<int>(kMaxLiveConnections); ++id) table.Accept(id, id);
  table.Accept(20, 50);
  EXPECT_EQ(table.Fate(3), "no greeting before newer connections came");
  EXPECT_EQ(table.Fate(20), "open");
  EXPECT_EQ(table.Fate(1), "open");
  EXPECT_LE(table.clients.connections.size(), kMaxLiveConnections);
}

TEST(LiveClients, OneClientWritesTimelinesWhileOthersWatchAndMove) {
  Table table;
  table.Greet(1, 0);  // watch: pushes on every save
  table.Greet(2, 0);  // commands
  table.Outbox(1);
  table.Outbox(2);
  table.Receive(2, "SEEK 5\nPAUSE\n", 10);
  table.Receive(1, "FAULT a.txt:2: bad\nIMAGE 3\nabcEND\n", 20);
  table.Receive(2, "IMAGE 3\nxyzEND\nFAULT b.txt:1: mine\nPLAY\n", 30);
  EXPECT_EQ(table.orders, "Seek:5 Pause Fault:a.txt:2: bad Image:abc Play");
  EXPECT_EQ(table.Outbox(1), "IMAGE OK\n");
  const std::string refused = "ERROR not the writer: another client sends the timelines until it closes; nothing changed\n";
  EXPECT_EQ(table.Outbox(2), refused + refused);
  EXPECT_EQ(table.Fate(2), "open");
  // Both hear where playback is.
  table.Tick(40, 7, true);
  EXPECT_EQ(table.Outbox(1), "POS 7 PAUSED\n");
  EXPECT_EQ(table.Outbox(2), "POS 7 PAUSED\n");
  table.Tick(50, 7, true);
  EXPECT_EQ(table.Outbox(2), "");
  // The writer's role ends with its connection; the next to write takes it.
  table.HangUp(1);
  table.orders.clear();
  table.Receive(2, "IMAGE 2\nokEND\n", 60);
  EXPECT_EQ(table.orders, "Image:ok");
  EXPECT_EQ(table.Outbox(2), "IMAGE OK\n");
}

TEST(LiveClients, AClientLeavingInsideAnImageChangesNothing) {
  Table table;
  table.Greet(1, 0);
  table.Receive(1, "IMAGE 10\nabc", 10);
  table.HangUp(1);
  EXPECT_EQ(table.orders, "");
  EXPECT_EQ(table.Fate(1), "the client left in the middle of an image");
  EXPECT_EQ(table.Outbox(1), "");
}
