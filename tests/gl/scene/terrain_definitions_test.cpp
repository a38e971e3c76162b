// LODTERRAIN lines read from real files in a scratch folder: the landscape's material (named or
// generated), its texture mode, its maps, the objects to scatter, and the lines that are refused.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "definition_folder.h"
#include "procedural_meshes.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "scene/terrain_definitions.h"
#include "textures/materials.h"
#include "textures/texture_generator.h"

namespace {

// Fixture that writes definition files into its own scratch folder and loads them; each test then
// reads the results from the global sceneTables and materialTable.
class TerrainDefinitions : public DefinitionFolder {
 protected:
  TerrainDefinitions() : DefinitionFolder("terrain-definitions") {}

  // Writes a .3ds file under obj/ holding one unit box per mesh name. The ASSERT_TRUE only ends
  // this helper, so callers carry on after a failed write.
  void WriteScene(const std::string& name, const std::vector<std::string>& meshes) {
    WriterScene scene;
    for (const std::string& mesh : meshes) scene.meshes.push_back(MakeBox(mesh, {1, 1, 1}));
    ASSERT_TRUE(Write3dsFile(scene, (dir_ / "obj" / name).string()));
  }

  // Uses at(0), so a test whose load produced no terrain throws here instead of reading past the
  // table.
  static const Terrain& OnlyTerrain() { return sceneTables.terrainTable.at(0); }
  // The terrain keeps only indices: sceneIndex picks its scene and objectIndex picks the landscape
  // object within that scene.
  static const SceneObject& Landscape(const Terrain& terrain) {
    return sceneTables.sceneTable.at(terrain.sceneIndex).objects.at(terrain.objectIndex);
  }
  // Binds the texture, reads level 0 back as RGBA bytes and returns the alpha of the first texel.
  // A texture with zero width or height gives an empty buffer and returns -1. The 2D binding is
  // left changed.
  static int AlphaOf(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba.empty() ? -1 : rgba[3];
  }
};

}  // namespace

// The material table holds three materials, as the last check shows. GLASS resolves to texture 12
// and is blended; MARBLE resolves to texture 13 and is not.
TEST_F(TerrainDefinitions, NamedMaterialIsUsedAndAnUnknownNameTakesTheLastMaterial) {
  Load("[LODTERRAIN]\nPARAM=HILLS,32,32,3,0.5,0.6,0.2,0,1,GLASS,64,64,8,2\n"
       "[LODTERRAIN]\nPARAM=DALES,32,32,3,0.5,0.6,0.2,0,1,MARBLE,64,64,8,2\n");
  ASSERT_EQ(sceneTables.terrainTable.size(), 2u);
  EXPECT_EQ(Landscape(sceneTables.terrainTable[0]).texture, 12u);
  EXPECT_EQ(Landscape(sceneTables.terrainTable[0]).blended, 1);
  EXPECT_EQ(Landscape(sceneTables.terrainTable[1]).texture, 13u);
  EXPECT_EQ(Landscape(sceneTables.terrainTable[1]).blended, 0);
  // Neither PARAM line adds a material, so the count stays at three.
  EXPECT_EQ(materialTable.materials.size(), 3u);  // nothing generated
}

