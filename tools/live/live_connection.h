// A client's end of the live link, shared by glzeph-live and the studio: a TCP connection to the
// engine on 127.0.0.1, the greeting, and the engine's lines read as they come.
//
// Contract:
// - Nothing but the greeting goes out until the answer is the engine's, word for word
//   (kLiveReady); anything else listening on the port gets nothing more.
// - Every wait is bounded: the connect by the time given, the answer to the greeting by
//   kGreetingWaitMs, each send by kSendWaitMs, each read by the time its caller gives.
// - A line longer than kMaxLineBytes ends the connection: no engine sends one.
// - A client with nothing to say for kLiveKeepAliveMs says PING while it waits for lines.
// - A failed call leaves the reason in problem() and the connection closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class LiveClientLink {
 public:
  static constexpr int kGreetingWaitMs = 2000;
  static constexpr int kSendWaitMs = 3000;

  // who names the program in what it prints of the engine's ERROR lines ("glzeph-live").
  explicit LiveClientLink(std::string who) : who_(std::move(who)) {}
  ~LiveClientLink() { Close(); }
  LiveClientLink(const LiveClientLink&) = delete;
  LiveClientLink& operator=(const LiveClientLink&) = delete;

  // Connects to 127.0.0.1:port within connectTimeoutMs and greets. False with problem() when no
  // engine answered as one.
  bool Open(int port, int connectTimeoutMs);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  bool Send(const std::string& text);
  // Takes in what arrives within timeoutMs, noting the engine's position reports. Stops early at
  // a line starting with prefix (when not empty) or at an ERROR line, which lands in found. False
  // when the connection is gone (it is then closed).
  bool Receive(int timeoutMs, const std::string& prefix = "", std::string* found = nullptr);
  const std::string& problem() const { return problem_; }

  // The engine's last report: its position in units of kLiveUnitMs (-1 before the first) and
  // whether it is paused. A client that moves the engine notes where it sent it.
  int32_t position = -1;
  bool paused = false;

 private:
  bool Fail(const std::string& why);

  std::string who_;
  int fd_ = -1;
  std::string inbox_;
  std::string problem_;
  std::chrono::steady_clock::time_point lastSent_ = std::chrono::steady_clock::now();
};
