// Which frames loading draws ahead: the first frame at which playback shows each layer (at a
// depth, the layer listed first wins a frame both cover), and the frame playback starts at, once
// each and in order.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "shell/warm_up.h"

namespace {

SequenceLayer Layer(int32_t start, int32_t length, int32_t depth, bool enabled = true) {
  SequenceLayer layer;
  layer.startFrame = start;
  layer.length = length;
  layer.depth = depth;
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
      {"a layer at 0 shows first at 1, as does playback", {Layer(0, 100, 1)}, 1, {1}},
      {"in order, once each", {Layer(300, 10, 1), Layer(40, 5, 2), Layer(300, 60, 3), Layer(0, 9, 4)}, 1, {1, 40, 300}},
      {"a start past the first layers", {Layer(0, 100, 1), Layer(500, 10, 2)}, 250, {1, 250, 500}},
      {"a disabled layer is never drawn", {Layer(40, 5, 1, false), Layer(60, 5, 2)}, 1, {1, 60}},
      {"a layer from before 0 that reaches 1", {Layer(-30, 40, 1)}, 1, {1}},
      {"a layer that ends before 1", {Layer(-30, 20, 1), Layer(0, 0, 2)}, 1, {1}},
      {"a negative length", {Layer(70, -1, 1)}, 1, {1}},
      {"at and past the timeline's end", {Layer(1001, 10, 1), Layer(1000, 10, 2)}, 1, {1, 1000}},
      {"starts and lengths at the ends of the range",
       {Layer(INT32_MAX, INT32_MAX, 1), Layer(INT32_MIN, INT32_MAX, 2), Layer(INT32_MIN, INT32_MIN, 3)},
       1,
       {1}},
      {"a playback start past the end", {Layer(0, 10, 1)}, 2000, {1}},
      // Ends are inclusive: the next layer at the depth shows one frame after its start.
      {"the layer listed first wins the shared frame", {Layer(0, 100, 3), Layer(100, 50, 3)}, 1, {1, 101}},
      {"listed first wins even when it starts later", {Layer(100, 50, 3), Layer(0, 120, 3)}, 1, {1, 100}},
      {"hidden for its whole span", {Layer(0, 100, 3), Layer(10, 20, 3)}, 1, {1}},
      {"hidden by spans that touch", {Layer(0, 50, 3), Layer(51, 49, 3), Layer(20, 200, 3)}, 1, {1, 51, 101}},
      {"shown in a gap between earlier spans", {Layer(0, 50, 3), Layer(60, 40, 3), Layer(20, 200, 3)}, 1, {1, 51, 60}},
      {"other depths hide nothing", {Layer(0, 100, 1), Layer(50, 10, 2)}, 1, {1, 50}},
  };
  for (const auto& c : cases) {
    Sequence timeline;
    timeline.endFrame = 1000;
    timeline.layers = c.layers;
    EXPECT_EQ(FramesToDrawAhead(timeline, c.playbackStart), c.frames) << c.what;
  }
}

}  // namespace