// A number in the material field makes a new material named after the terrain. Alpha is the
// opacity times 255 rounded: 0.5 gives 127.5 and rounds to 128, and 0.998 gives 254.49 and rounds
// to 254. The value 7 is clamped to 255. Only an alpha below 255 counts as translucent.
TEST_F(TerrainDefinitions, OpacityGeneratesAMaterialNamedAfterTheTerrain) {
  struct Case {
    const char* opacity;
    int alpha;
    bool translucent;
  };
  for (const Case& c :
       {Case{"0.5", 128, true}, Case{"1", 255, false}, Case{"0.998", 254, true}, Case{"7", 255, false}}) {
    // The scene tables are reset for each case so OnlyTerrain sees only this terrain. The material
    // table is not reset, so back() is the material this load just made.
    sceneTables = {};
    Load(std::string("[LODTERRAIN]\nPARAM=DUNES,32,32,3,0.9,0.7,0.4,2,1,") + c.opacity + ",64,64,8,2\n");
    const Material& material = materialTable.materials.back();
    EXPECT_EQ(material.name, "DUNES");
    EXPECT_EQ(material.translucent, c.translucent) << c.opacity;
    EXPECT_EQ(AlphaOf(material.texture), c.alpha) << c.opacity;
    EXPECT_EQ(Landscape(OnlyTerrain()).texture, material.texture);
    EXPECT_EQ(Landscape(OnlyTerrain()).blended, c.translucent ? 1 : 0);
  }
  // Checked once after all four cases, so any GL error raised by these loads fails the test.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainDefinitions, ReplaceWithoutMeshFileLeavesNothingToPlace) {
  // Only STONE and REPLACE follow the numbers; there is no mesh file, so the scene holds just the
  // landscape.
  Load("[LODTERRAIN]\nPARAM=HILLS,64,64,3,0.5,0.6,0.2,0,1,STONE,64,64,8,2,REPLACE\n");
  const Terrain& terrain = OnlyTerrain();
  EXPECT_EQ(Landscape(terrain).textureEnv, GL_REPLACE);
  EXPECT_EQ(sceneTables.sceneTable[terrain.sceneIndex].objects.size(), 1u);
  EXPECT_TRUE(std::all_of(terrain.placementMap.begin(), terrain.placementMap.end(), [](uint8_t v) { return v == 0; }));
  // Generated heights are not flat, so the nodes have roughness.
  const auto [low, high] = std::minmax_element(terrain.heightMap.begin(), terrain.heightMap.end());
  EXPECT_GT(*high - *low, 20);
  EXPECT_GT(*std::max_element(terrain.roughnessMap.begin(), terrain.roughnessMap.end()), 0);
}

// The two boxes in rocks.3ds become objects 0 and 1, and the landscape is the third object.
TEST_F(TerrainDefinitions, ModulateWithMeshFilePlacesItsObjects) {
  WriteScene("rocks.3ds", {"Rock", "Stone"});
  Load("[LODTERRAIN]\nPARAM=VALE,256,256,3,0.5,0.6,0.2,0,1,STONE,64,64,8,0,MODULATE,OBJ\\ROCKS.3DS\n");
  const Terrain& terrain = OnlyTerrain();
  const Scene& scene = sceneTables.sceneTable[terrain.sceneIndex];
  ASSERT_EQ(scene.objects.size(), 3u);
  EXPECT_EQ(Landscape(terrain).textureEnv, GL_MODULATE);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(scene.objects[i].worldToLocal, IdentityMatrix());
    EXPECT_EQ(scene.objects[i].localToWorld, IdentityMatrix());
    EXPECT_EQ(scene.objects[i].positionTrack.count, 1);
    EXPECT_EQ(scene.objects[i].rotationTrack.count, 1);
  }
  int placed = 0;
  // Placement values index objects, so they lie in 0..2. Zero means no object is placed.
  for (uint8_t v : terrain.placementMap) {
    EXPECT_LT(v, 3);  // RandomInt of the object count, landscape included
    placed += v != 0;
  }
  EXPECT_GT(placed, 0);
}

