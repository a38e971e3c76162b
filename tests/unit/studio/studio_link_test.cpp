/*
 * Tests StudioLink against FakeEngine, a one-connection loopback server run on its own thread.
 * StudioLink finds the port through the file named by kLivePortFileVariable, so each case writes
 * the port to a temporary file and points the variable at it. The test expects the link to send
 * the hello line first and then to read the engine's greeting. It then sends the image as "IMAGE",
 * its size and bytes, and "END", and reads position and pause from a POS line.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include "live_protocol.h"
#include "studio_link.h"

namespace {

// One scripted engine on 127.0.0.1: answers the greeting with hello, then answers an IMAGE
// with imageReply, and records every byte it received. Every wait is bounded.
class FakeEngine {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back.
  // The server thread starts only once port_ is set.
  FakeEngine(std::string hello, std::string imageReply) : hello_(std::move(hello)), imageReply_(std::move(imageReply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Setting stop_ first lets the 50 ms polls in Serve end the loop, so join waits no longer than
  // the 10 s accept timeout.
  ~FakeEngine() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void Serve() {
    pollfd wait{listener_, POLLIN, 0};
    // If nothing connects within 10 s, Serve returns without accepting.
    if (poll(&wait, 1, 10000) != 1) return;
    const int fd = accept(listener_, nullptr, nullptr);
    bool greeted = false, answeredImage = false;
    while (!stop_) {
      pollfd in{fd, POLLIN, 0};
      // The short wait keeps stop_ checked about every 50 ms.
      if (poll(&in, 1, 50) != 1) continue;
      char buffer[4096];
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      // A closed peer or a failed read ends the session.
      if (got <= 0) break;
      std::string all;
      {
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<size_t>(got));
        // The search runs over all bytes so far, so a greeting or END split across reads is still
        // seen.
        all = received_;
      }
      // The first complete line counts as the client's greeting, and hello is sent once.
      // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
      if (!greeted && all.find('\n') != std::string::npos) {
        greeted = true;
        send(fd, hello_.data(), hello_.size(), MSG_NOSIGNAL);
      }
      // "END\n" closes an IMAGE block; the reply is sent once.
      if (!answeredImage && all.find("END\n") != std::string::npos) {
        answeredImage = true;
        send(fd, imageReply_.data(), imageReply_.size(), MSG_NOSIGNAL);
      }
    }
    close(fd);
  }

  std::string hello_, imageReply_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

TEST(StudioLink, SpeaksToAnEngineAndToNothingElse) {
  const std::string ready = std::string(kLiveHello) + " READY\n";
  struct Case {
    const char* what;
    std::string hello, imageReply;
    bool connects, takesImage;
    const char* problem;  // part of the reason given
    bool imageSent;
  };
  // A refusal from the writer still connects and still receives the image. A non-engine greeting
  // or another version ends the link before any image is sent.
  const Case cases[] = {
      {"an engine", ready + "POS 25 PAUSED\n", "IMAGE OK\n", true, true, "", true},
      {"another writer holds the timelines", ready + "POS 25 PAUSED\n",
       "ERROR not the writer: another client sends the timelines\n", true, false, "not the writer", true},
      {"not an engine", "HTTP/1.1 400 Bad Request\n", "", false, false, "did not answer as a glzeph engine", false},
      {"another protocol version", "GLZEPH-LIVE 99 READY\n", "", false, false, "GLZEPH-LIVE 99", false},
  };
  for (const Case& c : cases) {
    FakeEngine engine(c.hello, c.imageReply);
    char portFile[] = "/tmp/studio-link-port-XXXXXX";
    const int fd = mkstemp(portFile);
    const std::string port = std::to_string(engine.port()) + "\n";
    ASSERT_EQ(write(fd, port.data(), port.size()), static_cast<ssize_t>(port.size()));
    close(fd);
    setenv(kLivePortFileVariable, portFile, 1);
    {
      StudioLink link;
      const std::vector<uint8_t> image = {1, 2, 3};
      std::string why;
      const bool took = link.PushImage(image, why);
      EXPECT_EQ(took, c.takesImage) << c.what << ": " << why;
      if (!took) {
        EXPECT_NE(why.find(c.problem), std::string::npos) << c.what << ": " << why;
      }
      const LinkState state = link.Poll();
      EXPECT_EQ(state.connected, c.connects) << c.what;
      if (c.connects) {
        EXPECT_EQ(state.position, 25) << c.what;
        EXPECT_TRUE(state.paused) << c.what;
      }
      const std::string received = engine.received();
      // The literal is split because "\x03END" would read E and D as more hex digits of the
      // escape.
      EXPECT_EQ(received.find("IMAGE 3\n\x01\x02\x03" "END\n") != std::string::npos, c.imageSent)
          << c.what << ": " << received;
      // The link's own hello line must be the first bytes the engine got.
      EXPECT_EQ(received.rfind(std::string(kLiveHello) + "\n", 0), 0u) << c.what;
    }
    unsetenv(kLivePortFileVariable);
    unlink(portFile);
  }
}

}  // namespace
