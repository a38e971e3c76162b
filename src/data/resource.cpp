// The load buffer and its two slots. The capacity rules are checked here rather than trusted:
// a resource that does not fit its slot, a third open resource and a read past the end are refused
// with one line on stderr, so no data file can make the layer write outside the buffer. A file
// that cannot be read whole is empty, with its name and the archive layer's reason on stderr.
#include "data/resource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/report.h"
#include "data/archive.h"

namespace {

enum class Slot { kPrimary, kSecondary, kRefused };

struct LoaderState {
  std::unique_ptr<uint8_t[]> buffer;
  bool primaryBusy = false;
  bool secondaryInUse = false;
  int32_t primaryLength = 0;
  // What each open resource holds, innermost last; closes pop in reverse order of opening.
  std::vector<Slot> open;
  std::vector<std::string> missing;  // the first names asked for that were nowhere
};

constexpr size_t kMissingNamesKept = 8;
// Resources that gave nothing, for the whole run (the loader state is reset with the buffer).
int32_t loaderDropped = 0;

LoaderState& Loader() {
  static LoaderState state;
  return state;
}

void Refuse(const std::string& name, const char* reason) {
  ++loaderDropped;
  Warn("data", "resource \"" + name + "\" refused: " + reason);
}

// Which slot the next resource goes to, or kRefused with the reason.
Slot ChooseSlot(const std::string& name, uint32_t length) {
  LoaderState& loader = Loader();
  if (!loader.buffer) {
    Refuse(name, "the load buffer is not allocated");
    return Slot::kRefused;
  }
  if (!loader.primaryBusy) {
    if (length <= static_cast<uint32_t>(kLoadBufferSize)) return Slot::kPrimary;
    Refuse(name, "larger than the load buffer");
    return Slot::kRefused;
  }
  if (loader.secondaryInUse) {
    Refuse(name, "two resources are open already");
    return Slot::kRefused;
  }
  if (loader.primaryLength > kSecondarySlot) {
    Refuse(name, "the open resource fills the secondary slot");
    return Slot::kRefused;
  }
  if (length <= static_cast<uint32_t>(kLoadBufferSize - kSecondarySlot)) return Slot::kSecondary;
  Refuse(name, "larger than the secondary slot");
  return Slot::kRefused;
}

void Unreadable(const std::string& name, const std::string& why) {
  ++loaderDropped;
  Warn("data", "resource \"" + name + "\" cannot be read, so it is empty: " + why);
}

// Reads the whole file into the slot; returns the length delivered. A read that fails or falls
// short delivers nothing, so no parser ever sees bytes left in the buffer by an earlier resource.
int32_t ReadWhole(ResourceStream& stream, ArchiveFile& file, uint8_t* slot, uint32_t length) {
  if (stream.error != kArchiveOk || length == 0) return 0;
  const uint32_t delivered = ReadArchiveFile(file, slot, length);
  stream.error = ArchiveError();
  if (stream.error == kArchiveOk && delivered == length) return static_cast<int32_t>(length);
  if (stream.error != kArchiveOk) {
    Unreadable(stream.name, ArchiveErrorText(stream.error));
  } else {
    Unreadable(stream.name, "its data ends after " + std::to_string(delivered) + " of " +
                                std::to_string(length) + " bytes");
    stream.error = EIO;  // a short read without a code of its own
  }
  return 0;
}

}  // namespace

void AllocateLoadBuffer() {
  loaderDropped = 0;
  Loader() = LoaderState{};
  Loader().buffer.reset(new uint8_t[kLoadBufferSize]);
}

void ReleaseLoadBuffer() {
  // The missing names outlive the buffer: a run asks for them after loading.
  std::vector<std::string> missing = std::move(Loader().missing);
  Loader() = LoaderState{};
  Loader().missing = std::move(missing);
}

int32_t DroppedResourceCount() { return loaderDropped; }

std::vector<std::string> MissingResourceNames() { return Loader().missing; }

void OpenResource(ResourceStream& stream, const std::string& name) {
  stream = ResourceStream{};
  stream.name = name;
  ArchiveFile file;
  OpenArchiveFile(file, name);
  stream.error = ArchiveError();
  const uint32_t length = ArchiveFileSize(file);
  if (stream.error == kArchiveOk) stream.error = ArchiveError();
  if (stream.error == kArchiveNotFound) {
    // Playback says nothing of a missing file; a run that must show the whole production names
    // the missing ones when it ends (MissingResourceNames).
    // Each parser that wants the file asks for it: a name is counted once.
    std::vector<std::string>& missing = Loader().missing;
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
      ++loaderDropped;
      if (missing.size() < kMissingNamesKept) missing.push_back(name);
    }
  } else if (stream.error != kArchiveOk) {
    Unreadable(name, ArchiveErrorText(stream.error));
  }
  const Slot slot = ChooseSlot(name, length);
  LoaderState& loader = Loader();
  loader.open.push_back(slot);
  if (slot != Slot::kRefused) {
    const int32_t start = slot == Slot::kSecondary ? kSecondarySlot : 0;
    stream.position = start;
    stream.size = start + ReadWhole(stream, file, loader.buffer.get() + start, length);
    if (slot == Slot::kPrimary) loader.primaryLength = static_cast<int32_t>(length);
    loader.secondaryInUse = slot == Slot::kSecondary;
    loader.primaryBusy = true;
  }
  if (file.kind != ArchiveFile::Kind::kClosed) CloseArchiveFile(file);
}

void CloseResource(ResourceStream& /*stream*/) {
  LoaderState& loader = Loader();
  if (loader.open.empty()) return;
  const Slot slot = loader.open.back();
  loader.open.pop_back();
  if (slot == Slot::kSecondary) loader.secondaryInUse = false;
  if (slot == Slot::kPrimary) {
    loader.primaryBusy = false;
    loader.primaryLength = 0;
  }
}

void ReadResource(ResourceStream& stream, void* destination, int32_t count) {
  if (count <= 0) return;
  const int32_t available = ResourceRemaining(stream);
  const int32_t take = count < available ? count : available;
  if (take > 0) std::memcpy(destination, Loader().buffer.get() + stream.position, take);
  if (take < count) {
    std::memset(static_cast<uint8_t*>(destination) + take, 0, count - take);
    Refuse(stream.name, "read past its end");
  }
  stream.position += take;
}

const uint8_t* ResourceData(const ResourceStream& stream) {
  static const uint8_t empty[1] = {0};
  if (!Loader().buffer || ResourceRemaining(stream) == 0) return empty;
  return Loader().buffer.get() + stream.position;
}

int32_t ResourceRemaining(const ResourceStream& stream) {
  if (!Loader().buffer || stream.position < 0 || stream.size > kLoadBufferSize) return 0;
  return stream.position < stream.size ? stream.size - stream.position : 0;
}
