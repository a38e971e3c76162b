// Which frames loading draws ahead: the first frame of each layer that playback shows, and the
// frame playback starts at, once each and in order.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "shell/warm_up.h"

namespace {

SequenceLayer Layer(int32_t start, int32_t length, bool enabled = true) {
  SequenceLayer layer;
  layer.startFrame = start;
  layer.length = length;
  layer.enabled = enabled;
  return layer;
}

TEST(FramesToDrawAhead, FirstShownFrameOfEachLayerAndTheStart) {
  const struct {
    const char* what;
    std::vector<SequenceLayer> layers;
    int32_t playbackStart;
    std::vector<int32_t> frames;
  } cases[] = {
      {"a layer at 0 shows first at 1, as does playback", {Layer(0, 100)}, 1, {1}},
      {"in order, once each", {Layer(300, 10), Layer(40, 5), Layer(300, 60), Layer(0, 9)}, 1, {1, 40, 300}},
      {"a start past the first layers", {Layer(0, 100), Layer(500, 10)}, 250, {1, 250, 500}},
      {"a disabled layer is never drawn", {Layer(40, 5, false), Layer(60, 5)}, 1, {1, 60}},
      {"a layer from before 0 that reaches 1", {Layer(-30, 40)}, 1, {1}},
      {"a layer that ends before 1", {Layer(-30, 20), Layer(0, 0)}, 1, {1}},
      {"a negative length", {Layer(70, -1)}, 1, {1}},
      {"at and past the timeline's end", {Layer(1001, 10), Layer(1000, 10)}, 1, {1, 1000}},
      {"starts and lengths at the ends of the range",
       {Layer(INT32_MAX, INT32_MAX), Layer(INT32_MIN, INT32_MAX), Layer(INT32_MIN, INT32_MIN)}, 1, {1}},
      {"a playback start past the end", {Layer(0, 10)}, 2000, {1}},
  };
  for (const auto& c : cases) {
    Sequence timeline;
    timeline.endFrame = 1000;
    timeline.layers = c.layers;
    EXPECT_EQ(FramesToDrawAhead(timeline, c.playbackStart), c.frames) << c.what;
  }
}

}  // namespace