// Works on a hand-built 256 x 256 terrain without loading a file. The cells are indexed y * 256 +
// x.
TEST_F(TerrainDefinitions, RoughnessReachesHalfSizeOneAndPlacementStopsAtFour) {
  Terrain terrain;
  terrain.width = terrain.height = 256;
  terrain.heightMap.assign(256 * 256, 0);
  terrain.roughnessMap.assign(256 * 256, 0);
  terrain.placementMap.assign(256 * 256, 0);
  terrain.heightMap[1] = 100;  // cell (1, 0): midpoint of the lower edge of node (1, 1)
  BuildRoughnessMap(terrain);
  // The 100 at cell (1, 0) is the only height, so node (1, 1) gets roughness 100. Node (3, 3) sees
  // nothing but zeros.
  EXPECT_EQ(terrain.roughnessMap[1 * 256 + 1], 100);
  EXPECT_EQ(terrain.roughnessMap[3 * 256 + 3], 0);
  EXPECT_EQ(terrain.roughnessMap[0], 0);  // no node has its centre there

  // Every node is made as rough as possible so that only the shift and the threshold of 200 decide
  // placement.
  std::fill(terrain.roughnessMap.begin(), terrain.roughnessMap.end(), 255);
  BuildPlacementMap(terrain, 0, 200);
  int halfSizeFour = 0, finer = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      if (terrain.placementMap[y * 256 + x] == 0) continue;
      // Cells off the grid of multiples of 4 are counted as finer; none may be set.
      if (x % 4 != 0 || y % 4 != 0) ++finer;
      // Cells where x % 8 == 4 and y % 8 == 4 are the centres at half size four: 32 by 32 of them,
      // so 1024.
      if (x % 8 == 4 && y % 8 == 4) ++halfSizeFour;
    }
  EXPECT_EQ(finer, 0);
  EXPECT_GT(halfSizeFour, 500);  // two in three of the 1024 nodes, less the draws of 0
}

// The shift is taken modulo 32, so no value of it shifts the byte by more than its width.
TEST_F(TerrainDefinitions, PlacementShiftWraps) {
  // In these cases 0 and 6 place objects and 7 does not. 33 wraps to 1 and places; -26 wraps to 6
  // and places; INT32_MIN wraps to 0 and places. -1 wraps to 31 and, like 7, places nothing.
  struct Case {
    int32_t shift;
    bool places;
  };
  for (const Case& c : {Case{0, true}, Case{6, true}, Case{7, false}, Case{33, true}, Case{-1, false},
                        Case{-26, true}, Case{INT32_MIN, true}}) {
    // A 64 x 64 terrain with maximum roughness, so only the shift decides whether anything is
    // placed.
    Terrain terrain;
    terrain.width = terrain.height = 64;
    terrain.heightMap.assign(64 * 64, 0);
    terrain.roughnessMap.assign(64 * 64, 255);
    terrain.placementMap.assign(64 * 64, 0);
    BuildPlacementMap(terrain, c.shift, 200);
    const bool any = std::any_of(terrain.placementMap.begin(), terrain.placementMap.end(), [](uint8_t v) { return v; });
    EXPECT_EQ(any, c.places) << c.shift;
  }
}

TEST_F(TerrainDefinitions, SizesAndDetailLevelsOutsideTheTablesAreRefusedWithFileAndLine) {
  // Each string is the two size fields and a detail level. For "100,64,3", rfind splits off
  // "100,64" as size and "3" as level. The level goes in the field after the 0.
  for (const char* values : {"100,64,3", "64,0,3", "1,1,3", "4096,64,3", "-64,64,3", "64,64,5", "64,64,-1"}) {
    sceneTables = {};
    const std::string v(values);
    const std::string size = v.substr(0, v.rfind(','));
    const std::string level = v.substr(v.rfind(',') + 1);
    testing::internal::CaptureStderr();
    Load("[LODTERRAIN]\nPARAM=BAD," + size + ",3,0.5,0.6,0.2,0," + level + ",0.5,64,64,8,2\n[OBJS]\nCURRENTOBJ=BAD\n");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("SCRIPT.INI, line 2: terrain \"BAD\" refused"), std::string::npos) << values << message;
    // A refused terrain still takes a table entry, left with width 0 and no heights. Its scene is
    // still created, and no material is generated for it.
    ASSERT_EQ(sceneTables.terrainTable.size(), 1u);
    EXPECT_EQ(OnlyTerrain().width, 0);
    EXPECT_TRUE(OnlyTerrain().heightMap.empty());
    EXPECT_EQ(sceneTables.sceneTable.size(), 1u);  // the keys that follow still have their scene
    EXPECT_EQ(materialTable.materials.size(), 3u) << values;
  }
}

