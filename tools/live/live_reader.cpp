#include "live_reader.h"

#include <algorithm>

#include "live_protocol.h"

namespace {

LiveEvent Dropped(LiveReader& reader, const std::string& reason) {
  reader = LiveReader{};
  LiveEvent event;
  event.reason = reason;
  return event;
}

LiveEvent Simple(LiveEventKind kind, int64_t value = 0) {
  LiveEvent event;
  event.kind = kind;
  event.value = value;
  return event;
}

// The event one complete line makes, if any; false when it drops the connection.
bool ReadLine(LiveReader& reader, const std::string& line, std::vector<LiveEvent>& events) {
  const LiveMessage message = ParseLiveMessage(line);
  if (!reader.greeted) {
    if (message.command != LiveCommand::Hello) {
      events.push_back(Dropped(reader, "expected \"" + std::string(kLiveHello) + "\" first"));
      return false;
    }
    reader.greeted = true;
    events.push_back(Simple(LiveEventKind::Greeted));
    return true;
  }
  if (reader.imageComplete) {
    if (message.command != LiveCommand::End) {
      events.push_back(Dropped(reader, "the image is longer than its IMAGE line says"));
      return false;
    }
    LiveEvent event = Simple(LiveEventKind::Image);
    event.image.swap(reader.image);
    reader.imageComplete = false;
    events.push_back(std::move(event));
    return true;
  }
  switch (message.command) {
    case LiveCommand::Seek: events.push_back(Simple(LiveEventKind::Seek, message.value)); return true;
    case LiveCommand::Pause: events.push_back(Simple(LiveEventKind::Pause)); return true;
    case LiveCommand::Play: events.push_back(Simple(LiveEventKind::Play)); return true;
    case LiveCommand::Ping: return true;
    case LiveCommand::Fault: {
      LiveEvent event = Simple(LiveEventKind::Fault);
      event.reason = message.text;
      events.push_back(std::move(event));
      return true;
    }
    case LiveCommand::Image:
      if (message.value < 1 || message.value > kMaxImageBytes) {
        events.push_back(Dropped(reader, "an image of " + std::to_string(message.value) + " bytes (1 to " +
                                             std::to_string(kMaxImageBytes) + " allowed)"));
        return false;
      }
      reader.imageLength = message.value;
      reader.image.clear();
      return true;
    default:
      events.push_back(Dropped(reader, "malformed message"));
      return false;
  }
}

// Moves image bytes from the front of the input; what follows the image is read as lines.
size_t TakeImageBytes(LiveReader& reader, const uint8_t* bytes, size_t size) {
  const size_t wanted = static_cast<size_t>(reader.imageLength) - reader.image.size();
  const size_t take = std::min(wanted, size);
  reader.image.insert(reader.image.end(), bytes, bytes + take);
  if (reader.image.size() == static_cast<size_t>(reader.imageLength)) {
    reader.imageLength = -1;
    reader.imageComplete = true;
  }
  return take;
}

}  // namespace

std::vector<LiveEvent> ReadLiveBytes(LiveReader& reader, const uint8_t* bytes, size_t size) {
  std::vector<LiveEvent> events;
  const std::string tooLong = "a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
  size_t at = 0;
  while (at < size) {
    if (reader.imageLength >= 0) {
      at += TakeImageBytes(reader, bytes + at, size - at);
      continue;
    }
    const uint8_t* end = std::find(bytes + at, bytes + size, uint8_t{'\n'});
    // Only the part of a line that fits is kept: a client cannot make the inbox grow.
    const size_t length = static_cast<size_t>(end - (bytes + at));
    if (reader.inbox.size() + length > kMaxLineBytes) {
      events.push_back(Dropped(reader, tooLong));
      return events;
    }
    reader.inbox.append(reinterpret_cast<const char*>(bytes + at), length);
    at += length;
    if (end == bytes + size) break;
    ++at;  // the '\n'
    std::string line;
    line.swap(reader.inbox);
    if (!ReadLine(reader, line, events)) return events;
  }
  return events;
}

bool LiveReaderInImage(const LiveReader& reader) { return reader.imageLength >= 0 || reader.imageComplete; }
