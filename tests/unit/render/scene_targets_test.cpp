// Which scenes and records the SCENE3D names select, found once as index lists: scene names
// compare as written, record names upper-cased, a camera by its whole name, and RENDER leaves out
// the scenes that terrains own.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "render/scene_targets.h"
#include "scene/scene_tables.h"

namespace {

using Selection = std::vector<std::pair<int32_t, std::vector<int32_t>>>;

Selection Selected(const SceneTargets& targets) {
  Selection selection;
  for (const SceneTarget& target : targets.scenes) selection.emplace_back(target.scene, target.records);
  return selection;
}

template <typename Record>
void Name(std::vector<Record>& records, std::initializer_list<const char*> names) {
  for (const char* name : names) records.emplace_back().name = name;
}

class SceneTargetsTest : public testing::Test {
 protected:
  void SetUp() override {
    sceneTables = {};
    Scene& city = AppendScene("CITY.3DS");
    Name(city.lights, {"Omni01", "Omni02", "Spot\xe4"});
    for (const char* name : {"Tower", "tower2", "Wall"}) AddSceneObject(city, name);
    Name(city.cameras, {"Camera01b", "Camera01", "camera01"});
    Name(city.particleSystems, {"Fountain"});
    Scene& city2 = AppendScene("CITY2.3DS");
    Name(city2.lights, {"omni03"});
    AddSceneObject(city2, "Wall");
    Name(city2.cameras, {"Cam"});
    Scene& town = AppendScene("TOWN.3DS");
    Name(town.lights, {"Omni01"});
    AddSceneObject(town, "Tower");
    Name(town.cameras, {"Camera01"});
    AppendScene("CITYLAND");
    sceneTables.terrainTable.emplace_back().sceneIndex = 3;
  }
};

TEST_F(SceneTargetsTest, NamesSelectScenesAndRecordsAsTheCommandsCompareThem) {
  struct Case {
    const char* what;
    const char* name;
    SceneRecords records;
    const char* recordName;
    Selection expected;
  };
  const Case cases[] = {
      {"an empty scene name selects none", "", SceneRecords::None, "", {}},
      {"a name no scene contains", "VILLAGE", SceneRecords::None, "", {}},
      {"one scene", "TOWN", SceneRecords::None, "", {{2, {}}}},
      {"several scenes, terrain scenes too", "CITY", SceneRecords::None, "", {{0, {}}, {1, {}}, {3, {}}}},
      {"contained anywhere in the name", ".3DS", SceneRecords::None, "", {{0, {}}, {1, {}}, {2, {}}}},
      {"scene names compare as written", "city", SceneRecords::None, "", {}},
      {"record names upper-cased, in every selected scene", "CITY", SceneRecords::Lights, "OMNI",
       {{0, {0, 1}}, {1, {0}}}},
      {"bytes above 127 compare as they are", "CITY", SceneRecords::Lights, "SPOT\xe4", {{0, {2}}}},
      {"a scene with no such record is left out", "CITY", SceneRecords::Objects, "TOWER", {{0, {0, 1}}}},
      {"a record name no record contains", ".3DS", SceneRecords::Lights, "SUN", {}},
      {"a lower-case record text matches nothing", "CITY", SceneRecords::Objects, "tower", {}},
      {"an empty record text matches every record", "CITY", SceneRecords::Objects, "", {{0, {0, 1, 2}}, {1, {0}}}},
      {"particle systems", "CITY", SceneRecords::ParticleSystems, "FOUNT", {{0, {0}}}},
      {"the first camera of the whole name, per scene", ".3DS", SceneRecords::Camera, "CAMERA01",
       {{0, {1}}, {2, {0}}}},
      {"a camera name is not contained", "CITY2", SceneRecords::Camera, "CA", {}},
  };
  for (const Case& c : cases) {
    const SceneTargets targets = FindSceneTargets(c.name, c.records, c.recordName);
    EXPECT_EQ(targets.name, c.name) << c.what;
    EXPECT_EQ(Selected(targets), c.expected) << c.what;
  }
}

TEST_F(SceneTargetsTest, RenderLeavesOutTheScenesTerrainsOwn) {
  EXPECT_EQ(Selected(FindDrawnScenes("CITY")), (Selection{{0, {}}, {1, {}}}));
  EXPECT_EQ(Selected(FindDrawnScenes("LAND")), Selection{});
}

// A particle system's light by the whole name as written, the last of several; found again only
// when the names have moved on.
TEST(FollowedLights, TheLightOfTheSystemsOwnName) {
  sceneTables = {};
  Scene& scene = AppendScene("SPARKS.3DS");
  Name(scene.lights, {"Lamp", "Lamp2", "lamp", "Spot", "Spot", "Omni\xe4", ""});
  struct Case {
    const char* system;
    int32_t light;
  };
  const Case cases[] = {
      {"Lamp", 0}, {"lamp", 2},     {"LAMP", -1}, {"Lam", -1}, {"Lamp2", 1},
      {"Spot", 4}, {"Omni\xe4", 5}, {"Omni", -1}, {"", 6},     {"Sun", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FollowedLight(scene, c.system), c.light) << c.system;

  Scene lightless;
  EXPECT_EQ(FollowedLight(lightless, "Lamp"), -1);
}

TEST(FollowedLights, FoundOnceAndAgainWhenTheNamesChange) {
  sceneTables = {};
  Scene& scene = AppendScene("SPARKS.3DS");
  Name(scene.lights, {"Lamp", "Spot"});
  Name(scene.particleSystems, {"Spot", "Smoke"});
  FindFollowedLights(scene);
  EXPECT_EQ(scene.particleSystems[0].followedLight, 1);
  EXPECT_EQ(scene.particleSystems[1].followedLight, -1);

  // Until the names are said to have changed, what was found stands.
  scene.lights[0].name = "Smoke";
  FindFollowedLights(scene);
  EXPECT_EQ(scene.particleSystems[1].followedLight, -1);
  SceneNamesChanged();
  FindFollowedLights(scene);
  EXPECT_EQ(scene.particleSystems[0].followedLight, 1);
  EXPECT_EQ(scene.particleSystems[1].followedLight, 0);
  EXPECT_EQ(FollowedLightOf(scene, scene.particleSystems[0]), &scene.lights[1]);

  // Lights taken away by hand, unannounced: the index found is past them and leads nowhere.
  scene.lights.pop_back();
  FindFollowedLights(scene);
  EXPECT_EQ(FollowedLightOf(scene, scene.particleSystems[0]), nullptr);
  EXPECT_EQ(FollowedLightOf(scene, scene.particleSystems[1]), &scene.lights[0]);

  // A scene set up afresh is found afresh.
  Scene& other = AppendScene("OTHER.3DS");
  Name(other.lights, {"Smoke"});
  Name(other.particleSystems, {"Smoke"});
  FindFollowedLights(other);
  EXPECT_EQ(other.particleSystems[0].followedLight, 0);
}

}  // namespace
