// A mesh file that cannot be read is named as such, and the definition lines that relied on its
// lights still load instead of being blamed for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/resource.h"
#include "load_helpers.h"
#include "platform/message_box.h"
#include "procedural_meshes.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "support/fixtures.h"
#include "textures/materials.h"

TEST(Load3dsProblems, BytesThatDoNotLoadWholeSayWhy) {
  WriterScene written;
  written.meshes.push_back(MakeBox("B", {1, 1, 1}));
  const std::vector<uint8_t> whole = Write3ds(written);
  const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<uint8_t> foreign = whole;
  foreign[0] = 'P';
  const std::pair<std::vector<uint8_t>, std::string> cases[] = {
      {whole, ""},
      {{}, "the file is missing or empty"},
      {{0x4D}, "not a 3DS file"},
      {foreign, "not a 3DS file"},
      {half, "cut short: " + std::to_string(half.size()) + " of " + std::to_string(whole.size()) +
                 " bytes present"},
  };
  for (const auto& [bytes, problem] : cases) {
    Scene scene;
    EXPECT_EQ(Load3dsSceneFromBytes(bytes.data(), bytes.size(), "X.3DS", scene), problem);
    EXPECT_EQ(scene.name, "X.3DS");
  }
}

class UnreadableMesh : public testing::Test {
 protected:
  void SetUp() override {
    SetMessageBatchMode(true);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(ScratchDir("unreadable-mesh"));
    AllocateLoadBuffer();
    ClearMaterials();
    sceneTables = {};
  }
  void TearDown() override {
    sceneTables = {};
    ReleaseLoadBuffer();
    std::filesystem::current_path(previous_);
  }
  // Definition files have CR LF line ends.
  static void Load(const std::string& lines) {
    std::string text;
    for (char c : lines) c == '\n' ? text += "\r\n" : text += c;
    std::ofstream("defs.ini", std::ios::binary) << text;
    LoadSceneDefinitions("DEFS.INI");
  }

 private:
  std::filesystem::path previous_;
};

// A damaged planet mesh loses its lights, so the particle system that took its colour from them
// is drawn white; both problems are named, and loading goes on.
TEST_F(UnreadableMesh, IsNamedAndParticleColourFallsBackToWhite) {
  std::ofstream("planet.3ds", std::ios::binary) << "garbage, not chunks";
  testing::internal::CaptureStderr();
  Load(
      "[3DS]\n"
      "SCENENAME=PLANET.3DS\n"
      "PARSYS=GLOW,SPARK,?,0.5,?,1,2,3,0,0,0,0,0,0,5,20,0,1,0,0,0,0\n"
      "PARSYS=DUST,SPARK,0.25,0.5,0.75,1,2,3,0,0,0,0,0,0,5,20,0,1,0,0,0,0\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("mesh file \"PLANET.3DS\" cannot be read: not a 3DS file"), std::string::npos) << errors;
  EXPECT_NE(errors.find("DEFS.INI, line 3: scene \"PLANET.3DS\", particle system \"GLOW\""),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("DUST"), std::string::npos) << errors;
  ASSERT_EQ(sceneTables.sceneTable.size(), 1u);
  const auto& systems = sceneTables.sceneTable[0].particleSystems;
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_EQ(systems[0].color, (std::array<float, 3>{1.0f, 0.5f, 1.0f}));
  EXPECT_EQ(systems[1].color, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
}

TEST_F(UnreadableMesh, MissingFileIsNamed) {
  testing::internal::CaptureStderr();
  Load("[3DS]\nSCENENAME=NOWHERE.3DS\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("mesh file \"NOWHERE.3DS\" cannot be read: the file is missing or empty"), std::string::npos)
      << errors;
  ASSERT_EQ(sceneTables.sceneTable.size(), 1u);
  EXPECT_TRUE(sceneTables.sceneTable[0].objects.empty());
}
