// SCENE3D effects find what their names select once, not per frame, and still follow the tables
// and the timeline: scenes set up after the timeline was read, a timeline reloaded while the scenes
// stay, scenes added later, tables replaced. Played at a nested level, which draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_tables.h"
#include "sequence/player.h"
#include "timeline_test_support.h"

namespace {

std::vector<uint8_t> LightTimeline(const std::string& sceneName, const std::string& lightName, float size) {
  return CompileOrFail("end 100\nlayer\n  length 100\n  effect SCENE3D LIGHT\n    NAME = \"" + sceneName +
                       "\"\n    LNAME = \"" + lightName + "\"\n    SIZE = " + std::to_string(size) + "\n");
}

Scene& SceneWithLights(const std::string& name, std::initializer_list<const char*> lights) {
  Scene& scene = AppendScene(name);
  for (const char* light : lights) scene.lights.emplace_back().name = light;
  return scene;
}

std::vector<float> Sizes(const Scene& scene) {
  std::vector<float> sizes;
  for (const SceneLight& light : scene.lights) sizes.push_back(light.size);
  return sizes;
}

void Play(const Sequence& timeline, int32_t frame) { PlaySequence(timeline, frame, frame - 1, PlayLevel::Nested, 0, 63); }

class SceneCommandTargets : public testing::Test {
 protected:
  void SetUp() override { sceneTables = {}; }
  void TearDown() override { sceneTables = {}; }
  // The tables as sceneTable[index]: AppendScene may move the scenes.
  static const Scene& SceneAt(size_t index) { return sceneTables.sceneTable.at(index); }
};

TEST_F(SceneCommandTargets, FollowScenesSetUpLaterAndTimelinesReloadedWhileScenesStay) {
  const std::vector<uint8_t> omni = LightTimeline("CITY", "OMNI", 3);
  Sequence timeline;
  ASSERT_TRUE(ParseSequence(timeline, omni.data(), static_cast<int32_t>(omni.size()), "omni"));
  // The scenes come after the timeline, as a test or a tool may load them.
  SceneWithLights("CITY.3DS", {"Omni01", "Spot01", "omni02"});
  SceneWithLights("TOWN.3DS", {"Omni01"});
  Play(timeline, 1);
  EXPECT_EQ(Sizes(SceneAt(0)), (std::vector<float>{3, 1, 3}));
  EXPECT_EQ(Sizes(SceneAt(1)), (std::vector<float>{1}));

  // A new timeline from the live link, the scenes unchanged.
  const std::vector<uint8_t> spot = LightTimeline("CITY", "SPOT", 5);
  ReloadSequence(timeline, spot.data(), static_cast<int32_t>(spot.size()), true);
  Play(timeline, 2);
  EXPECT_EQ(Sizes(SceneAt(0)), (std::vector<float>{3, 5, 3}));

  // A scene added after the timeline played is found on the next play.
  SceneWithLights("CITY2.3DS", {"Spot09"});
  Play(timeline, 3);
  EXPECT_EQ(Sizes(SceneAt(2)), (std::vector<float>{5}));

  // A record renamed by hand, announced.
  sceneTables.sceneTable[0].lights[2].name = "SpotLight";
  SceneNamesChanged();
  Play(timeline, 4);
  EXPECT_EQ(Sizes(SceneAt(0)), (std::vector<float>{3, 5, 5}));
}

TEST_F(SceneCommandTargets, ReplacedTablesAreSearchedAgainAndOldIndicesNeverFollowed) {
  const std::vector<uint8_t> bytes = LightTimeline("CITY", "OMNI", 4);
  Sequence timeline;
  ASSERT_TRUE(ParseSequence(timeline, bytes.data(), static_cast<int32_t>(bytes.size()), "omni"));
  SceneWithLights("TOWN.3DS", {"Sun"});
  SceneWithLights("CITY.3DS", {"Sun", "Sun", "Omni01"});
  Play(timeline, 1);
  EXPECT_EQ(Sizes(SceneAt(1)), (std::vector<float>{1, 1, 4}));

  // Replaced by tables of as many scenes with the names in other places: found afresh, however
  // many changes the new tables took.
  sceneTables = {};
  SceneWithLights("CITY.3DS", {"Omni01"});
  SceneWithLights("TOWN.3DS", {"Sun", "Sun", "Sun"});
  Play(timeline, 2);
  EXPECT_EQ(Sizes(SceneAt(0)), (std::vector<float>{4}));
  EXPECT_EQ(Sizes(SceneAt(1)), (std::vector<float>{1, 1, 1}));

  // Emptied with nothing set up since: what was found points past the tables and is skipped.
  sceneTables = {};
  Play(timeline, 3);
  EXPECT_TRUE(sceneTables.sceneTable.empty());
}

TEST_F(SceneCommandTargets, NamesThatSelectNothingStayQuietEveryFrame) {
  const std::vector<uint8_t> bytes = CompileOrFail(
      "end 100\nlayer\n  length 100\n"
      "  effect SCENE3D LIGHT\n    NAME = \"VILLAGE\"\n    LNAME = \"OMNI\"\n    SIZE = 2\n"
      "  effect SCENE3D LIGHT\n    NAME = \"CITY\"\n    LNAME = \"MOON\"\n    SIZE = 2\n"
      "  effect SCENE3D FUR\n    NAME = \"CITY\"\n    ONAME = \"BALL\"\n    LENGTH = 2\n"
      "  effect SCENE3D CAM\n    NAME = \"CITY\"\n    CNAME = \"CAM\"\n    ZSCALE = 2\n"
      "  effect SCENE3D FOG\n    NAME = \"\"\n    ENABLE = 1\n");
  Sequence timeline;
  ASSERT_TRUE(ParseSequence(timeline, bytes.data(), static_cast<int32_t>(bytes.size()), "nothing"));
  Scene& city = SceneWithLights("CITY.3DS", {"Omni01"});
  AddSceneObject(city, "Cube");
  city.cameras.emplace_back().name = "Camera01";
  testing::internal::CaptureStderr();
  for (int32_t frame = 1; frame <= 3; ++frame) Play(timeline, frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Sizes(SceneAt(0)), (std::vector<float>{1}));
  EXPECT_EQ(SceneAt(0).objects[0].furLength, 0.0f);
  EXPECT_EQ(SceneAt(0).cameras[0].zScale, 1.0f);
  EXPECT_EQ(SceneAt(0).fogEnabled, 0);
}

}  // namespace
