// The link library without an engine: a test plays the engine's part through the five procedures
// and the client's part through a socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "live_protocol.h"

extern "C" {
int32_t STARTSOCK();
int32_t SETFRAME(int32_t position);
uint8_t RELOAD();
const void* SCRIPTADDR();
int32_t SCRIPTLEN();
}

namespace {

constexpr int kPort = 47231;

class LiveLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("GLZEPH_LIVE_PORT", std::to_string(kPort).c_str(), 1);
    ASSERT_EQ(STARTSOCK(), 1);
  }
  void TearDown() override {
    for (int fd : open_) close(fd);
    // The library serves the next client only once it has seen this one leave.
    usleep(100 * 1000);
  }
  int Connect() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    open_.push_back(fd);
    return fd;
  }
  static void Send(int fd, const std::string& text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  // Everything the library sends until the line starting with expected arrives, or until it
  // closes the connection (closed then set), or two seconds pass.
  static std::string ReadUntil(int fd, const std::string& expected, bool* closed = nullptr) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[512];
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        if (closed != nullptr) *closed = true;
        return text;
      }
      text.append(buffer, static_cast<size_t>(got));
      if (!expected.empty() && text.find(expected) != std::string::npos) return text;
    }
    return text;
  }
  int Greeted() {
    const int fd = Connect();
    Send(fd, std::string(kLiveHello) + "\n");
    EXPECT_NE(ReadUntil(fd, "READY").find("GLZEPH-LIVE 1 READY"), std::string::npos);
    return fd;
  }
  std::vector<int> open_;
};

TEST_F(LiveLibrary, HandshakeThenSeekPauseAndPlayAnswerSetFrame) {
  const int fd = Greeted();
  EXPECT_EQ(SETFRAME(30), 30);  // no wish: the position it was given
  EXPECT_NE(ReadUntil(fd, "POS 30").find("POS 30 PLAYING"), std::string::npos);
  Send(fd, "SEEK 100\n");
  usleep(100 * 1000);
  EXPECT_EQ(SETFRAME(31), 100);
  EXPECT_EQ(SETFRAME(100), 100);
  Send(fd, "PAUSE\n");
  usleep(100 * 1000);
  EXPECT_EQ(SETFRAME(101), 100);
  EXPECT_EQ(SETFRAME(100), 100);
  Send(fd, "PLAY\n");
  usleep(100 * 1000);
  EXPECT_EQ(SETFRAME(102), 102);
}

TEST_F(LiveLibrary, ACompleteImageIsHandedOverOnceAndHeldUntilTheNext) {
  const int fd = Greeted();
  Send(fd, "IMAGE 5\nhello");
  Send(fd, "END\n");
  ASSERT_NE(ReadUntil(fd, "IMAGE OK").find("IMAGE OK"), std::string::npos);
  ASSERT_EQ(RELOAD(), 1);
  ASSERT_EQ(SCRIPTLEN(), 5);
  EXPECT_EQ(std::memcmp(SCRIPTADDR(), "hello", 5), 0);
  EXPECT_EQ(RELOAD(), 0);
  EXPECT_EQ(std::memcmp(SCRIPTADDR(), "hello", 5), 0);
}

TEST_F(LiveLibrary, BadInputClosesTheConnectionAndChangesNothing) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;  // nullptr: the client leaves, the library says nothing to it
  } cases[] = {
      {"no greeting", "SEEK 5\n", "ERROR expected"},
      {"garbage", std::string(kLiveHello) + "\n\x01\x02 rm -rf /\n", "ERROR malformed"},
      {"a long line", std::string(kLiveHello) + "\n" + std::string(200, 'A'), "ERROR a line longer"},
      {"an empty image", std::string(kLiveHello) + "\nIMAGE 0\n", "ERROR an image of 0 bytes"},
      {"an oversized image", std::string(kLiveHello) + "\nIMAGE 99999999\n", "ERROR an image of"},
      {"a longer image than said", std::string(kLiveHello) + "\nIMAGE 3\nhello\nEND\n",
       "ERROR the image is longer"},
      {"a negative seek", std::string(kLiveHello) + "\nSEEK -4\n", "ERROR malformed"},
      {"a truncated image", std::string(kLiveHello) + "\nIMAGE 100\nshort", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = Connect();
    Send(fd, c.bytes);
    if (c.error == nullptr) {
      usleep(100 * 1000);
      shutdown(fd, SHUT_RDWR);
    } else {
      bool closed = false;
      const std::string reply = ReadUntil(fd, "", &closed);
      EXPECT_NE(reply.find(c.error), std::string::npos) << reply;
      EXPECT_TRUE(closed);
    }
    usleep(100 * 1000);
    EXPECT_EQ(RELOAD(), 0);
    EXPECT_EQ(SETFRAME(7), 7);
  }
}

TEST_F(LiveLibrary, ASecondClientIsRefusedWhileOneIsConnected) {
  Greeted();
  const int second = Connect();
  bool closed = false;
  const std::string reply = ReadUntil(second, "", &closed);
  EXPECT_NE(reply.find("ERROR busy"), std::string::npos) << reply;
  EXPECT_TRUE(closed);
}

}  // namespace
