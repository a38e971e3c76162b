#include "shell/warm_up.h"

#include <GL/gl.h>

#include <algorithm>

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
  const int32_t last = timeline.endFrame;
  // In 64 bits: a start and a length from the file may each be near the ends of the 32-bit range.
  auto add = [&](int64_t start, int64_t end) {
    const int64_t first = std::max<int64_t>(start, 1);
    if (first <= end && first <= last) frames.push_back(static_cast<int32_t>(first));
  };
  for (const SequenceLayer& layer : timeline.layers)
    if (layer.enabled) add(layer.startFrame, int64_t{layer.startFrame} + layer.length);
  add(playbackStart, playbackStart);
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
    for (const int32_t frame : frames)
      PlaySequence(sequence, frame, frame - 1, PlayLevel::TopLevel, 0, kPlayerLastDepth);
    // Nothing is drawn by the time the calls return: the driver draws on its own threads. Drawing
    // them here keeps that work out of the first frames too.
    glFinish();
  }
  played.PutBack();
}
