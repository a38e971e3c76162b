// The program-wide scene and terrain tables, in definition order. The last scene is the one the
// definition parser is configuring.
#pragma once

#include <string>
#include <vector>

#include "scene/budgets.h"
#include "scene/scene_records.h"

// A BUMPMAP height picture as decoded, 32-bit pixels red first; empty when the file was unusable.
struct BumpPicture {
  std::string file;
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  // The textures the animated heights are written into, one per material and role (the second
  // bump texture holds the inverted heights), shared by every object that names the same pair.
  struct AnimatedTexture {
    uint32_t material = 0;
    bool inverted = false;
    uint32_t texture = 0;
  };
  std::vector<AnimatedTexture> animatedTextures;
};

struct SceneTables {
  std::vector<Scene> sceneTable;
  std::vector<Terrain> terrainTable;
  BudgetUse budgetUse;
  // Each picture is decoded once, however many objects name it.
  std::vector<BumpPicture> bumpPictures;
};

// Assigning {} empties both tables and the use of the budgets (tests, and a fresh load).
extern SceneTables sceneTables;

// Gives a scene its defaults and its name, with no objects, cameras, lights or particle systems.
void InitScene(Scene& scene, const std::string& name);
// Appends an object with the defaults and the given name; returns its index.
int32_t AddSceneObject(Scene& scene, const std::string& name);
// Appends a scene with its defaults and the given name; returns it.
Scene& AppendScene(const std::string& name);
// Sets every object's parentIndex from its parentName: the first object of that name, -1 for
// none. Run whenever the object list or the names change (after a 3DS file is read and when the
// scene is finished), so that transforms never search by name.
void ResolveObjectParents(Scene& scene);

// Moves on whenever scenes or records may have been added or renamed: by InitScene, AppendScene,
// AddSceneObject and ResolveObjectParents, which every way of setting up a scene ends with, and by
// SceneNamesChanged for records changed by hand afterwards. What was found in the tables by name
// is found again when this differs from the value it was found at. It never goes back, not even
// when sceneTables is assigned {}, so a value remembered from replaced tables cannot pass for
// current; it is never 0, which can stand for "not found yet".
uint64_t SceneNamesVersion();
void SceneNamesChanged();
