// The timeline check reads untrusted text: any bytes must give messages, never a crash or a
// read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DefinedNames names;
  names.materials = {"PLASMA"};
  names.sprites = {"SUNDISC"};
  names.pictures = {"STREAM"};
  names.scenes = {"OBJ\\PLANET.3DS"};
  std::vector<CheckMessage> messages;
  CheckTimelineText("fuzz.txt", text, &names, messages);
  CheckTimelineText("fuzz.txt", text, nullptr, messages);
  for (const CheckMessage& message : messages) FormatCheckMessage(message);
  return 0;
}
