/*
 * Converts doubles to text and back so that every 64-bit pattern survives the round trip. Decimals
 * use to_chars' shortest form, and infinities and the kQuietNan patterns get words. Any other NaN
 * is written and read as its raw bits in hex. SameBits compares exactly the bit patterns these
 * round trips keep.
 */
#include "text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kQuietNan = 0x7FF8000000000000;
constexpr uint64_t kSignBit = 0x8000000000000000;

// memcpy reads the bit pattern without the undefined behaviour of punning through a pointer or
// union.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

bool SameBits(double a, double b) { return Bits(a) == Bits(b); }

std::string FormatDouble(double value) {
  const uint64_t bits = Bits(value);
  if (std::isnan(value)) {
    if (bits == kQuietNan) return "nan";
    if (bits == (kQuietNan | kSignBit)) return "-nan";
    char text[32];
    // Sixteen hex digits hold all 64 bits, and ParseDouble reads them back with from_chars.
    std::snprintf(text, sizeof text, "nan(0x%016llX)", static_cast<unsigned long long>(bits));
    return text;
  }
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool ParseDouble(const std::string& word, double& value, std::string& problem) {
  if (word == "inf" || word == "-inf") {
    value = word[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (word == "nan" || word == "-nan") {
    value = FromBits(word[0] == '-' ? kQuietNan | kSignBit : kQuietNan);
    return true;
  }
  // A size above 7 means at least one character lies between the six-character prefix and the
  // closing parenthesis.
  if (word.size() > 7 && word.compare(0, 6, "nan(0x") == 0 && word.back() == ')') {
    uint64_t bits = 0;
    const char* first = word.data() + 6;
    const char* last = word.data() + word.size() - 1;
    const auto result = std::from_chars(first, last, bits, 16);
    // Bits that make no NaN, such as those of an ordinary number, are refused, so this form only
    // ever stands for a NaN.
    if (result.ec == std::errc() && result.ptr == last && std::isnan(FromBits(bits))) {
      value = FromBits(bits);
      return true;
    }
    problem = "\"" + word + "\" is not the bits of a NaN";
    return false;
  }
  char* end = nullptr;
  const double number = std::strtod(word.c_str(), &end);
  // strtod also reads "infinity", "0x1p3" and "nan(...)" forms: only decimals are numbers here.
  const bool decimal = word.find_first_not_of("0123456789+-.eE") == std::string::npos;
  if (word.empty() || *end != '\0' || !decimal || !std::isfinite(number)) {
    problem = "\"" + word + "\" is not a number";
    return false;
  }
  value = number;
  return true;
}
