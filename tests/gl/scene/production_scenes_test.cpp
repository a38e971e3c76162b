// The sample production's scenes load completely from the staged files: the build writes the
// meshes and joins the definition file before tests run.
#include <gtest/gtest.h>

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
  for (const Scene& scene : sceneTables.sceneTable) {
    SCOPED_TRACE(scene.name);
    EXPECT_FALSE(scene.objects.empty());
    EXPECT_FALSE(scene.lights.empty());
    EXPECT_FALSE(scene.cameras.empty());
    EXPECT_FALSE(scene.particleSystems.empty());
    for (const SceneObject& object : scene.objects) {
      EXPECT_TRUE(object.dummy || object.faceCount > 0) << object.name;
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
