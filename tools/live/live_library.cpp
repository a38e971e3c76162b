// glzeph_live.so: the engine's end of the live link. The engine calls the procedures on its
// display thread; a background thread serves a few clients on 127.0.0.1 and never runs what it
// receives. Nothing a client sends reaches the engine until it has been checked whole. Who may
// stay connected and who writes is decided in live_clients.*; this file only moves the bytes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "live_clients.h"
#include "live_protocol.h"
#include "live_reader.h"

namespace {

std::atomic<int32_t> reported{-1};
std::atomic<int32_t> seekTarget{-1};
std::atomic<bool> paused{false};
std::atomic<int32_t> pausedAt{0};

// Double buffer: the thread fills ready; RELOAD swaps it into current, which only the engine's
// thread touches, so the image at SCRIPTADDR holds still while the engine parses it. The author's
// fault text travels the same way and is cleared by the next image.
std::mutex readyMutex;
std::vector<uint8_t> ready;
std::atomic<bool> readyFlag{false};
std::vector<uint8_t> current;
std::string readyFault;
std::atomic<bool> faultFlag{false};
std::string currentFault;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Hands a whole image to the engine's side of the double buffer; a good timeline ends the fault.
void Offer(std::vector<uint8_t>& image) {
  std::lock_guard<std::mutex> lock(readyMutex);
  ready.swap(image);
  readyFlag = true;
  readyFault.clear();
  faultFlag = true;
}

void OfferFault(const std::string& text) {
  std::lock_guard<std::mutex> lock(readyMutex);
  readyFault = text;
  faultFlag = true;
}

void Apply(std::vector<LiveEvent>& events) {
  for (LiveEvent& event : events) {
    switch (event.kind) {
      case LiveEventKind::Seek: seekTarget = static_cast<int32_t>(event.value); break;
      case LiveEventKind::Pause:
        pausedAt = std::max<int32_t>(reported.load(), 0);
        paused = true;
        break;
      case LiveEventKind::Play: paused = false; break;
      case LiveEventKind::Image: Offer(event.image); break;
      case LiveEventKind::Fault: OfferFault(event.reason); break;
      default: break;
    }
  }
}

// Sends what the socket takes now without waiting; a client that does not read only fills its
// outbox, which the client table bounds.
void Flush(LiveClients& clients, const LiveConnection& connection) {
  if (connection.outbox.empty()) return;
  const ssize_t sent =
      send(connection.id, connection.outbox.data(), connection.outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent > 0) LiveSent(clients, connection.id, static_cast<size_t>(sent));
}

void CloseFinished(LiveClients& clients) {
  for (const LiveConnection& connection : LiveTakeFinished(clients)) {
    if (!connection.reason.empty())
      std::fprintf(stderr, "glzeph_live: %s; connection closed, nothing changed\n", connection.reason.c_str());
    if (!connection.outbox.empty())
      send(connection.id, connection.outbox.data(), connection.outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(connection.id);
  }
}

void Serve(int listener) {
  LiveClients clients;
  std::vector<char> buffer(64 * 1024);
  std::vector<pollfd> fds;
  while (true) {
    fds.assign(1, pollfd{listener, POLLIN, 0});
    for (const LiveConnection& connection : clients.connections)
      fds.push_back({connection.id, static_cast<short>(POLLIN | (connection.outbox.empty() ? 0 : POLLOUT)), 0});
    if (poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t now = NowMs();
    // Reads and closes before the listener: a client that reconnects right after closing finds
    // its old slot free.
    for (size_t i = 1; i < fds.size(); ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = recv(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        LiveHangUp(clients, fds[i].fd);
      } else if (got > 0) {
        std::vector<LiveEvent> events = LiveReceive(clients, fds[i].fd, reinterpret_cast<const uint8_t*>(buffer.data()),
                                                    static_cast<size_t>(got), now);
        Apply(events);
      }
    }
    CloseFinished(clients);
    if (fds[0].revents & POLLIN) {
      while (true) {
        const int incoming = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (incoming < 0) break;
        LiveAccept(clients, incoming, now);
      }
    }
    LiveTick(clients, now, reported.load(), paused.load());
    for (const LiveConnection& connection : clients.connections) Flush(clients, connection);
    CloseFinished(clients);
  }
}

// Where the link listens, for the people and scripts that start clients: the port is the one
// the system picked when GLZEPH_LIVE_PORT is 0. The file is written under a fresh name of its
// own in the same folder (never through a link planted there) and renamed over the old one, so it
// is never seen half written.
void AnnouncePort(int port) {
  std::fprintf(stderr, "glzeph_live: listening on 127.0.0.1:%d\n", port);
  const char* file = std::getenv(kLivePortFileVariable);
  if (file == nullptr || *file == 0) return;
  std::string partial = std::string(file) + ".XXXXXX";
  const int fd = mkstemp(partial.data());
  const std::string text = std::to_string(port) + "\n";
  const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int error = errno;
  const bool closed = fd >= 0 && close(fd) == 0;
  if (written && closed && std::rename(partial.c_str(), file) == 0) return;
  std::fprintf(stderr, "glzeph_live: cannot write the port to %s: %s\n", file,
               std::strerror(written && closed ? errno : error));
  if (fd >= 0) unlink(partial.c_str());
}

// A listening socket on 127.0.0.1:port (0: any free port), or -1 with the reason on stderr.
int Listen(int port) {
  // Non-blocking, so that the thread takes every waiting connection and then goes on.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) {
    std::fprintf(stderr, "glzeph_live: no socket: %s\n", std::strerror(errno));
    return -1;
  }
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::fprintf(stderr, "glzeph_live: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    close(listener);
    return -1;
  }
  AnnouncePort(ntohs(address.sin_port));
  return listener;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t STARTSOCK() {
  static std::once_flag once;
  static int32_t result = 0;
  std::call_once(once, [] {
    const std::optional<int> port = LivePort();
    if (!port) {
      std::fprintf(stderr, "glzeph_live: GLZEPH_LIVE_PORT is not a port number\n");
      return;
    }
    const int listener = Listen(*port);
    if (listener < 0) return;
    std::thread(Serve, listener).detach();
    result = 1;
  });
  return result;
}

__attribute__((visibility("default"))) int32_t SETFRAME(int32_t position) {
  int32_t answer = position;
  const int32_t target = seekTarget.exchange(-1);
  if (target >= 0) {
    pausedAt = target;
    answer = target;
  } else if (paused) {
    answer = pausedAt;
  }
  // The client sees where playback goes on from, not the moment that was just left behind.
  reported = answer;
  return answer;
}

__attribute__((visibility("default"))) uint8_t RELOAD() {
  if (!readyFlag) return 0;
  // Never wait for the socket thread: if it holds the lock, the image comes next frame.
  std::unique_lock<std::mutex> lock(readyMutex, std::try_to_lock);
  if (!lock.owns_lock()) return 0;
  current.swap(ready);
  ready.clear();
  readyFlag = false;
  return 1;
}

__attribute__((visibility("default"))) const void* SCRIPTADDR() { return current.data(); }

__attribute__((visibility("default"))) int32_t SCRIPTLEN() { return static_cast<int32_t>(current.size()); }

// Non-zero while a client holds the position: the engine keeps the picture and the sound still
// instead of playing the moment over and over.
__attribute__((visibility("default"))) uint8_t PAUSED() { return paused ? 1 : 0; }

// What is wrong with the author's timeline, to be shown over the picture: empty when nothing is.
// The text stays valid and unchanged until the next call; null when it has not changed since the
// last call.
__attribute__((visibility("default"))) const char* FAULTTEXT() {
  if (!faultFlag) return nullptr;
  std::unique_lock<std::mutex> lock(readyMutex, std::try_to_lock);
  if (!lock.owns_lock()) return nullptr;
  currentFault.swap(readyFault);
  readyFault.clear();
  faultFlag = false;
  return currentFault.c_str();
}

}  // extern "C"
