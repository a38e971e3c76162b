// The timeline compiler's round trip on bytes of any shape: read as a ".sqp" file, whatever the
// decompiler prints without a problem must compile back to the same bytes; read as timeline text,
// whatever compiles must come back through the decompiler unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "timeline_text.h"

namespace {

void ExpectSameBytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> problems;
  const std::string text = DecompileTimeline(bytes.data(), bytes.size(), problems);
  if (!problems.empty()) return;
  std::vector<uint8_t> again;
  TimelineError error;
  if (!CompileTimeline(text, again, error) || again != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExpectSameBytes(std::vector<uint8_t>(data, data + size));
  std::vector<uint8_t> compiled;
  TimelineError error;
  if (CompileTimeline(std::string(reinterpret_cast<const char*>(data), size), compiled, error))
    ExpectSameBytes(compiled);
  return 0;
}
