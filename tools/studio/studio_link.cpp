#include "studio_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "live_protocol.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A page polls several times a second: without an engine, trying to connect on every poll would
// only fill the engine's log once it starts, so attempts are spaced.
constexpr int64_t kReconnectIntervalMs = 1000;
// Protocol 2 closes a client that says nothing for 20 s; a client with nothing to say pings.
constexpr int64_t kPingAfterMs = 5000;
constexpr int kConnectTimeoutMs = 500;

}  // namespace

StudioLink::~StudioLink() { Close(); }

void StudioLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  inbox_.clear();
  state_.connected = false;
}

bool StudioLink::Send(const std::string& text) {
  lastSentMs_ = NowMs();
  size_t sent = 0;
  while (sent < text.size()) {
    pollfd out{fd_, POLLOUT, 0};
    if (poll(&out, 1, 3000) <= 0) return false;
    const ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool StudioLink::Receive(int timeoutMs, const std::string& prefix, std::string* found) {
  const int64_t until = NowMs() + timeoutMs;
  while (true) {
    size_t end;
    while ((end = inbox_.find('\n')) != std::string::npos) {
      const std::string line = inbox_.substr(0, end);
      inbox_.erase(0, end + 1);
      int32_t position = 0;
      char state[16] = {};
      if (std::sscanf(line.c_str(), "POS %d %15s", &position, state) == 2) {
        state_.position = position;
        state_.paused = std::strcmp(state, "PAUSED") == 0;
      }
      const bool error = line.rfind("ERROR", 0) == 0;
      if (error) std::fprintf(stderr, "glzeph-studio: engine: %s\n", line.c_str());
      if (found != nullptr && ((!prefix.empty() && line.rfind(prefix, 0) == 0) || error)) {
        *found = line;
        return true;
      }
    }
    // No engine sends longer lines; whatever does is not one.
    if (inbox_.size() > kMaxLineBytes) return false;
    if (kLiveProtocolVersion >= 2 && NowMs() - lastSentMs_ >= kPingAfterMs && !Send("PING\n"))
      return false;
    const int64_t left = until - NowMs();
    pollfd in{fd_, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(std::max<int64_t>(left, 0)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (left <= 0) return true;
      continue;
    }
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    inbox_.append(buffer, static_cast<size_t>(got));
  }
}

bool StudioLink::EnsureConnected(std::string& why) {
  if (fd_ >= 0) return true;
  if (NowMs() - lastAttemptMs_ < kReconnectIntervalMs) {
    why = state_.problem.empty() ? "no engine connected" : state_.problem;
    return false;
  }
  lastAttemptMs_ = NowMs();
  const std::optional<int> port = LiveClientPort(why);
  if (!port) {
    state_.problem = why;
    return false;
  }
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(*port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool up = fd_ >= 0;
  if (up && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    pollfd out{fd_, POLLOUT, 0};
    int error = errno;
    if (error == EINPROGRESS && poll(&out, 1, kConnectTimeoutMs) == 1) {
      socklen_t size = sizeof error;
      getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
    } else if (error == EINPROGRESS) {
      error = ETIMEDOUT;
    }
    up = error == 0;
    if (!up) why = "no engine in debug mode on 127.0.0.1:" + std::to_string(*port) + " (" + std::strerror(error) + ")";
  }
  // Nothing but the greeting goes out until the answer is the engine's, word for word.
  std::string answer;
  const std::string ready = std::string(kLiveHello) + " READY";
  if (up && (!Send(std::string(kLiveHello) + "\n") || !Receive(2000, "GLZEPH-LIVE ", &answer) ||
             answer != ready)) {
    why = "what listens on 127.0.0.1:" + std::to_string(*port) + " did not answer as a glzeph engine";
    if (!answer.empty()) why += " (\"" + answer.substr(0, 40) + "\")";
    up = false;
  }
  if (!up) {
    Close();
    state_.problem = why;
    return false;
  }
  state_.connected = true;
  state_.problem.clear();
  return true;
}

LinkState StudioLink::Poll() {
  std::lock_guard lock(mutex_);
  std::string why;
  if (EnsureConnected(why)) {
    if (!Receive(0, "", nullptr)) {
      Close();
      state_.problem = "the engine closed the link";
    }
  } else {
    state_.problem = why;
  }
  return state_;
}

bool StudioLink::Seek(int64_t units, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  units = std::clamp<int64_t>(units, 0, INT32_MAX);
  if (!Send("SEEK " + std::to_string(units) + "\n")) {
    Close();
    why = "the engine closed the link";
    return false;
  }
  state_.position = static_cast<int32_t>(units);
  return true;
}

bool StudioLink::Pause(bool pause, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  if (!Send(pause ? "PAUSE\n" : "PLAY\n")) {
    Close();
    why = "the engine closed the link";
    return false;
  }
  state_.paused = pause;
  return true;
}

bool StudioLink::PushImage(const std::vector<uint8_t>& bytes, std::string& why) {
  std::lock_guard lock(mutex_);
  if (!EnsureConnected(why)) return false;
  std::string reply;
  if (!Send("IMAGE " + std::to_string(bytes.size()) + "\n") ||
      !Send(std::string(bytes.begin(), bytes.end())) || !Send("END\n") ||
      !Receive(3000, "IMAGE OK", &reply)) {
    Close();
    why = "the engine closed the link";
    return false;
  }
  if (reply != "IMAGE OK") {
    why = reply.empty() ? "the engine did not take the timeline" : "engine: " + reply;
    // Only a refused writer stays connected; any other ERROR is followed by a close.
    if (reply.rfind("ERROR not the writer", 0) != 0) Close();
    return false;
  }
  return true;
}
