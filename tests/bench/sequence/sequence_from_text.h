// The benchmarks' timelines are written in the text form and compiled as the tools compile them,
// so that they stay readable and load through the engine's own reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/player.h"
#include "timeline_text.h"

inline Sequence SequenceFromText(const std::string& text) {
  std::vector<uint8_t> bytes;
  TimelineError error;
  CompileTimeline(text, bytes, error);
  Sequence sequence;
  ParseSequence(sequence, bytes.data(), static_cast<int32_t>(bytes.size()), "bench");
  return sequence;
}
