// The live-link protocol, version 1, between the engine's link library and the author's client.
// TCP on 127.0.0.1 only, one client at a time. Text lines end in '\n' and hold at most
// kMaxLineBytes bytes; an image follows its IMAGE line as raw bytes. See README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr int kLiveProtocolVersion = 1;
constexpr const char* kLiveHello = "GLZEPH-LIVE 1";
constexpr int kDefaultLivePort = 47100;
constexpr size_t kMaxLineBytes = 64;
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

enum class LiveCommand { Hello, Seek, Pause, Play, Image, End, Invalid };
struct LiveMessage {
  LiveCommand command = LiveCommand::Invalid;
  int64_t value = 0;  // SEEK position, IMAGE length
};
// One line without its '\n'. Numbers are decimal, without sign, and in range, or the line is
// Invalid.
LiveMessage ParseLiveMessage(const std::string& line);
