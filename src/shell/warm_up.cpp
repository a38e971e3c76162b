#include "shell/warm_up.h"

#include <GL/gl.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "data/random.h"
#include "gl/gl_save.h"
#include "render/render_state.h"
#include "scene/scene_tables.h"
#include "sequence/player.h"
#include "sprites/sprites.h"

namespace {

// What playing a frame may change outside GL. The copies cost a few milliseconds at load, once.
struct PlayedState {
  SceneTables scenes = sceneTables;
  SpriteState sprites = spriteState;
  PlayerState player = playerState;
  RenderState render = renderState;
  uint32_t randomSeed = RandomSeedNow();

  void PutBack() {
    sceneTables = std::move(scenes);
    spriteState = std::move(sprites);
    playerState = std::move(player);
    renderState = std::move(render);
    SeedRandom(randomSeed);
  }
};

}  // namespace

std::vector<int32_t> FramesToDrawAhead(const Sequence& timeline, int32_t playbackStart) {
  std::vector<int32_t> frames;
  const int64_t last = timeline.endFrame;
  // The player shows, at each depth, the first layer of the list that covers the frame (ends
  // included), so a layer shows first at the first frame of its span that no layer before it at
  // its depth covers. Per depth, the spans seen so far are kept merged (start -> end, disjoint and
  // not touching): one look finds the first uncovered frame, and a file with many layers costs
  // n log n. In 64 bits: a start and a length from the file may each be near the ends of the range.
  std::map<int32_t, std::map<int64_t, int64_t>> covered;
  for (const SequenceLayer& layer : timeline.layers) {
    if (!layer.enabled) continue;
    const int64_t start = layer.startFrame;
    const int64_t end = start + layer.length;
    if (end < start) continue;
    std::map<int64_t, int64_t>& spans = covered[layer.depth];
    int64_t first = std::max<int64_t>(start, 1);
    auto at = spans.upper_bound(first);
    if (at != spans.begin() && std::prev(at)->second >= first) first = std::prev(at)->second + 1;
    if (first <= end && first <= last) frames.push_back(static_cast<int32_t>(first));
    // Merge [start, end] with the spans it overlaps or touches.
    int64_t from = start, to = end;
    at = spans.upper_bound(from);
    if (at != spans.begin() && std::prev(at)->second + 1 >= from) --at;
    while (at != spans.end() && at->first <= to + 1) {
      from = std::min(from, at->first);
      to = std::max(to, at->second);
      at = spans.erase(at);
    }
    spans.emplace(from, to);
  }
  if (playbackStart >= 1 && playbackStart <= last) frames.push_back(playbackStart);
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

void DrawFramesAhead(const std::vector<int32_t>& frames) {
  if (frames.empty()) return;
  PlayedState played;
  {
    const GlWholeStateSave saved;
    // The driver builds its code when a draw is sent, whatever the draw covers: one pixel is
    // enough, and the frames cost little more than their state changes. Nothing the timeline
    // plays touches the scissor.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    playerState.drawingAhead = true;
    for (const int32_t frame : frames)
      PlaySequence(sequence, frame, frame - 1, PlayLevel::TopLevel, 0, kPlayerLastDepth);
    // Nothing is drawn by the time the calls return: the driver draws on its own threads. Drawing
    // them here keeps that work out of the first frames too.
    glFinish();
  }
  played.PutBack();
}
