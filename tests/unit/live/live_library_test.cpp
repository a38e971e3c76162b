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
#include <fstream>
#include <optional>
#include <string>

#include "live_protocol.h"
#include "support/fixtures.h"

extern "C" {
int32_t STARTSOCK();
int32_t SETFRAME(int32_t position);
uint8_t RELOAD();
const void* SCRIPTADDR();
int32_t SCRIPTLEN();
}

namespace {

class LiveLibrary : public ::testing::Test {
 protected:
  // The system picks the port; the library says which in the file the client would read.
  static void SetUpTestSuite() {
    const auto portFile = ScratchDir("live-library") / "port";
    setenv("GLZEPH_LIVE_PORT", "0", 1);
    setenv(kLivePortFileVariable, portFile.c_str(), 1);
    ASSERT_EQ(STARTSOCK(), 1);
    std::string why;
    const std::optional<int> port = LiveClientPort(why);
    ASSERT_TRUE(port.has_value()) << why;
    port_ = *port;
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
    address.sin_port = htons(static_cast<uint16_t>(port_));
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
  static inline int port_ = 0;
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

namespace {

// Restores a variable of the environment when the scope ends.
struct ScopedVariable {
  ScopedVariable(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) saved = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (saved) setenv(name, saved->c_str(), 1);
    else unsetenv(name);
  }
  const char* name;
  std::optional<std::string> saved;
};

}  // namespace

TEST(LivePort, AClientFindsThePortOrSaysWhyNot) {
  const auto dir = ScratchDir("live-port");
  std::ofstream(dir / "good") << "51234\n";
  std::ofstream(dir / "zero") << "0\n";
  std::ofstream(dir / "junk") << "port 5\n";
  const struct {
    const char *port, *file;
    int expected;  // 0: none
    const char* why;
  } cases[] = {
      {nullptr, nullptr, kDefaultLivePort, ""},
      {"47300", nullptr, 47300, ""},
      {"0", nullptr, 0, "GLZEPH_LIVE_PORT=0 lets the engine pick"},
      {"70000", nullptr, 0, "is not a port number"},
      {"-5", nullptr, 0, "is not a port number"},
      // The file wins: it holds the port the engine actually listens on.
      {"0", "good", 51234, ""},
      {"47300", "good", 51234, ""},
      {"0", "missing", 0, "no port written there"},
      {"0", "zero", 0, "\"0\" is not a port number"},
      {"0", "junk", 0, "\"port 5\" is not a port number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.port ? c.port : "(unset)") + " " + (c.file ? c.file : "(no file)"));
    const ScopedVariable port("GLZEPH_LIVE_PORT", c.port);
    const std::string file = c.file ? (dir / c.file).string() : "";
    const ScopedVariable portFile(kLivePortFileVariable, c.file ? file.c_str() : nullptr);
    std::string why;
    const std::optional<int> found = LiveClientPort(why);
    EXPECT_EQ(found.value_or(0), c.expected);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}
