#include "live_protocol.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// A decimal count of at most 10 digits; false for anything else.
bool ParseCount(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool Printable(char c) { return c >= 0x20 && c <= 0x7e; }

constexpr const char* kFaultWord = "FAULT ";

}  // namespace

std::optional<int> LivePort() {
  const char* text = std::getenv("GLZEPH_LIVE_PORT");
  if (text == nullptr) return kDefaultLivePort;
  int64_t port = 0;
  if (!ParseCount(text, port) || port > 65535) return std::nullopt;
  return static_cast<int>(port);
}

std::optional<int> LiveClientPort(std::string& why) {
  if (const char* file = std::getenv(kLivePortFileVariable); file != nullptr && *file != 0) {
    std::ifstream in(file);
    std::string line;
    int64_t port = 0;
    if (!in || !std::getline(in, line)) {
      why = std::string(file) + ": no port written there (is the engine running in debug mode?)";
      return std::nullopt;
    }
    if (!ParseCount(line, port) || port < 1 || port > 65535) {
      why = std::string(file) + ": \"" + line.substr(0, 16) + "\" is not a port number";
      return std::nullopt;
    }
    return static_cast<int>(port);
  }
  const std::optional<int> port = LivePort();
  if (!port) why = "GLZEPH_LIVE_PORT is not a port number";
  else if (*port == 0)
    why = "GLZEPH_LIVE_PORT=0 lets the engine pick its port; set " + std::string(kLivePortFileVariable) +
          " to find it";
  if (!port || *port == 0) return std::nullopt;
  return port;
}

LiveMessage ParseLiveMessage(const std::string& line) {
  LiveMessage message;
  if (line == kLiveHello) message.command = LiveCommand::Hello;
  else if (line == "PAUSE") message.command = LiveCommand::Pause;
  else if (line == "PLAY") message.command = LiveCommand::Play;
  else if (line == "END") message.command = LiveCommand::End;
  else if (line.rfind("SEEK ", 0) == 0 && ParseCount(line.substr(5), message.value) &&
           message.value <= INT32_MAX)
    message.command = LiveCommand::Seek;
  else if (line.rfind("IMAGE ", 0) == 0 && ParseCount(line.substr(6), message.value))
    message.command = LiveCommand::Image;
  else if (line == "PING") message.command = LiveCommand::Ping;
  else if (line.rfind(kFaultWord, 0) == 0 && line.size() > 6 &&
           std::all_of(line.begin(), line.end(), Printable)) {
    message.command = LiveCommand::Fault;
    message.text = line.substr(6);
  }
  return message;
}

std::string FaultLineText(const std::string& text) {
  const size_t room = kMaxLineBytes - std::string(kFaultWord).size();
  std::string fit = text.substr(0, room);
  for (char& c : fit)
    if (!Printable(c)) c = '?';
  if (text.size() > room) fit.replace(room - 3, 3, "...");
  return fit.empty() ? "?" : fit;
}
