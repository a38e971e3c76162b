/*
 * Implements the client end of the live link over a nonblocking loopback TCP socket. Open connects
 * with a bounded wait, greets through Send, and accepts only the exact ready line returned by
 * Receive. Receive splits the buffered bytes into lines, records POS reports in the public fields,
 * and sends a PING when idle. Every failure goes through Fail, which closes the socket.
 */
#include "live_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "live_protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  // poll takes an int; a deadline already past gives 0, which makes poll return at once.
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

}  // namespace

bool LiveClientLink::Fail(const std::string& why) {
  Close();
  problem_ = why;
  return false;
}

void LiveClientLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Dropping the inbox keeps a reopened link from seeing the old connection's partial lines.
  inbox_.clear();
}

bool LiveClientLink::Open(int port, int connectTimeoutMs) {
  Close();
  problem_.clear();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return Fail(std::string("cannot open a socket (") + std::strerror(errno) + ")");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    pollfd out{fd_, POLLOUT, 0};
    // A nonblocking connect reports EINPROGRESS; once the socket is writable, SO_ERROR holds the
    // outcome. If poll does not report it writable, the attempt counts as timed out.
    if (error == EINPROGRESS && poll(&out, 1, connectTimeoutMs) == 1) {
      socklen_t size = sizeof error;
      getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
    } else if (error == EINPROGRESS) {
      error = ETIMEDOUT;
    }
    if (error != 0)
      return Fail("no engine in debug mode on 127.0.0.1:" + std::to_string(port) + " (" + std::strerror(error) + ")");
  }
  std::string answer;
  // Receive stops at a GLZEPH-LIVE line or an ERROR line. A timeout leaves answer empty, while an
  // answer such as ERROR busy falls to the second message, quoted up to 40 characters.
  if (!Send(std::string(kLiveHello) + "\n") || !Receive(kGreetingWaitMs, "GLZEPH-LIVE ", &answer) ||
      answer != kLiveReady) {
    if (answer.rfind("GLZEPH-LIVE ", 0) == 0)
      return Fail("the engine on port " + std::to_string(port) + " answered \"" + answer.substr(0, 40) +
                  "\"; this client speaks protocol " + std::to_string(kLiveProtocolVersion));
    return Fail("what listens on 127.0.0.1:" + std::to_string(port) + " did not answer as a glzeph engine" +
                (answer.empty() ? "" : " (\"" + answer.substr(0, 40) + "\")"));
  }
  return true;
}

bool LiveClientLink::Send(const std::string& text) {
  if (fd_ < 0) return false;
  // Stamped before sending, so Receive times its keep-alive PING from the latest attempt.
  lastSent_ = Clock::now();
  size_t sent = 0;
  while (sent < text.size()) {
    pollfd out{fd_, POLLOUT, 0};
    if (poll(&out, 1, kSendWaitMs) <= 0) return Fail("the engine did not take what was sent");
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; partial sends loop until all is sent.
    const ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return Fail("the engine closed the link");
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool LiveClientLink::Receive(int timeoutMs, const std::string& prefix, std::string* found) {
  if (fd_ < 0) return false;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    size_t end;
    // Lines already buffered are handled before any wait.
    while ((end = inbox_.find('\n')) != std::string::npos) {
      const std::string line = inbox_.substr(0, end);
      inbox_.erase(0, end + 1);
      int32_t at = 0;
      char state[16] = {};
      // %15s fits the 16 bytes of state; any state other than PAUSED means playing.
      if (std::sscanf(line.c_str(), "POS %d %15s", &at, state) == 2) {
        position = at;
        paused = std::strcmp(state, "PAUSED") == 0;
      }
      const bool error = line.rfind("ERROR", 0) == 0;
      if (error) std::fprintf(stderr, "%s: engine: %s\n", who_.c_str(), line.c_str());
      // ERROR lines are printed even when the caller asks for nothing, but they end the wait only
      // when found is given.
      if (found != nullptr && ((!prefix.empty() && line.rfind(prefix, 0) == 0) || error)) {
        *found = line;
        return true;
      }
    }
    // Only a partial line remains at this point, so this bounds a line that has no newline yet.
    if (inbox_.size() > kMaxLineBytes)
      return Fail("the other end sent a line longer than " + std::to_string(kMaxLineBytes) +
                  " bytes; not a glzeph engine");
    if (Clock::now() - lastSent_ >= std::chrono::milliseconds(kLiveKeepAliveMs) && !Send("PING\n")) return false;
    const int left = MsUntil(until);
    pollfd in{fd_, POLLIN, 0};
    // The wait is capped at the keep-alive period so that a PING can go out during a long wait.
    const int ready = poll(&in, 1, std::min(left, static_cast<int>(kLiveKeepAliveMs)));
    if (ready < 0 && errno != EINTR) return Fail("the link failed (" + std::string(std::strerror(errno)) + ")");
    if (ready <= 0) {
      // Running out of time counts as success: the link is up, and found is left untouched.
      if (left <= 0) return true;
      continue;
    }
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return Fail("the engine closed the link");
    inbox_.append(buffer, static_cast<size_t>(got));
  }
}
