#include "shell/progress.h"

#include <gtest/gtest.h>

TEST(Progress, LineShowsFramesRateAndTimeLeft) {
  const struct {
    int32_t done, total;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 600, 0, "[..........] 0/600 frames  0.0 fps  0:00 left"},
      {150, 600, 5, "[##........] 150/600 frames  30.0 fps  0:15 left"},
      {600, 600, 10, "[##########] 600/600 frames  60.0 fps  0:00 left"},
      {5, 5000, 1, "[..........] 5/5000 frames  5.0 fps  16:39 left"},
      {0, 0, 1, "[##########] 0/0 frames  0.0 fps  0:00 left"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds, 10), c.line);
}
