// Definition files that ask for more than the production's budgets: what fits is loaded, and the
// first line that does not fit is named once, with its file, line and the budget.
#include <gtest/gtest.h>

#include <string>

#include "base/report.h"
#include "definition_folder.h"
#include "procedural_meshes.h"
#include "scene/budgets.h"
#include "scene/scene_tables.h"

namespace {

// The budget-definitions scratch folder, plus helpers that write box scenes, capture what a load
// prints on stderr, and count matches in that output.
class BudgetDefinitions : public DefinitionFolder {
 protected:
  BudgetDefinitions() : DefinitionFolder("budget-definitions") {}

  // Each name becomes a unit box written into obj/name. An ASSERT failure here only leaves this
  // helper, so callers go on loading whatever exists.
  void WriteBoxes(const std::string& name, const std::vector<std::string>& boxes) {
    WriterScene scene;
    float x = 0;
    for (const std::string& box : boxes) {
      scene.meshes.push_back(MakeBox(box, {1, 1, 1}));
      // The += runs before the placement, so boxes sit at x = 2, 4, 6 and never overlap.
      PlaceMesh(scene.meshes.back(), {x += 2, 0, 0});
    }
    ASSERT_TRUE(Write3dsFile(scene, (dir_ / "obj" / name).string()));
  }

  // Loads the text and returns what it wrote on stderr.
  std::string LoadCapturing(const std::string& text) {
    testing::internal::CaptureStderr();
    Load(text);
    return testing::internal::GetCapturedStderr();
  }

