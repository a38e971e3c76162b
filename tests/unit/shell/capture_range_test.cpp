#include <gtest/gtest.h>

#include "shell/capture.h"
#include "shell/frame_range.h"

TEST(FrameRange, EndsWhereTheSoundtrackOrTheTimelineEnds) {
  const struct {
    double from, to;  // seconds; to < 0: not given
    int32_t endFrame, musicMs;
    int32_t first, last;
    bool cut;
  } cases[] = {
      // An endless timeline stops with the music (10 s of music is frame 600).
      {0, -1, 2147483647, 10000, 1, 600, false},
      {0, -1, 300, 10000, 1, 300, false},
      {2, 3.5, 2147483647, 10000, 120, 210, false},
      {2, 20, 2147483647, 10000, 120, 600, true},
      {2, 20, 300, 10000, 120, 300, true},
      {5, 5, 2147483647, 10000, 300, 300, false},
  };
  for (const auto& c : cases) {
    const FrameRange range = ChooseFrameRange(c.from, c.to, c.endFrame, c.musicMs);
    EXPECT_TRUE(range.error.empty()) << c.from << " " << range.error;
    EXPECT_EQ(range.first, c.first) << c.from;
    EXPECT_EQ(range.last, c.last) << c.from << " " << c.to;
    EXPECT_EQ(!range.note.empty(), c.cut) << c.to << ": " << range.note;
  }
  EXPECT_NE(ChooseFrameRange(2, 20, 2147483647, 10000).note.find("past the end of the soundtrack"),
            std::string::npos);
}

// An export records the whole soundtrack, from frame 0, whatever the timeline's length.
TEST(FrameRange, AnExportHoldsTheWholeSoundtrack) {
  const struct {
    double from, to;
    int32_t endFrame, musicMs;
    int32_t first, last;
    bool cut;
  } cases[] = {
      // The sample: a timeline to 109.52 s, music of 109.94 s: 6597 frames last 109.95 s.
      {0, -1, 6571, 109940, 0, 6596, false},
      {109, -1, 6571, 109940, 6540, 6596, false},
      // Exactly 10 s of music is frames 0 to 599; one millisecond more needs frame 600.
      {0, -1, 300, 10000, 0, 599, false},
      {0, -1, 300, 10001, 0, 600, false},
      {0, 0.5, 6571, 109940, 0, 30, false},
      {0, 200, 6571, 109940, 0, 6596, true},
  };
  for (const auto& c : cases) {
    const FrameRange range = ChooseFrameRange(c.from, c.to, c.endFrame, c.musicMs, RangeEnd::kWholeSoundtrack);
    EXPECT_TRUE(range.error.empty()) << c.from << " " << range.error;
    EXPECT_EQ(range.first, c.first) << c.from;
    EXPECT_EQ(range.last, c.last) << c.from << " " << c.to << " " << c.musicMs;
    EXPECT_EQ(!range.note.empty(), c.cut) << c.to << ": " << range.note;
  }
  EXPECT_NE(ChooseFrameRange(0, 200, 6571, 109940, RangeEnd::kWholeSoundtrack).note.find("end of the soundtrack"),
            std::string::npos);
  EXPECT_FALSE(ChooseFrameRange(0, -1, 6571, 0, RangeEnd::kWholeSoundtrack).error.empty());
}

TEST(FrameRange, AnEmptyRangeIsAnError) {
  // A start past the music, or music that has no length at all.
  EXPECT_NE(ChooseFrameRange(11, -1, 2147483647, 10000).error.find("no frame to render"), std::string::npos);
  EXPECT_FALSE(ChooseFrameRange(0, -1, 2147483647, 0).error.empty());
  EXPECT_FALSE(ChooseFrameRange(1e300, -1, 2147483647, 10000).error.empty());
}

TEST(CaptureSize, RefusedBeyondTheStatedLimitAndTheContextsLimits) {
  EXPECT_EQ(CaptureSizeProblem(4096, 2160), "");
  EXPECT_NE(CaptureSizeProblem(16384, 16384).find("capture limit of 4096"), std::string::npos);
  EXPECT_NE(CaptureSizeProblem(4097, 1).find("capture limit"), std::string::npos);
  const int viewport[2] = {16384, 8192};
  EXPECT_EQ(CaptureSizeProblemForContext(4096, 4096, viewport, 16384), "");
  EXPECT_EQ(CaptureSizeProblemForContext(4096, 4096, viewport, 0), "");  // no renderbuffer limit reported
  EXPECT_NE(CaptureSizeProblemForContext(200, 9000, viewport, 16384).find("viewport limit of 16384x8192"),
            std::string::npos);
  EXPECT_NE(CaptureSizeProblemForContext(4096, 100, viewport, 2048).find("renderbuffer limit of 2048"),
            std::string::npos);
}
