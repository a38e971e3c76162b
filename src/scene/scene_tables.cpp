/*
 * Holds the program-wide scene and terrain tables and the helpers that append scenes and objects
 * with names cut to 255 characters. Each helper that adds or renames records, and
 * ResolveObjectParents, advances a counter kept outside the tables, which name lookups compare
 * against to know when to search again.
 */
#include "scene/scene_tables.h"

#include <unordered_map>

SceneTables sceneTables;

namespace {

// Outside the tables, so that assigning them {} does not take it back.
uint64_t sceneNamesVersion = 1;

}  // namespace

uint64_t SceneNamesVersion() { return sceneNamesVersion; }

void SceneNamesChanged() { ++sceneNamesVersion; }

void InitScene(Scene& scene, const std::string& name) {
  // Resetting first drops any objects, cameras or lights the slot held before.
  scene = Scene{};
  scene.name = name.substr(0, 255);
  SceneNamesChanged();
}

int32_t AddSceneObject(Scene& scene, const std::string& name) {
  SceneObject& object = scene.objects.emplace_back();
  object.name = name.substr(0, 255);
  SceneNamesChanged();
  return static_cast<int32_t>(scene.objects.size()) - 1;
}

Scene& AppendScene(const std::string& name) {
  Scene& scene = sceneTables.sceneTable.emplace_back();
  InitScene(scene, name);
  return scene;
}

void ResolveObjectParents(Scene& scene) {
  std::unordered_map<std::string, int32_t> firstNamed;
  // emplace keeps the first index for a repeated name, so with objects A(0), B(1), A(2) a
  // parentName of "A" resolves to 0.
  for (size_t i = 0; i < scene.objects.size(); ++i) firstNamed.emplace(scene.objects[i].name, static_cast<int32_t>(i));
  for (SceneObject& object : scene.objects) {
    const auto found = object.parentName.empty() ? firstNamed.end() : firstNamed.find(object.parentName);
    object.parentIndex = found == firstNamed.end() ? -1 : found->second;
  }
  SceneNamesChanged();
}