  // The search restarts one character after each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// Every copy of this line asks for 100000 particles, so four copies together ask for 400000.
constexpr const char* kParticleLine = "PARSYS=DUST,SPARK,1,1,1,0,0,0,0,0,0,0,0,0,100000,30,10,0.5,0.2,0.05,0,0\n";

TEST_F(BudgetDefinitions, ParticlesOverAllSystemsStopAtTheBudget) {
  WriteBoxes("p.3ds", {"A"});
  std::string text = "[3DS]\nSCENENAME=OBJ\\P.3DS\n";
  for (int i = 0; i < 4; ++i) text += kParticleLine;  // lines 3 to 6
  const std::string err = LoadCapturing(text);
  const auto& systems = sceneTables.sceneTable.at(0).particleSystems;
  ASSERT_EQ(systems.size(), 4u);
  // With a budget of 250000, the first two systems take 200000. The third gets the remaining 50000
  // and the fourth gets nothing, yet all four systems still exist.
  const int32_t expected[] = {100000, 100000, 50000, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(systems[i].particleCount, expected[i]) << i;
    EXPECT_EQ(systems[i].particles.size(), static_cast<size_t>(expected[i])) << i;
  }
  EXPECT_EQ(sceneTables.budgetUse.particles, kProductionBudgets.particles);
  EXPECT_EQ(Count(err, "budget"), 1u) << err;
  EXPECT_NE(err.find("SCRIPT.INI, line 5: asks for 100000 particles, beyond the production's budget of 250000"),
            std::string::npos)
      << err;
}

// A box has 18 control edges; each point of a curve is one display vertex per edge.
TEST_F(BudgetDefinitions, SoftBodyMeshesAndFurHistoryShareTheVertexBudget) {
  WriteBoxes("f.3ds", {"Jelly", "Fuzz"});
  const struct {
    const char* what;
    std::string objs;
    int32_t jellyVertices;
    int32_t fuzzVertices;  // -1: rigid, as loaded
    int32_t fuzzHistory;   // copies of the display mesh kept for the fur
    const char* blamed;
  } cases[] = {
      {"both fit", "CURRENTOBJ=JELLY\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,7\nCURRENTOBJ=FUZZ\n"
                   "FLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,5\nFURMAP=STONE,3,0.1,0.5,60,0,0,0\n",
       18 * 7, 18 * 5, 3, nullptr},
      // 18 x 99999 is beyond the budget; the most odd points that fit are 55555.
      {"curves cut to the budget", "CURRENTOBJ=JELLY\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,99999\n",
       18 * 55555, -1, 0, "SCRIPT.INI, line 5"},
      // After 126 + 360018 vertices, five copies of 360018 are asked and one fits.
      {"fur history cut to the budget", "CURRENTOBJ=FUZZ\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,20001\n"
                                        "FURMAP=STONE,5,0.1,0.5,60,0,0,0\nCURRENTOBJ=JELLY\n"
                                        "FLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,7\n",
       18 * 7, 18 * 20001, 1, "SCRIPT.INI, line 6"},
  };
  // The fixture clears the tables and the report state once per test, so each case clears them
  // again. Otherwise the earlier cases' scenes and budget use would carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sceneTables = {};
    reportState = {};
    const std::string err = LoadCapturing("[3DS]\nSCENENAME=OBJ\\F.3DS\n[OBJS]\n" + c.objs);
    const SceneObject& jelly = sceneTables.sceneTable.at(0).objects.at(0);
    const SceneObject& fuzz = sceneTables.sceneTable.at(0).objects.at(1);
    EXPECT_EQ(jelly.vertexCount, c.jellyVertices);
    if (c.fuzzVertices >= 0) {
      EXPECT_EQ(fuzz.vertexCount, c.fuzzVertices);
    }
    if (fuzz.furOn) {
      EXPECT_EQ(fuzz.vertexFrameCount, c.fuzzHistory);
    }
    // Widened to 64 bits before multiplying, so a large frame count cannot overflow the product.
    const int64_t history = fuzz.furOn ? int64_t{fuzz.vertexCount} * fuzz.vertexFrameCount : 0;
    // Only soft bodies count here. A rigid object's loaded vertices do not count against the
    // budget.
    const int64_t flexVertices = int64_t{jelly.flexOn ? jelly.vertexCount : 0} + (fuzz.flexOn ? fuzz.vertexCount : 0);
    // In the fur case, 126 + 360018 = 360144 leaves 639856. One copy of 360018 fits and a second
    // would reach 1080180, so the count is 1. In the curve case, 18 × 55555 = 999990 fits.
    EXPECT_EQ(sceneTables.budgetUse.meshVertices, flexVertices + history);
    EXPECT_LE(sceneTables.budgetUse.meshVertices, kProductionBudgets.meshVertices);
    if (c.blamed == nullptr) {
      EXPECT_EQ(err.find("budget"), std::string::npos) << err;
    } else {
      EXPECT_EQ(Count(err, "budget"), 1u) << err;
      EXPECT_NE(err.find(std::string(c.blamed) + ": asks for"), std::string::npos) << err;
      EXPECT_NE(err.find("budget of 1000000"), std::string::npos) << err;
    }
  }
}

// WIDE takes 2048 × 1024 = 2097152 cells, after which SMALL's 2 × 2 = 4 cells do not fit.
TEST_F(BudgetDefinitions, LandscapesBeyondTheCellBudgetAreNotLoaded) {
  const std::string err = LoadCapturing(
      "[LODTERRAIN]\nPARAM=WIDE,2048,1024,0.5,1,1,1,0,1,STONE,100,100,10,2\n"
      "PARAM=SMALL,2,2,0.5,1,1,1,0,1,STONE,100,100,10,2\n");
  const auto& terrains = sceneTables.terrainTable;
  ASSERT_EQ(terrains.size(), 2u);
  EXPECT_EQ(terrains[0].width, 2048);
  EXPECT_EQ(terrains[0].heightMap.size(), 2048u * 1024u);
  // A refused landscape keeps its table entry with width 0 and no heights, so later entries keep
  // their indices.
  EXPECT_EQ(terrains[1].width, 0);  // refused: not a cell is left
  EXPECT_TRUE(terrains[1].heightMap.empty());
  EXPECT_EQ(Count(err, "budget"), 1u) << err;
  EXPECT_NE(err.find("SCRIPT.INI, line 3: asks for 4 landscape cells"), std::string::npos) << err;
}

// CURRENTOBJ=ROCK matches all three rocks by substring. The missing picture must be read, and
// reported, only once, and it is still recorded as one picture.
TEST_F(BudgetDefinitions, ABumpPictureIsReadOnceForAllObjectsThatNameIt) {
  WriteBoxes("b.3ds", {"Rock1", "Rock2", "Rock3"});
  const std::string err =
      LoadCapturing("[3DS]\nSCENENAME=OBJ\\B.3DS\n[OBJS]\nCURRENTOBJ=ROCK\nBUMPMAP=STONE,GLASS,PIC\\MISSING\n");
  EXPECT_EQ(sceneTables.bumpPictures.size(), 1u);
  EXPECT_EQ(Count(err, "MISSING"), 1u) << err;
  // The bump flag stays on for every rock even though its picture could not be read.
  for (const SceneObject& rock : sceneTables.sceneTable.at(0).objects) EXPECT_EQ(rock.bumpMapOn, 1) << rock.name;
}

}  // namespace
