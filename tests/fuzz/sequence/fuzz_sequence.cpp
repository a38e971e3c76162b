// Timeline bytes of any shape: the loader must stay inside them, and evaluating whatever
// parameters it found must stay finite in time and memory. SCENE3D effects that change scene
// records run against scenes shaped like the production's and a small fixture: names that match
// everything or nothing and huge or NaN values must not crash, hang or allocate without bound.
// RENDER needs a GL context and is left out; what it would do with the values the effects left
// that needs no GL (particle motion, particle age looks, fur shell times and history slots) runs
// here.
#include <cstddef>
#include <climits>
#include <cstdint>

#include "render/fur_shells.h"
#include "render/particle_drawing.h"
#include "render/scene_targets.h"
#include "scene/particle_system.h"
#include "scene/scene_tables.h"
#include "sequence/player.h"
#include "sequence/sequence.h"

namespace {

// A closed tetrahedron with every array the sub-commands touch.
void AddTetrahedron(Scene& scene, const std::string& name) {
  SceneObject& object = scene.objects[AddSceneObject(scene, name)];
  object.vertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}};
  object.normals = object.vertices;
  object.texCoords.assign(4, TexCoord{});
  object.faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
  object.faceNormals.assign(4, Vec3{});
  object.vertexCount = 4;
  object.faceCount = 4;
  object.castsShadow = 1;
}

void BuildScenes() {
  sceneTables = {};
  for (const char* name : {"OBJ\\PLANET.3DS", "OBJ\\TEMPLE.3DS", "OBJ\\BLOB.3DS", "FIXTURE.3DS"}) {
    Scene& scene = AppendScene(name);
    AddTetrahedron(scene, "Planet");
    AddTetrahedron(scene, "Crystal");
    scene.objects.back().flexOn = 1;  // fur history slots
    scene.cameras.resize(2);
    scene.cameras[0].name = "Cam";
    scene.cameras[1].name = "Camera01";
    scene.lights.resize(2);
    scene.lights[0].name = "Fire1";
    scene.lights[1].name = "Sun";
    scene.particleSystems.resize(1);
    scene.particleSystems[0].name = "GLINT";
    scene.particleSystems[0].hasBox = 1;
  }
}

void PlaySceneEffects(Sequence& sequence) {
  PlayState state;
  for (const SequenceLayer& layer : sequence.layers)
    for (const SequenceEffect& effect : layer.effects) {
      if (effect.command != "SCENE3D" || effect.subCommand == "RENDER") continue;
      const CommandHandler handler = FindCommandHandler(effect.command, effect.subCommand);
      if (handler == nullptr) continue;
      for (int32_t t : {0, 1, 60, layer.length})
        handler(CommandContext{sequence, layer, effect, t, t, t > 0 ? t - 1 : 0, true, state});
    }
}

void MoveParticles(Scene& scene) {
  FindFollowedLights(scene);
  for (ParticleSystem& system : scene.particleSystems) {
    if (const SceneLight* light = FollowedLightOf(scene, system)) FollowLight(system, *light);
    UpdateParticleSystem(system, 2);
    for (const Particle& particle : system.particles) (void)LookOfParticle(system, particle.life);
  }
}

// The shell loop of the fur pass without its GL calls: every time and slot it would use.
void WalkFurShells(SceneObject& object) {
  object.furLodFactor = 1;
  const int32_t n = FurShellCount(object);
  const FurHistory history = object.flexOn ? AdvanceFurHistory(object, object.furLayers) : FurHistory{};
  for (int32_t k = 1; k <= n; ++k) {
    (void)FurLayerTime(object, k, n, 60);
    if (history.length == 0) continue;
    const int32_t slot = FurHistorySlot(object, history, k, n, object.furLayers, 60);
    (void)object.vertexFrames.at(static_cast<size_t>(slot));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sequence sequence;
  ParseSequence(sequence, data, static_cast<int32_t>(size), "fuzz");
  for (const SequenceLayer& layer : sequence.layers)
    for (const SequenceEffect& effect : layer.effects)
      for (const EffectParam& param : effect.params)
        for (int32_t t : {0, 1, 60, layer.length, layer.length < INT32_MAX ? layer.length + 1 : 0})
          (void)EvaluateParam(param, t, layer.length);
  for (int32_t frame : {0, 1, sequence.endFrame})
    for (const SequenceLayer& layer : sequence.layers) (void)LayerLocalTime(layer, frame);
  BuildScenes();
  PlaySceneEffects(sequence);
  for (Scene& scene : sceneTables.sceneTable) {
    MoveParticles(scene);
    for (SceneObject& object : scene.objects) WalkFurShells(object);
  }
  return 0;
}
