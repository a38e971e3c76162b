// The link's clients apart from any socket: who holds a slot, who writes timelines, who has been
// silent too long or does not read. The socket layer feeds it connections, bytes and the clock
// (milliseconds of a steady clock) and carries out what it leaves: the bytes in each outbox, the
// connections it has finished, and the events for the engine.
//
// Contract:
// - At most kMaxLiveClients greeted clients; at most kMaxLiveConnections connections in all, the
//   oldest one still greeting giving way to a newcomer. Finished connections leave the table at
//   the next LiveTakeFinished.
// - A connection completes its greeting within kLiveGreetingMs and then says something at least
//   every kLiveIdleMs, or it is finished.
// - An outbox never holds more than kMaxLiveOutboxBytes: a client that does not read is finished.
// - When the slots are full, a newly greeted client takes the slot of the client silent longest,
//   if that one has been silent for kLiveSilentMs; otherwise the newcomer is refused.
// - The writer is the first client to send IMAGE or FAULT; it writes until it is finished. Another
//   client's IMAGE or FAULT is answered with an ERROR and changes nothing; it stays connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "live_protocol.h"
#include "live_reader.h"

constexpr size_t kMaxLiveClients = 4;
constexpr size_t kMaxLiveConnections = 8;
constexpr int64_t kLiveGreetingMs = 3000;
// A client that keeps to its keep-alive is never near either of these.
constexpr int64_t kLiveIdleMs = 4 * kLiveKeepAliveMs;
constexpr int64_t kLiveSilentMs = 2 * kLiveKeepAliveMs;
constexpr size_t kMaxLiveOutboxBytes = 16 * 1024;

struct LiveConnection {
  int id = -1;  // the socket layer's name for it
  LiveReader reader;
  int64_t acceptedMs = 0;
  int64_t heardMs = 0;  // when its last byte came
  std::string outbox;   // bytes for the client not yet taken by the socket
  int32_t lastSent = -2;
  bool lastPaused = false;
  bool finished = false;
  std::string reason;  // why it was finished, for the engine's stderr; empty when it left
};

struct LiveClients {
  std::vector<LiveConnection> connections;
  int writer = -1;  // id of the client that writes timelines, -1 for none yet
};

// A new connection at nowMs.
void LiveAccept(LiveClients& clients, int id, int64_t nowMs);
// Bytes from connection id; returns what the engine must act on (Seek, Pause, Play, Image,
// Fault), in order. Answers and refusals land in the outboxes.
std::vector<LiveEvent> LiveReceive(LiveClients& clients, int id, const uint8_t* bytes, size_t size,
                                   int64_t nowMs);
// The client closed its end (or the connection failed).
void LiveHangUp(LiveClients& clients, int id);
// The socket took count bytes from the front of id's outbox.
void LiveSent(LiveClients& clients, int id, size_t count);
// Time passes: timeouts, and a POS line to every greeted client whose view of the position is old.
// position < 0: the engine has not reported one yet.
void LiveTick(LiveClients& clients, int64_t nowMs, int32_t position, bool paused);
// Removes the finished connections and hands them over (each may still hold an ERROR line to try
// to send before its socket is closed).
std::vector<LiveConnection> LiveTakeFinished(LiveClients& clients);
