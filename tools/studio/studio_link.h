// The studio's end of the live link: one connection to the engine in debug mode, opened when
// first needed and again after the engine went away, shared by every request of the server.
// Every wait is bounded; without an engine each call fails at once and the studio works offline.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct LinkState {
  bool connected = false;
  int32_t position = -1;  // units of kLiveUnitMs, -1 before the first report
  bool paused = false;
  std::string problem;  // why the last call failed, for the page
};

class StudioLink {
 public:
  ~StudioLink();
  // Reads what the engine reported; connects first when no connection is open.
  LinkState Poll();
  bool Seek(int64_t units, std::string& why);
  bool Pause(bool pause, std::string& why);
  // Hands a compiled timeline to the engine and waits for its answer.
  bool PushImage(const std::vector<uint8_t>& bytes, std::string& why);

 private:
  bool EnsureConnected(std::string& why);
  bool Send(const std::string& text);
  // Takes in what arrived within timeoutMs; stops early at a line starting with prefix or at an
  // ERROR line, which lands in found. False when the connection is gone.
  bool Receive(int timeoutMs, const std::string& prefix, std::string* found);
  void Close();

  std::mutex mutex_;
  int fd_ = -1;
  std::string inbox_;
  LinkState state_;
  int64_t lastSentMs_ = 0;
  int64_t lastAttemptMs_ = -1000000;
};
