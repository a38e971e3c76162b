// The live-link protocol, version 2, between the engine's link library and the author's clients.
// TCP on 127.0.0.1 only, a few clients at a time. Text lines end in '\n' and hold at most
// kMaxLineBytes bytes; an image follows its IMAGE line as raw bytes. See README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr int kLiveProtocolVersion = 2;
constexpr const char* kLiveHello = "GLZEPH-LIVE 2";
// The engine's answer to the greeting; a client talks on only after reading exactly this.
constexpr const char* kLiveReady = "GLZEPH-LIVE 2 READY";
constexpr int kDefaultLivePort = 47100;
// Room for a FAULT line naming a file, a line and a message; commands are far shorter.
constexpr size_t kMaxLineBytes = 256;
// A client says something at least this often (PING when it has nothing to say), so the link can
// tell a client that waits from one that is gone.
constexpr int64_t kLiveKeepAliveMs = 5000;
// A compiled timeline is a few hundred kilobytes at most; anything far larger is a mistake.
constexpr int64_t kMaxImageBytes = 16 << 20;
// Positions are exchanged in units of 40 ms of music time.
constexpr int32_t kLiveUnitMs = 40;

// The port the link listens on: GLZEPH_LIVE_PORT, else kDefaultLivePort; 0 lets the system pick
// a free one. nullopt when the variable is not a port.
std::optional<int> LivePort();
// Names the file in which the link writes the port it listens on, so that a client started with
// the same variables finds an engine whose port the system picked.
constexpr const char* kLivePortFileVariable = "GLZEPH_LIVE_PORT_FILE";
// The port a client connects to: the one in the file GLZEPH_LIVE_PORT_FILE names when that is
// set, else LivePort(). nullopt, with the reason in why, when there is none to connect to.
std::optional<int> LiveClientPort(std::string& why);

enum class LiveCommand { Hello, Seek, Pause, Play, Image, End, Ping, Fault, Invalid };
struct LiveMessage {
  LiveCommand command = LiveCommand::Invalid;
  int64_t value = 0;  // SEEK position, IMAGE length
  std::string text;   // FAULT: what is wrong with the author's timeline
};
// One line without its '\n'. Numbers are decimal, without sign, and in range, or the line is
// Invalid; a FAULT text holds printable ASCII only (it is drawn in the engine's window).
LiveMessage ParseLiveMessage(const std::string& line);

// A text made fit for a FAULT line: every byte outside printable ASCII becomes '?', and a text
// too long for the line is cut with "..." at its end.
std::string FaultLineText(const std::string& text);
