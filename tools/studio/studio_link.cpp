/*
 * Wraps a single LiveClientLink behind a mutex, so each public call holds the lock for the whole
 * exchange. EnsureConnected opens the link on demand but tries at most once per
 * kReconnectIntervalMs. Lost closes it and records the reason in state_. Poll reads reports, Seek
 * and Pause send one command each, and PushImage sends a byte block and waits for the engine's
 * reply.
 */
#include "studio_link.h"

#include <algorithm>
#include <chrono>

#include "live_protocol.h"

namespace {

// A steady clock, so changes to the wall clock cannot shorten or stretch the reconnect spacing.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A page polls several times a second: without an engine, trying to connect on every poll would
// only fill the engine's log once it starts, so attempts are spaced.
constexpr int64_t kReconnectIntervalMs = 1000;
constexpr int kConnectTimeoutMs = 500;
constexpr int kImageAnswerMs = 3000;

}  // namespace

StudioLink::~StudioLink() = default;

bool StudioLink::Lost(std::string& why) {
  link_.Close();
  // Always returns false, so a caller can end with `return Lost(why)`.
  why = link_.problem().empty() ? "the engine closed the link" : link_.problem();
  state_.connected = false;
  state_.problem = why;
  return false;
}

bool StudioLink::EnsureConnected(std::string& why) {
  if (link_.IsOpen()) return true;
  state_.connected = false;
  if (NowMs() - lastAttemptMs_ < kReconnectIntervalMs) {
    why = state_.problem.empty() ? "no engine connected" : state_.problem;
    return false;
  }
  // The attempt time is set before the port lookup and connect, so failed attempts are spaced as
  // well.
  lastAttemptMs_ = NowMs();
  const std::optional<int> port = LiveClientPort(why);
  if (!port) {
    state_.problem = why;
    return false;
  }
  if (!link_.Open(*port, kConnectTimeoutMs)) return Lost(why);
  state_.connected = true;
  state_.problem.clear();
  return true;
}

LinkState StudioLink::Poll() {
  std::lock_guard lock(mutex_);
  std::string why;
  if (!EnsureConnected(why) || !link_.Receive(0)) {
    // Lost runs only when there was a connection to lose; otherwise the problem from
    // EnsureConnected is kept.
    if (link_.IsOpen() || state_.connected) Lost(why);
    state_.problem = why.empty() ? link_.problem() : why;
  }
  // Copied even without a connection, so the page keeps the last known position and pause state.
  state_.position = link_.position;
  state_.paused = link_.paused;
  return state_;
}

bool StudioLink::Seek(int64_t units, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  // Clamped to the int32 range of position; a negative seek becomes 0.
  units = std::clamp<int64_t>(units, 0, INT32_MAX);
  if (!link_.Send("SEEK " + std::to_string(units) + "\n")) return Lost(why);
  // Set locally at once, so a Poll before the engine's next report already shows the new position.
  link_.position = static_cast<int32_t>(units);
  return true;
}

bool StudioLink::Pause(bool pause, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  if (!link_.Send(pause ? "PAUSE\n" : "PLAY\n")) return Lost(why);
  link_.paused = pause;
  return true;
}

bool StudioLink::PushImage(const std::vector<uint8_t>& bytes, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  std::string reply;
  // Sends a header with the byte count, then the raw bytes, then END, and waits up to
  // kImageAnswerMs for a reply line.
  if (!link_.Send("IMAGE " + std::to_string(bytes.size()) + "\n") ||
      !link_.Send(std::string(bytes.begin(), bytes.end())) || !link_.Send("END\n") ||
      !link_.Receive(kImageAnswerMs, "IMAGE OK", &reply))
    return Lost(why);
  if (reply != "IMAGE OK") {
    why = reply.empty() ? "the engine did not take the timeline" : "engine: " + reply;
    // Only a refused writer stays connected; any other ERROR is followed by a close.
    if (reply.rfind("ERROR not the writer", 0) != 0) {
      link_.Close();
      state_.connected = false;
    }
    state_.problem = why;
    return false;
  }
  return true;
}
