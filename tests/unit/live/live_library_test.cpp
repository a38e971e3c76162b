// The link library without an engine: a test plays the engine's part through the five procedures
// and the client's part through a socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "live_clients.h"
#include "live_protocol.h"
#include "support/fixtures.h"

extern "C" {
int32_t STARTSOCK();
int32_t SETFRAME(int32_t position);
uint8_t RELOAD();
const void* SCRIPTADDR();
int32_t SCRIPTLEN();
uint8_t PAUSED();
const char* FAULTTEXT();
}

namespace {

class LiveLibrary : public ::testing::Test {
 protected:
  // The system picks the port; the library says which in the file the client would read. Links
  // planted where the file goes (and where it was once written first) must not be followed.
  static void SetUpTestSuite() {
    const auto dir = ScratchDir("live-library");
    const auto portFile = dir / "port";
    victim_ = dir / "victim";
    std::ofstream(victim_) << "precious\n";
    std::filesystem::create_symlink(victim_, dir / "port.partial");
    std::filesystem::create_symlink(victim_, portFile);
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
  // receiveBuffer > 0 makes the client's receive buffer that small, as a client that does not
  // read fills it soon.
  int Connect(int receiveBuffer = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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
    EXPECT_NE(ReadUntil(fd, "READY").find(std::string(kLiveReady) + "\n"), std::string::npos);
    return fd;
  }
  std::vector<int> open_;
  static inline int port_ = 0;
  static inline std::filesystem::path victim_;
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
  EXPECT_EQ(PAUSED(), 1);
  Send(fd, "PLAY\n");
  usleep(100 * 1000);
  EXPECT_EQ(SETFRAME(102), 102);
  EXPECT_EQ(PAUSED(), 0);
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

// What the author's compiler said stays until a good timeline comes, and changes nothing else.
TEST_F(LiveLibrary, AFaultIsHandedOverOnceAndEndedByTheNextImage) {
  const int fd = Greeted();
  Send(fd, "FAULT a.txt:2: expected a number\nPING\n");
  usleep(100 * 1000);
  const char* fault = FAULTTEXT();
  ASSERT_NE(fault, nullptr);
  EXPECT_STREQ(fault, "a.txt:2: expected a number");
  EXPECT_EQ(FAULTTEXT(), nullptr);
  EXPECT_EQ(RELOAD(), 0);
  Send(fd, "IMAGE 2\nokEND\n");
  ASSERT_NE(ReadUntil(fd, "IMAGE OK").find("IMAGE OK"), std::string::npos);
  fault = FAULTTEXT();
  ASSERT_NE(fault, nullptr);
  EXPECT_STREQ(fault, "");
  EXPECT_EQ(RELOAD(), 1);
}

TEST_F(LiveLibrary, BadInputClosesTheConnectionAndChangesNothing) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;  // nullptr: the client leaves, the library says nothing to it
  } cases[] = {
      {"no greeting", "SEEK 5\n", "ERROR expected"},
      {"garbage", std::string(kLiveHello) + "\n\x01\x02 rm -rf /\n", "ERROR malformed"},
      {"a long line", std::string(kLiveHello) + "\n" + std::string(300, 'A'), "ERROR a line longer"},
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

TEST_F(LiveLibrary, SeveralClientsAreServedAtOnceUpToTheBound) {
  std::vector<int> clients;
  for (size_t i = 0; i < kMaxLiveClients; ++i) clients.push_back(Greeted());
  EXPECT_EQ(SETFRAME(40), 40);
  for (int fd : clients) EXPECT_NE(ReadUntil(fd, "POS 40").find("POS 40 PLAYING"), std::string::npos);
  // One more, while all of them keep talking, is turned away with the reason.
  const int extra = Connect();
  Send(extra, std::string(kLiveHello) + "\n");
  bool closed = false;
  const std::string reply = ReadUntil(extra, "", &closed);
  EXPECT_NE(reply.find("ERROR busy"), std::string::npos) << reply;
  EXPECT_TRUE(closed);
  Send(clients.back(), "SEEK 9\n");
  usleep(100 * 1000);
  EXPECT_EQ(SETFRAME(41), 9);
}

// A client that closes and connects again at once is served, however the two fall together.
TEST_F(LiveLibrary, AReconnectRightAfterACloseIsServed) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int fd = Greeted();
    close(fd);
    open_.erase(std::find(open_.begin(), open_.end(), fd));
  }
}

// A client that never reads what it is sent is let go; the others are served meanwhile.
TEST_F(LiveLibrary, AClientThatDoesNotReadIsDroppedAndTheOthersGoOn) {
  const int deaf = Connect(1024);
  Send(deaf, std::string(kLiveHello) + "\n");
  const int other = Greeted();
  // Each tiny image is answered; the answers pile up where nobody reads them.
  std::string images;
  for (int i = 0; i < 1000; ++i) images += "IMAGE 1\nxEND\n";
  bool refused = false;
  for (int batch = 0; batch < 2000 && !refused; ++batch) {
    pollfd p{deaf, POLLOUT, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    refused = send(deaf, images.data(), images.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
  }
  EXPECT_TRUE(refused) << "the link kept a client that reads nothing";
  EXPECT_EQ(SETFRAME(77), 77);
  EXPECT_NE(ReadUntil(other, "POS 77").find("POS 77 PLAYING"), std::string::npos);
  while (RELOAD() != 0) {
  }
}

// The port file is a regular file of the link's own, readable by its owner only; what a link
// planted in its place pointed to is left alone.
TEST_F(LiveLibrary, ThePortFileReplacesAPlantedLinkAndNeverFollowsIt) {
  std::ifstream victim(victim_);
  std::string text;
  std::getline(victim, text);
  EXPECT_EQ(text, "precious");
  const std::string portFile = std::getenv(kLivePortFileVariable);
  struct stat status {};
  ASSERT_EQ(lstat(portFile.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::ifstream in(portFile);
  std::getline(in, text);
  EXPECT_EQ(text, std::to_string(port_));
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
