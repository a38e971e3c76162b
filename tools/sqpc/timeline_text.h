// The readable text form of a timeline and its translation to and from the binary ".sqp" format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TimelineError {
  int line = 0;
  std::string message;
};

// Compiles timeline text to ".sqp" bytes. On failure returns false and fills error.
bool CompileTimeline(const std::string& text, std::vector<uint8_t>& bytes, TimelineError& error);
// Reads ".sqp" bytes field by field as the engine's loader does and writes them as timeline text
// that compiles back to the same bytes. What the text cannot carry (a field the engine skips
// holding something else than the compiler writes there, bytes after the last layer, data that
// ends early) is named in problems, one line each with its byte offset; the text holds the rest.
std::string DecompileTimeline(const uint8_t* data, size_t size, std::vector<std::string>& problems);
