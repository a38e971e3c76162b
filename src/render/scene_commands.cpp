/*
 * Carries out the timeline's scene commands. Each command names scenes and record indices, and its
 * arguments are written into the fog, cameras, lights, particle systems or objects these point at.
 * Every index is checked against the current tables on each call, and any that is out of range is
 * skipped. Rendering and particle growth draw on the production's budgets. A fur change on a
 * flexOn object rebuilds its vertex history.
 */
#include "render/scene_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/convert.h"
#include "data/random.h"
#include "gl/blend_presets.h"
#include "render/render_scene.h"
#include "scene/distort_object.h"
#include "scene/particle_system.h"
#include "scene/scene_tables.h"

namespace {

// Null for an index found in tables that have since been replaced: it is skipped, never followed.
Scene* TargetScene(const SceneTarget& target) {
  std::vector<Scene>& scenes = sceneTables.sceneTable;
  if (target.scene < 0 || static_cast<size_t>(target.scene) >= scenes.size()) return nullptr;
  return &scenes[static_cast<size_t>(target.scene)];
}

// Scenes are visited in target order; a scene named twice is visited twice.
template <typename Visit>
void ForTargetScenes(const SceneTargets& targets, Visit visit) {
  for (const SceneTarget& target : targets.scenes)
    if (Scene* scene = TargetScene(target)) visit(*scene, target.records);
}

// The pointer to member chooses which record list of each scene is visited; indices outside that
// list are skipped.
template <typename Record, typename Visit>
void ForTargetRecords(const SceneTargets& targets, std::vector<Record> Scene::*list, Visit visit) {
  ForTargetScenes(targets, [&](Scene& scene, const std::vector<int32_t>& records) {
    std::vector<Record>& all = scene.*list;
    for (const int32_t r : records)
      if (r >= 0 && static_cast<size_t>(r) < all.size()) visit(all[static_cast<size_t>(r)]);
  });
}

// An unknown preset number leaves the system's blend factors as they were.
void ApplyBlendFunc(ParticleSystem& system, int32_t blendFunc) {
  const std::optional<BlendFactors> factors = TimelineBlendPreset(blendFunc);
  if (!factors) return;
  system.blendSrc = static_cast<int32_t>(factors->src);
  system.blendDst = static_cast<int32_t>(factors->dst);
}

// A negative channel asks for a random value; any other is raised by 0.2, so 0.5 gives 0.7.
float SeedColor(float component) {
  return component < 0 ? static_cast<float>(RandomReal()) : component + 0.2f;
}

// A system grows only by what the production's particle budget has left, and gives back what it
// sheds.
int32_t BudgetedParticleCount(const ParticleSystem& system, int32_t asked) {
  // Example: 100 particles asked up to 500 with 150 granted gives 250, while 100 asked down to 40
  // returns 60 to the budget. A negative current count counts as zero.
  const int32_t current = std::max(system.particleCount, 0);
  if (asked <= current) {
    ReturnBudget(Budget::Particles, current - asked);
    return asked;
  }
  const int64_t granted =
      TakeBudget(Budget::Particles, asked - current, "timeline, SCENE3D PARSYS \"" + system.name + "\"");
  return current + static_cast<int32_t>(granted);
}

void ResizeParticles(ParticleSystem& system, const ParticleSystemArgs& args) {
  const int32_t asked = std::clamp(args.amount, 0, kMaxParticles);
  if (asked == system.particleCount) return;
  const int32_t n = BudgetedParticleCount(system, asked);
  if (n == system.particleCount) return;
  // The asked count was clamped to 0..kMaxParticles. Only particles past the old count, bounded by
  // the array's size, are seeded; shrinking just drops the tail.
  const size_t old = std::min(static_cast<size_t>(std::max(system.particleCount, 0)), system.particles.size());
  system.particles.resize(static_cast<size_t>(n));
  const int32_t lifeRange = FullLife(system);
  for (size_t k = old; k < system.particles.size(); ++k) {
    Particle& particle = system.particles[k];
    SpawnParticle(system, particle);
    // Each new particle starts with a random life drawn from the system's full life.
    particle.life = RandomInt(lifeRange);
    particle.color = {SeedColor(args.r), SeedColor(args.g), SeedColor(args.b)};
  }
  system.particleCount = n;
}

// A disabled system keeps all its other settings. The settings are stored before the resize, which
// seeds new particles from the system, and the culling box is recomputed last.
void ChangeParticleSystem(ParticleSystem& system, const ParticleSystemArgs& args) {
  system.enabled = args.enable;
  if (!args.enable) return;
  system.color = {args.r, args.g, args.b};
  system.gravity = args.gravity;
  system.emitter = args.position;
  system.velocity = args.velocity;
  system.size = args.size;
  system.lifetime = args.lifetime;
  system.randomLifetime = args.randomLifetime;
  system.randomPosition = args.randomPosition;
  system.randomVelocity = args.randomVelocity;
  system.invertGrowth = args.invertGrowth;
  ApplyBlendFunc(system, args.blendFunc);
  ResizeParticles(system, args);
  if (system.hasBox) ComputeParticleCullingBox(system);
}

// Soft bodies keep one copy of the mesh per history slot; the slot count is bounded like the
// key shapes, so a hostile LAYERS x LAXITY cannot allocate without end.
int32_t FurHistorySlots(const SceneObject& object) {
  // Example: 20 layers with a laxity of 30 give round(20 x 30 / 60) = 10 slots.
  const int32_t slots = RoundHalfEven(static_cast<double>(object.furLayers) * object.furTime / 60.0);
  return std::clamp(slots, 0, kMaxVertexFrames);
}

void ChangeFur(SceneObject& object, const FurArgs& args) {
  // History changes only for more than one layer, a positive laxity and a new layer count or
  // laxity. The old slots are freed using the old values, before those change; swapping in an
  // empty vector releases their memory. Each new slot then starts as the current mesh, and the
  // history index goes back to 0.
  if (args.layers > 1 && args.laxity > 0 && (args.layers != object.furLayers || args.laxity != object.furTime)) {
    if (object.flexOn) {
      const size_t released = std::min(static_cast<size_t>(FurHistorySlots(object)), object.vertexFrames.size());
      for (size_t slot = 0; slot < released; ++slot) std::vector<Vec3>().swap(object.vertexFrames[slot]);
    }
    object.furLayers = object.flexOn ? std::min(args.layers, kMaxVertexFrames) : args.layers;
    object.furTime = args.laxity;
    if (object.flexOn) {
      object.furHistoryIndex = 0;
      const size_t slots = static_cast<size_t>(FurHistorySlots(object));
      if (object.vertexFrames.size() < slots) object.vertexFrames.resize(slots);
      for (size_t slot = 0; slot < slots; ++slot) object.vertexFrames[slot] = object.vertices;
    }
  }
  // These are set on every call; the offset uses the laxity in force after any change above.
  object.furLength = args.length;
  object.furTipAlpha = args.strength;
  object.furOffset = args.gravity * (object.furTime / 60.0f);
}

}  // namespace

