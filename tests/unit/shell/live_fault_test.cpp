// The author's timeline fault, broken into lines for the debug window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/overlay.h"

TEST(LiveFault, LongFaultsBreakAfterSpacesAndNothingIsLost) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string fault;
    size_t width;
    Lines lines;
  } cases[] = {
      {"", 10, {}},
      {"a.txt:2: bad", 20, {"a.txt:2: bad"}},
      {"a.txt:2: expected a number", 12, {"a.txt:2:", "expected a", "number"}},
      // A word longer than a line is cut where the line ends.
      {"/very/long/path/name.txt:1: x", 10, {"/very/long", "/path/name", ".txt:1: x"}},
      {"ab  cd", 3, {"ab", "cd"}},
      {"abc", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const Lines lines = WrapFaultText(c.fault, c.width);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(line.size(), c.width);
  }
}
