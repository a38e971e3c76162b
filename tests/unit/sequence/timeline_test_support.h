// Timelines for tests, written in the compiler's text form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/sequence.h"
#include "timeline_text.h"

inline std::vector<uint8_t> CompileOrFail(const std::string& text) {
  std::vector<uint8_t> bytes;
  TimelineError error;
  EXPECT_TRUE(CompileTimeline(text, bytes, error)) << "line " << error.line << ": " << error.message;
  return bytes;
}

inline std::string DecompileOrFail(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> problems;
  const std::string text = DecompileTimeline(bytes.data(), bytes.size(), problems);
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
  return text;
}

inline Sequence ParseOrFail(const std::string& text) {
  const std::vector<uint8_t> bytes = CompileOrFail(text);
  Sequence sequence;
  EXPECT_TRUE(ParseSequence(sequence, bytes.data(), static_cast<int32_t>(bytes.size()), "test"));
  return sequence;
}
