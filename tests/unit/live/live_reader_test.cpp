// The link's reader without a socket: what a client's bytes mean, however the network cuts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_protocol.h"
#include "live_reader.h"

namespace {

// The events as one text: "Greeted Seek:100 Image:hello Dropped:reason".
std::string Describe(const std::vector<LiveEvent>& events) {
  std::string text;
  for (const LiveEvent& event : events) {
    if (!text.empty()) text += ' ';
    switch (event.kind) {
      case LiveEventKind::Greeted: text += "Greeted"; break;
      case LiveEventKind::Seek: text += "Seek:" + std::to_string(event.value); break;
      case LiveEventKind::Pause: text += "Pause"; break;
      case LiveEventKind::Play: text += "Play"; break;
      case LiveEventKind::Image: text += "Image:" + std::string(event.image.begin(), event.image.end()); break;
      case LiveEventKind::Fault: text += "Fault:" + event.reason; break;
      case LiveEventKind::Dropped: text += "Dropped:" + event.reason; break;
    }
  }
  return text;
}

// Reads bytes cut in two at split; a Dropped event ends the reading, as the link closes then.
std::string ReadSplit(const std::string& bytes, size_t split) {
  LiveReader reader;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<LiveEvent> events = ReadLiveBytes(reader, data, split);
  if (events.empty() || events.back().kind != LiveEventKind::Dropped) {
    std::vector<LiveEvent> more = ReadLiveBytes(reader, data + split, bytes.size() - split);
    for (LiveEvent& event : more) events.push_back(std::move(event));
  }
  return Describe(events);
}

}  // namespace

TEST(LiveReader, ReadsTheSameWhereverTheBytesAreCut) {
  const std::string hello = std::string(kLiveHello) + "\n";
  const std::string longest(kMaxLineBytes, 'A');
  const struct {
    std::string bytes, events;
  } cases[] = {
      {hello + "SEEK 100\nPAUSE\nPLAY\n", "Greeted Seek:100 Pause Play"},
      // An image may hold any bytes, line ends and protocol words included.
      {hello + "IMAGE 9\nEND\nSEEKXEND\n", "Greeted Image:END\nSEEKX"},
      {hello + "IMAGE 2\nab", "Greeted"},
      {"SEEK 1\n", "Dropped:expected \"GLZEPH-LIVE 2\" first"},
      {hello + "SEEK 1\nIMAGE 3\nhello\nEND\n", "Greeted Seek:1 Dropped:the image is longer than its IMAGE line says"},
      {hello + "IMAGE 0\n", "Greeted Dropped:an image of 0 bytes (1 to 16777216 allowed)"},
      {hello + "IMAGE 16777217\n", "Greeted Dropped:an image of 16777217 bytes (1 to 16777216 allowed)"},
      {hello + "SEEK 2147483648\n", "Greeted Dropped:malformed message"},
      // A line of the longest length is read; one byte more drops the client before its end.
      {hello + longest + "\n", "Greeted Dropped:malformed message"},
      {hello + longest + "A", "Greeted Dropped:a line longer than 256 bytes"},
      {hello + "\x01\x02 rm -rf /\nSEEK 5\n", "Greeted Dropped:malformed message"},
      // PING only shows the client is there; a fault is text to draw, so printable bytes only.
      {hello + "PING\nFAULT a.txt:2: expected a number\nPING\n", "Greeted Fault:a.txt:2: expected a number"},
      {hello + "FAULT \x1b[2Jbad\n", "Greeted Dropped:malformed message"},
      {hello + "FAULT caf\xc3\xa9\n", "Greeted Dropped:malformed message"},
      {hello + "FAULT \n", "Greeted Dropped:malformed message"},
      // The first version's greeting is not this one's.
      {"GLZEPH-LIVE 1\nSEEK 1\n", "Dropped:expected \"GLZEPH-LIVE 2\" first"},
  };
  for (const auto& c : cases) {
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(c.bytes.substr(0, split) + "|" + c.bytes.substr(split));
      ASSERT_EQ(ReadSplit(c.bytes, split), c.events);
    }
  }
}

TEST(LiveReader, AConnectionEndingInsideAnImageIsSeen) {
  LiveReader reader;
  const std::string bytes = std::string(kLiveHello) + "\nIMAGE 3\nabc";
  ReadLiveBytes(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_TRUE(LiveReaderInImage(reader));  // whole, but its END has not come
  const std::string end = "END\n";
  ReadLiveBytes(reader, reinterpret_cast<const uint8_t*>(end.data()), end.size());
  EXPECT_FALSE(LiveReaderInImage(reader));
}

// Whatever a compiler says, the client can always send it as one FAULT line the link accepts.
TEST(LiveReader, AnyFaultTextFitsOneFaultLine) {
  const struct {
    std::string text, sent;
  } cases[] = {
      {"a.txt:3: unknown command \"SPRTE\"", "a.txt:3: unknown command \"SPRTE\""},
      {"caf\xc3\xa9.txt:1: tab\there\x7f", "caf??.txt:1: tab?here?"},
      {"", "?"},
      {std::string(300, 'x'), std::string(kMaxLineBytes - 9, 'x') + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string sent = FaultLineText(c.text);
    EXPECT_EQ(sent, c.sent);
    const std::string bytes = std::string(kLiveHello) + "\nFAULT " + sent + "\n";
    EXPECT_EQ(ReadSplit(bytes, 0), "Greeted Fault:" + sent);
  }
}
