// What finding SCENE3D names costs the player, on scenes shaped like the production's (six
// scenes of 40 named objects, 6 lights, 2 cameras, 2 particle systems) and one frame's worth of
// the sub-commands that need no GL. "Found once" plays the effects as the engine does; "found
// every frame" announces a change of names before each play, so that every effect searches the
// tables again, which is what selecting by name on every frame cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene/scene_tables.h"
#include "sequence/player.h"
#include "sequence_from_text.h"

namespace {

void BuildScenes() {
  sceneTables = {};
  for (const char* name : {"OBJ\\PLANET.3DS", "OBJ\\TEMPLE.3DS", "OBJ\\BLOB.3DS", "LANDSCAPE", "OBJ\\FLYOVER.3DS",
                           "OBJ\\JELLY.3DS"}) {
    Scene& scene = AppendScene(name);
    for (int i = 0; i < 40; ++i) AddSceneObject(scene, (i % 2 ? "Pillar" : "Rock") + std::to_string(i));
    for (int i = 0; i < 6; ++i) scene.lights.emplace_back().name = (i < 3 ? "Fire" : "Omni") + std::to_string(i);
    scene.cameras.emplace_back().name = "Camera01";
    scene.cameras.emplace_back().name = "Camera02";
    scene.particleSystems.emplace_back().name = "Sparks";
    scene.particleSystems.emplace_back().name = "Smoke";
  }
  SceneNamesChanged();
}

Sequence SceneTimeline() {
  const std::string text =
      "end 1000\nlayer\n  length 1000\n"
      "  effect SCENE3D FOG\n    NAME = \"TEMPLE\"\n    ENABLE = 1\n    DENSITY = 0.3\n"
      "  effect SCENE3D CAM\n    NAME = \"TEMPLE\"\n    CNAME = \"CAMERA02\"\n    ZSCALE = 1\n"
      "  effect SCENE3D LIGHT\n    NAME = \"TEMPLE\"\n    LNAME = \"FIRE\"\n    R = sine freq 3 amp 1 offset 0\n"
      "    SIZE = 2\n"
      "  effect SCENE3D LIGHT\n    NAME = \"PLANET\"\n    LNAME = \"OMNI\"\n    R = 1\n    SIZE = 1\n"
      "  effect SCENE3D PARSYS\n    NAME = \"TEMPLE\"\n    PNAME = \"SPARKS\"\n    ENABLE = 0\n"
      "  effect SCENE3D FUR\n    NAME = \"BLOB\"\n    ONAME = \"ROCK1\"\n    LAYERS = 1\n    LENGTH = 0.2\n"
      "  effect SCENE3D OBJCOPY\n    NAME = \"TEMPLE\"\n    ONAME = \"PILLAR\"\n    X = 1\n    Y = 1\n    Z = 1\n";
  return SequenceFromText(text);
}

void PlayFrames(benchmark::State& state, bool findEveryFrame) {
  BuildScenes();
  const Sequence sequence = SceneTimeline();
  int32_t frame = 1;
  for (auto _ : state) {
    if (findEveryFrame) SceneNamesChanged();
    PlaySequence(sequence, frame, frame - 1, PlayLevel::Nested, 0, kPlayerLastDepth);
    frame = frame < 900 ? frame + 1 : 1;
  }
  state.SetItemsProcessed(state.iterations());
  sceneTables = {};
}

void BM_SceneEffectsFoundOnce(benchmark::State& state) { PlayFrames(state, false); }
void BM_SceneEffectsFoundEveryFrame(benchmark::State& state) { PlayFrames(state, true); }
BENCHMARK(BM_SceneEffectsFoundOnce);
BENCHMARK(BM_SceneEffectsFoundEveryFrame);

}  // namespace
