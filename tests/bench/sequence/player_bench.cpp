// Per-frame cost of the player's depth walk and parameter reads on a timeline of a few hundred
// layers. The effects are GL STATE commands with a state name that does nothing, so the figure is
// the player's own work, not OpenGL's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sequence/player.h"
#include "sequence_from_text.h"

namespace {

Sequence MakeTimeline(int layers) {
  std::string text = "end 1000\n";
  for (int i = 0; i < layers; ++i) {
    text += "layer\n  start " + std::to_string(i % 50) + "\n  length 500\n  depth " +
            std::to_string(i % 64) + "\n";
    text += "  effect GL STATE\n    NAME = \"NOTHING\"\n"
            "    VALUE = spline 0:0 0.25:1 0.5:0.5 0.75:1 1:0\n"
            "    OTHER = sine freq 3 amp 1 offset 0\n"
            "    LEVEL = spectrum band 0.1 width 0.05 amp 1 offset 0\n";
  }
  return SequenceFromText(text);
}

void BM_PlaySequence(benchmark::State& state) {
  Sequence sequence = MakeTimeline(static_cast<int>(state.range(0)));
  int32_t frame = 60;
  for (auto _ : state) {
    PlaySequence(sequence, frame, frame - 1, PlayLevel::Nested, 0, kPlayerLastDepth);
    frame = frame < 500 ? frame + 1 : 60;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["layers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PlaySequence)->Arg(100)->Arg(300)->Arg(1000);

}  // namespace
