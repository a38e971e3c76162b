// glzeph_live.so: the engine's end of the live link. The engine calls the five procedures on its
// display thread; a background thread serves one client on 127.0.0.1 and never runs what it
// receives. Nothing the client sends reaches the engine until it has been checked whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "live_protocol.h"
#include "live_reader.h"

namespace {

std::atomic<int32_t> reported{-1};
std::atomic<int32_t> seekTarget{-1};
std::atomic<bool> paused{false};
std::atomic<int32_t> pausedAt{0};

// Double buffer: the thread fills ready; RELOAD swaps it into current, which only the engine's
// thread touches, so the image at SCRIPTADDR holds still while the engine parses it.
std::mutex readyMutex;
std::vector<uint8_t> ready;
std::atomic<bool> readyFlag{false};
std::vector<uint8_t> current;

struct Client {
  int fd = -1;
  LiveReader reader;
  int32_t lastSent = -2;
  bool lastPaused = false;
};

bool SendLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

void Drop(Client& client, const std::string& reason) {
  std::fprintf(stderr, "glzeph_live: %s; connection closed, nothing changed\n", reason.c_str());
  SendLine(client.fd, "ERROR " + reason);
  close(client.fd);
  client = Client{};
}

// Hands a whole image to the engine's side of the double buffer.
void Offer(std::vector<uint8_t>& image) {
  std::lock_guard<std::mutex> lock(readyMutex);
  ready.swap(image);
  readyFlag = true;
}

// Acts on what the client's bytes say; false when the client was dropped. A client that has
// left is noticed by the next read; what it sent whole before leaving still counts.
bool Apply(Client& client, std::vector<LiveEvent>& events) {
  for (LiveEvent& event : events) {
    switch (event.kind) {
      case LiveEventKind::Greeted:
        SendLine(client.fd, std::string(kLiveHello) + " READY");
        break;
      case LiveEventKind::Seek: seekTarget = static_cast<int32_t>(event.value); break;
      case LiveEventKind::Pause:
        pausedAt = std::max<int32_t>(reported.load(), 0);
        paused = true;
        break;
      case LiveEventKind::Play: paused = false; break;
      case LiveEventKind::Image:
        Offer(event.image);
        SendLine(client.fd, "IMAGE OK");
        break;
      case LiveEventKind::Dropped: Drop(client, event.reason); return false;
    }
  }
  return true;
}

void ReportPosition(Client& client) {
  const int32_t position = reported.load();
  const bool isPaused = paused.load();
  if (!client.reader.greeted || position < 0 || (position == client.lastSent && isPaused == client.lastPaused))
    return;
  client.lastSent = position;
  client.lastPaused = isPaused;
  if (!SendLine(client.fd, "POS " + std::to_string(position) + (isPaused ? " PAUSED" : " PLAYING"))) {
    close(client.fd);
    client = Client{};
  }
}

void Serve(int listener) {
  Client client;
  std::vector<char> buffer(64 * 1024);
  while (true) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {client.fd, POLLIN, 0}};
    const int count = poll(fds, client.fd >= 0 ? 2 : 1, 20);
    if (count < 0) continue;
    if (fds[0].revents & POLLIN) {
      const int incoming = accept(listener, nullptr, nullptr);
      if (incoming >= 0 && client.fd >= 0) {
        SendLine(incoming, "ERROR busy: another client is connected");
        close(incoming);
      } else if (incoming >= 0) {
        client.fd = incoming;
      }
    }
    if (client.fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = recv(client.fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        // A connection that ends inside an image leaves the old timeline in place.
        if (LiveReaderInImage(client.reader))
          std::fprintf(stderr, "glzeph_live: the client left in the middle of an image; nothing changed\n");
        close(client.fd);
        client = Client{};
        continue;
      }
      std::vector<LiveEvent> events =
          ReadLiveBytes(client.reader, reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got));
      if (!Apply(client, events)) continue;
    }
    if (client.fd >= 0) ReportPosition(client);
  }
}

// Where the link listens, for the people and scripts that start clients: the port is the one
// the system picked when GLZEPH_LIVE_PORT is 0. The file is replaced whole, never seen half written.
void AnnouncePort(int port) {
  std::fprintf(stderr, "glzeph_live: listening on 127.0.0.1:%d\n", port);
  const char* file = std::getenv(kLivePortFileVariable);
  if (file == nullptr || *file == 0) return;
  const std::string partial = std::string(file) + ".partial";
  FILE* out = std::fopen(partial.c_str(), "w");
  const bool written = out != nullptr && std::fprintf(out, "%d\n", port) > 0;
  if (out == nullptr || std::fclose(out) != 0 || !written || std::rename(partial.c_str(), file) != 0)
    std::fprintf(stderr, "glzeph_live: cannot write the port to %s: %s\n", file, std::strerror(errno));
}

// A listening socket on 127.0.0.1:port (0: any free port), or -1 with the reason on stderr.
int Listen(int port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

}  // extern "C"
