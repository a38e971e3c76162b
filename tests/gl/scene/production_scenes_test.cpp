// The sample production's scenes load completely from the staged files: the build writes the
// meshes and joins the definition file before tests run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/archive.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "support/fixtures.h"
#include "textures/materials.h"

TEST(ProductionScenes, EverySceneLoadsWithItsContent) {
  const auto stage = BinaryDir() / "production" / "stage";
  ASSERT_TRUE(std::filesystem::exists(stage / "scr" / "script_pelkin.ini")) << "build the production first";
  SetMessageBatchMode(true);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(stage);
  CloseAllArchives();
  AllocateLoadBuffer();
  ClearMaterials();
  sceneTables = {};
  LoadMaterialDefinitions("SCR\\SCRIPT_PELKIN.INI");
  LoadSceneDefinitions("SCR\\SCRIPT_PELKIN.INI");
  ReleaseLoadBuffer();
  std::filesystem::current_path(previous);
  ASSERT_GE(sceneTables.sceneTable.size(), 3u);
  // A landscape's own scene holds the objects scattered over it and the landscape mesh, which is
  // built for every frame; its lights and camera are those of the scene that draws it.
  for (const Terrain& terrain : sceneTables.terrainTable) {
    SCOPED_TRACE(terrain.name);
    EXPECT_GT(terrain.width, 0);
    EXPECT_EQ(terrain.heightMap.size(), static_cast<size_t>(terrain.width) * terrain.height);
    const SceneObject& landscape = sceneTables.sceneTable.at(terrain.sceneIndex).objects.at(terrain.objectIndex);
    EXPECT_EQ(landscape.vertices.size(), static_cast<size_t>(terrain.vertexCapacity));
    EXPECT_NE(landscape.texture, 0u);
  }
  for (size_t i = 0; i < sceneTables.sceneTable.size(); ++i) {
    const Scene& scene = sceneTables.sceneTable[i];
    SCOPED_TRACE(scene.name);
    const auto& terrains = sceneTables.terrainTable;
    const auto owner = std::find_if(terrains.begin(), terrains.end(),
                                    [i](const Terrain& t) { return t.sceneIndex == static_cast<int32_t>(i); });
    const bool landscapeScene = owner != terrains.end();
    EXPECT_TRUE(!scene.objects.empty() || scene.terrainIndex >= 0);
    EXPECT_TRUE(!scene.lights.empty() || landscapeScene);
    EXPECT_TRUE(!scene.cameras.empty() || landscapeScene);
    EXPECT_TRUE(!scene.particleSystems.empty() || landscapeScene);
    for (size_t j = 0; j < scene.objects.size(); ++j) {
      const SceneObject& object = scene.objects[j];
      const bool landscape = landscapeScene && owner->objectIndex == static_cast<int32_t>(j);
      EXPECT_TRUE(object.dummy || object.faceCount > 0 || landscape) << object.name;
      EXPECT_TRUE(object.dummy || object.drawn) << object.name;
      // Every material the sections name exists: textured objects got a texture.
      if (object.textureMapOn && !object.dummy) {
        EXPECT_NE(object.texture, 0u) << object.name;
      }
      // A soft body whose control mesh or values were refused would have switched flexOn off.
      if (object.flexOn) {
        EXPECT_EQ(object.flexBlocks.size(), 5u) << object.name;
      }
      if (object.castsShadow) {
        EXPECT_GT(object.edgeCount, 0) << object.name;
      }
    }
  }
}