// The program is a single fill. Its serialized bytes become hills.tex, and the fill sets every
// height to 90.
TEST_F(TerrainDefinitions, HeightProgramSetsTheHeightsAndAMissingOneLeavesThemFlat) {
  TextureProgram program;
  program.sections[0].count = 1;
  program.sections[0].opcodes[0] = kOpFill;
  program.sections[0].params[0] = {4, 60, 90, 120};
  const auto bytes = SerializeTextureProgram(program);
  std::ofstream(dir_ / "hills.tex", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  testing::internal::CaptureStderr();
  // The script writes HILLS.TEX in capitals while the file on disk is lowercase, and it is still
  // read, as the 32 x 16 = 512 heights of 90 show.
  Load("[LODTERRAIN]\nPARAM=HILLS,32,16,HILLS.TEX,0.5,0.6,0.2,0,1,STONE,64,64,8,2\n"
       "[LODTERRAIN]\nPARAM=PLAIN,32,32,GONE.TEX,0.5,0.6,0.2,0,1,STONE,64,64,8,2\n");
  const std::string message = testing::internal::GetCapturedStderr();
  ASSERT_EQ(sceneTables.terrainTable.size(), 2u);
  const Terrain& hills = sceneTables.terrainTable[0];
  ASSERT_EQ(hills.heightMap.size(), 32u * 16u);
  EXPECT_TRUE(std::all_of(hills.heightMap.begin(), hills.heightMap.end(), [](uint8_t h) { return h == 90; }));
  const Terrain& plain = sceneTables.terrainTable[1];
  EXPECT_TRUE(std::all_of(plain.heightMap.begin(), plain.heightMap.end(), [](uint8_t h) { return h == 0; }));
  EXPECT_NE(message.find("SCRIPT.INI, line 4: terrain \"PLAIN\": height program \"GONE.TEX\" cannot be read; "
                         "the landscape is flat"),
            std::string::npos)
      << message;
  // A program that reads without trouble produces no message.
  EXPECT_EQ(message.find("HILLS.TEX"), std::string::npos) << message;
}

// A scene whose camera sees its landscape wholly beyond the far plane draws nothing of it; the
// author is told where, which landscape and which camera. A camera that sees some of it is quiet.
TEST_F(TerrainDefinitions, LandscapeWhollyBeyondTheFarPlaneIsNamedWithItsCamera) {
  // Both cameras look at the origin: Near from 40 units away and Far from 300.
  WriterScene view;
  view.cameras.push_back({"Near", {0, -40, 10}, {0, 0, 0}});
  view.cameras.push_back({"Far", {0, -300, 10}, {0, 0, 0}});
  ASSERT_TRUE(Write3dsFile(view, (dir_ / "obj" / "view.3ds").string()));
  testing::internal::CaptureStderr();
  Load("[LODTERRAIN]\nPARAM=VALE,32,32,3,0.5,0.6,0.2,0,1,STONE,30,30,4,2\n"
       "[3DS]\nSCENENAME=OBJ\\VIEW.3DS\nLODTERRAIN=VALE\n");
  const std::string message = testing::internal::GetCapturedStderr();
  ASSERT_EQ(sceneTables.sceneTable.size(), 2u);
  EXPECT_EQ(sceneTables.sceneTable[1].terrainIndex, 0);
  EXPECT_NE(message.find("SCRIPT.INI, line 5: landscape \"VALE\" lies wholly beyond the far plane (50 units) of "
                         "camera \"Far\" at frame 0"),
            std::string::npos)
      << message;
  // Near sees part of the landscape, so it is never named.
  EXPECT_EQ(message.find("\"Near\""), std::string::npos) << message;
}
