// The studio's end of the live link: one connection to the engine in debug mode, opened when
// first needed and again after the engine went away, shared by every request of the server.
// Every wait is bounded; without an engine each call fails at once and the studio works offline.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "live_connection.h"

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
  // After a failed call: the connection is closed, and why says so.
  bool Lost(std::string& why);

  std::mutex mutex_;
  LiveClientLink link_{"glzeph-studio"};
  LinkState state_;
  int64_t lastAttemptMs_ = -1000000;
};