// Stale targets cost no budget. Once the render budget refuses, the rest of this command's scenes
// are not drawn.
void SceneRender(const SceneTargets& drawn, int32_t time, int32_t previousTime) {
  for (const SceneTarget& target : drawn.scenes) {
    Scene* scene = TargetScene(target);
    if (scene == nullptr) continue;
    if (TakeBudget(Budget::SceneRenders, 1, "timeline, SCENE3D RENDER \"" + drawn.name + "\"") == 0) return;
    RenderScene(*scene, time, previousTime);
  }
}

void SceneFog(const SceneTargets& scenes, const SceneFogArgs& args) {
  ForTargetScenes(scenes, [&](Scene& scene, const std::vector<int32_t>&) {
    scene.fogEnabled = args.enable;
    scene.fogColor = {args.r, args.g, args.b};
    scene.fogDensity = args.density;
    scene.fogStart = args.start;
    scene.fogEnd = args.end;
  });
}

// Each valid record selects its camera and sets that camera's zScale; when there are several, the
// last valid one stays selected.
void SceneCameraSelect(const SceneTargets& cameras, const SceneCameraArgs& args) {
  ForTargetScenes(cameras, [&](Scene& scene, const std::vector<int32_t>& records) {
    for (const int32_t j : records) {
      if (j < 0 || static_cast<size_t>(j) >= scene.cameras.size()) continue;
      scene.cameraIndex = j;
      scene.cameras[static_cast<size_t>(j)].zScale = args.zScale;
    }
  });
}

void SceneLightChange(const SceneTargets& lights, const SceneLightArgs& args) {
  ForTargetRecords(lights, &Scene::lights, [&](SceneLight& light) {
    light.color = {args.r, args.g, args.b};
    light.size = args.size;
  });
}

void SceneParticleSystems(const SceneTargets& systems, const ParticleSystemArgs& args) {
  ForTargetRecords(systems, &Scene::particleSystems,
                   [&](ParticleSystem& system) { ChangeParticleSystem(system, args); });
}

void SceneFur(const SceneTargets& objects, const FurArgs& args) {
  ForTargetRecords(objects, &Scene::objects, [&](SceneObject& object) { ChangeFur(object, args); });
}

// Spacing is stored as offset + 1, so an offset of 0 places clones one box extent apart. A
// texScale of 0 turns off texture splitting.
void SceneObjectCopy(const SceneTargets& objects, const ObjectCopyArgs& args) {
  ForTargetRecords(objects, &Scene::objects, [&](SceneObject& object) {
    object.copyCount = args.count;
    object.copySpacing = args.offset + Vec3{1, 1, 1};
    object.copyFit = args.texScale;
  });
}

void SceneObjectDistort(const SceneTargets& objects, const ObjectDistortArgs& args, int32_t time) {
  ForTargetRecords(objects, &Scene::objects,
                   [&](SceneObject& object) { DistortObject(object, args.style, args.rate, args.amount, time); });
}
