#include "render/scene_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/text_case.h"
#include "data/convert.h"
#include "data/random.h"
#include "gl/blend_presets.h"
#include "render/render_scene.h"
#include "scene/distort_object.h"
#include "scene/particle_system.h"
#include "scene/scene_tables.h"

namespace {

// The upper-cased name compared in place: these tests run for every record of every selected
// scene, for every command of every frame, and a copy of each name would cost more than the test.
bool NameContains(const std::string& name, const std::string& text) {
  return std::search(name.begin(), name.end(), text.begin(), text.end(),
                     [](char n, char t) { return UpperCaseLetter(n) == t; }) != name.end();
}

bool NameEquals(const std::string& name, const std::string& text) {
  return std::equal(name.begin(), name.end(), text.begin(), text.end(),
                    [](char n, char t) { return UpperCaseLetter(n) == t; });
}

// Calls visit for every selected scene.
template <typename Visit>
void ForSelectedScenes(const std::string& name, Visit visit) {
  for (Scene& scene : sceneTables.sceneTable)
    if (SceneSelected(scene, name)) visit(scene);
}

template <typename Visit>
void ForMatchingObjects(const std::string& name, const std::string& objectName, Visit visit) {
  ForSelectedScenes(name, [&](Scene& scene) {
    for (SceneObject& object : scene.objects)
      if (NameContains(object.name, objectName)) visit(object);
  });
}

void ApplyBlendFunc(ParticleSystem& system, int32_t blendFunc) {
  const std::optional<BlendFactors> factors = TimelineBlendPreset(blendFunc);
  if (!factors) return;
  system.blendSrc = static_cast<int32_t>(factors->src);
  system.blendDst = static_cast<int32_t>(factors->dst);
}

float SeedColor(float component) {
  return component < 0 ? static_cast<float>(RandomReal()) : component + 0.2f;
}

// A system grows only by what the production's particle budget has left, and gives back what it
// sheds.
int32_t BudgetedParticleCount(const ParticleSystem& system, int32_t asked) {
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
  const size_t old = std::min(static_cast<size_t>(std::max(system.particleCount, 0)), system.particles.size());
  system.particles.resize(static_cast<size_t>(n));
  const int32_t lifeRange = FullLife(system);
  for (size_t k = old; k < system.particles.size(); ++k) {
    Particle& particle = system.particles[k];
    SpawnParticle(system, particle);
    particle.life = RandomInt(lifeRange);
    particle.color = {SeedColor(args.r), SeedColor(args.g), SeedColor(args.b)};
  }
  system.particleCount = n;
}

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
  const int32_t slots = RoundHalfEven(static_cast<double>(object.furLayers) * object.furTime / 60.0);
  return std::clamp(slots, 0, kMaxVertexFrames);
}

void ChangeFur(SceneObject& object, const FurArgs& args) {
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
  object.furLength = args.length;
  object.furTipAlpha = args.strength;
  object.furOffset = args.gravity * (object.furTime / 60.0f);
}

}  // namespace

bool SceneSelected(const Scene& scene, const std::string& name) {
  return !name.empty() && scene.name.find(name) != std::string::npos;
}

void SceneRender(const std::string& name, int32_t time, int32_t previousTime) {
  for (size_t i = 0; i < sceneTables.sceneTable.size(); ++i) {
    if (!SceneSelected(sceneTables.sceneTable[i], name)) continue;
    // A terrain's own scene is drawn through the scenes that name the terrain.
    const auto& terrains = sceneTables.terrainTable;
    const bool ownedByTerrain = std::any_of(terrains.begin(), terrains.end(), [i](const Terrain& terrain) {
      return terrain.sceneIndex == static_cast<int32_t>(i);
    });
    if (ownedByTerrain) continue;
    if (TakeBudget(Budget::SceneRenders, 1, "timeline, SCENE3D RENDER \"" + name + "\"") == 0) return;
    RenderScene(sceneTables.sceneTable[i], time, previousTime);
  }
}

void SceneFog(const SceneFogArgs& args) {
  ForSelectedScenes(args.name, [&](Scene& scene) {
    scene.fogEnabled = args.enable;
    scene.fogColor = {args.r, args.g, args.b};
    scene.fogDensity = args.density;
    scene.fogStart = args.start;
    scene.fogEnd = args.end;
  });
}

void SceneCameraSelect(const SceneCameraArgs& args) {
  ForSelectedScenes(args.name, [&](Scene& scene) {
    for (size_t j = 0; j < scene.cameras.size(); ++j) {
      if (!NameEquals(scene.cameras[j].name, args.cameraName)) continue;
      scene.cameraIndex = static_cast<int32_t>(j);
      scene.cameras[j].zScale = args.zScale;
      return;
    }
  });
}

void SceneLightChange(const SceneLightArgs& args) {
  ForSelectedScenes(args.name, [&](Scene& scene) {
    for (SceneLight& light : scene.lights) {
      if (!NameContains(light.name, args.lightName)) continue;
      light.color = {args.r, args.g, args.b};
      light.size = args.size;
    }
  });
}

void SceneParticleSystems(const ParticleSystemArgs& args) {
  ForSelectedScenes(args.name, [&](Scene& scene) {
    for (ParticleSystem& system : scene.particleSystems)
      if (NameContains(system.name, args.systemName)) ChangeParticleSystem(system, args);
  });
}

void SceneFur(const FurArgs& args) {
  ForMatchingObjects(args.name, args.objectName, [&](SceneObject& object) { ChangeFur(object, args); });
}

void SceneObjectCopy(const ObjectCopyArgs& args) {
  ForMatchingObjects(args.name, args.objectName, [&](SceneObject& object) {
    object.copyCount = args.count;
    object.copySpacing = args.offset + Vec3{1, 1, 1};
    object.copyFit = args.texScale;
  });
}

void SceneObjectDistort(const ObjectDistortArgs& args, int32_t time) {
  ForMatchingObjects(args.name, args.objectName, [&](SceneObject& object) {
    DistortObject(object, args.style, args.rate, args.amount, time);
  });
}
