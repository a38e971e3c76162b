/*
 * Resolves SCENE3D target names once into index lists over the global scene tables, so a frame
 * walks indices and compares no text. Scenes match on their name as written, records on their
 * upper-cased names; FindDrawnScenes then drops terrain-owned scenes. FindFollowedLights caches
 * each particle system's light index until SceneNamesVersion moves on, and FollowedLightOf reads
 * that cache with a bounds check.
 */
#include "render/scene_targets.h"

#include <algorithm>

#include "base/text_case.h"
#include "scene/scene_tables.h"

namespace {

// The upper-cased name compared in place, without a copy of each name.
bool NameContains(const std::string& name, const std::string& text) {
  // Only the record's characters go through UpperCaseLetter; text is compared as given. An empty
  // text matches at name.begin(), so it selects every record whose name is not empty.
  return std::search(name.begin(), name.end(), text.begin(), text.end(),
                     [](char n, char t) { return UpperCaseLetter(n) == t; }) != name.end();
}

bool NameEquals(const std::string& name, const std::string& text) {
  // The four-iterator form returns false when the lengths differ, so this is whole-name equality,
  // not a prefix match.
  return std::equal(name.begin(), name.end(), text.begin(), text.end(),
                    [](char n, char t) { return UpperCaseLetter(n) == t; });
}

bool SceneSelected(const Scene& scene, const std::string& name) {
  // A plain, case-sensitive find, unlike the record matching above.
  return !name.empty() && scene.name.find(name) != std::string::npos;
}

template <typename Record>
std::vector<int32_t> Containing(const std::vector<Record>& records, const std::string& text) {
  std::vector<int32_t> found;
  for (size_t i = 0; i < records.size(); ++i)
    if (NameContains(records[i].name, text)) found.push_back(static_cast<int32_t>(i));
  return found;
}

std::vector<int32_t> FirstCameraNamed(const std::vector<SceneCamera>& cameras, const std::string& text) {
  for (size_t i = 0; i < cameras.size(); ++i)
    if (NameEquals(cameras[i].name, text)) return {static_cast<int32_t>(i)};
  return {};
}

std::vector<int32_t> SelectedRecords(const Scene& scene, SceneRecords records, const std::string& text) {
  switch (records) {
    case SceneRecords::Lights: return Containing(scene.lights, text);
    case SceneRecords::ParticleSystems: return Containing(scene.particleSystems, text);
    case SceneRecords::Objects: return Containing(scene.objects, text);
    case SceneRecords::Camera: return FirstCameraNamed(scene.cameras, text);
    case SceneRecords::None: break;
  }
  return {};
}

bool OwnedByTerrain(int32_t sceneIndex) {
  const auto& terrains = sceneTables.terrainTable;
  return std::any_of(terrains.begin(), terrains.end(),
                     [sceneIndex](const Terrain& terrain) { return terrain.sceneIndex == sceneIndex; });
}

}  // namespace

SceneTargets FindSceneTargets(const std::string& name, SceneRecords records, const std::string& recordName) {
  SceneTargets targets{name, {}};
  const std::vector<Scene>& scenes = sceneTables.sceneTable;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!SceneSelected(scenes[i], name)) continue;
    SceneTarget target{static_cast<int32_t>(i), SelectedRecords(scenes[i], records, recordName)};
    // With None, every selected scene is kept with an empty record list; otherwise a scene where
    // no record matched is dropped.
    if (records == SceneRecords::None || !target.records.empty()) targets.scenes.push_back(std::move(target));
  }
  return targets;
}

SceneTargets FindDrawnScenes(const std::string& name) {
  SceneTargets targets = FindSceneTargets(name);
  // Order is kept; each scene scans the whole terrain table.
  std::erase_if(targets.scenes, [](const SceneTarget& target) { return OwnedByTerrain(target.scene); });
  return targets;
}

int32_t FollowedLight(const Scene& scene, const std::string& systemName) {
  // Walking backwards makes the first hit the last light with that exact, case-sensitive name.
  for (size_t i = scene.lights.size(); i-- > 0;)
    if (scene.lights[i].name == systemName) return static_cast<int32_t>(i);
  return -1;
}

void FindFollowedLights(Scene& scene) {
  const uint64_t version = SceneNamesVersion();
  if (scene.followedLightsVersion == version) return;
  for (ParticleSystem& system : scene.particleSystems) system.followedLight = FollowedLight(scene, system.name);
  scene.followedLightsVersion = version;
}

const SceneLight* FollowedLightOf(const Scene& scene, const ParticleSystem& system) {
  const int32_t i = system.followedLight;
  // A cached index past the current light count yields null.
  if (i < 0 || static_cast<size_t>(i) >= scene.lights.size()) return nullptr;
  return &scene.lights[static_cast<size_t>(i)];
}
