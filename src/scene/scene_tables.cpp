#include "scene/scene_tables.h"

SceneTables sceneTables;

void InitScene(Scene& scene, const std::string& name) {
  scene = Scene{};
  scene.name = name.substr(0, 255);
}

int32_t AddSceneObject(Scene& scene, const std::string& name) {
  SceneObject& object = scene.objects.emplace_back();
  object.name = name.substr(0, 255);
  return static_cast<int32_t>(scene.objects.size()) - 1;
}

Scene& AppendScene(const std::string& name) {
  Scene& scene = sceneTables.sceneTable.emplace_back();
  InitScene(scene, name);
  return scene;
}
