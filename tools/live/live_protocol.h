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

// The port from GLZEPH_LIVE_PORT, else kDefaultLivePort; nullopt when the variable is not a port.
std::optional<int> LivePort();

enum class LiveCommand { Hello, Seek, Pause, Play, Image, End, Invalid };
struct LiveMessage {
  LiveCommand command = LiveCommand::Invalid;
  int64_t value = 0;  // SEEK position, IMAGE length
};
// One line without its '\n'. Numbers are decimal, without sign, and in range, or the line is
// Invalid.
LiveMessage ParseLiveMessage(const std::string& line);
