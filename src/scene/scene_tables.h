// The program-wide scene and terrain tables, in definition order. The last scene is the one the
// definition parser is configuring.
#pragma once

#include <string>
#include <vector>

#include "scene/scene_records.h"

struct SceneTables {
  std::vector<Scene> sceneTable;
  std::vector<Terrain> terrainTable;
};

// Assigning {} empties both tables (tests, and a fresh load).
extern SceneTables sceneTables;

// Gives a scene its defaults and its name, with no objects, cameras, lights or particle systems.
void InitScene(Scene& scene, const std::string& name);
// Appends an object with the defaults and the given name; returns its index.
int32_t AddSceneObject(Scene& scene, const std::string& name);
// Appends a scene with its defaults and the given name; returns it.
Scene& AppendScene(const std::string& name);
