// The per-frame budgets: faces drawn through one object's clones, and scenes drawn by the
// timeline's RENDER commands in one frame. What is beyond them is not drawn, with one message.
#include <GL/gl.h>

#include <string>

#include "render/fur_shells.h"
#include "render/render_scene.h"
#include "render/scene_commands.h"
#include "render_fixture.h"
#include "scene/budgets.h"

namespace {

class BudgetRendering : public RenderFixture {};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(BudgetRendering, ClonesOfADenseObjectStayWithinTheFaceBudget) {
  Scene& scene = HideGlows(LoadScene(
      "scene OBJ/DENSE.3DS\nsphere Ball 0.05 64 32\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n"));
  SceneObject& ball = scene.objects.at(0);
  const int64_t faces = ball.faceCount;
  ASSERT_GT(faces * 2197, kProductionBudgets.objectFaces);
  ball.copyCount = {6, 6, 6};
  ball.copySpacing = {1, 1, 1};
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, frame, frame - 1);
    const int64_t drawn = renderState.statistics.objectsDrawn;
    EXPECT_LE(drawn * faces, kProductionBudgets.objectFaces) << frame;
    // Axes give up clones one step at a time, so well over a third of the budget is still used.
    EXPECT_GT(drawn * faces * 3, kProductionBudgets.objectFaces) << frame;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "budget"), 1u) << err;
  EXPECT_NE(err.find("object \"Ball\", COPY: asks for " + std::to_string(2197 * faces)), std::string::npos) << err;
  // Within the budget nothing is taken away.
  ball.copyCount = {1, 1, 1};
  renderState.statistics.objectsDrawn = 0;
  RenderScene(scene, 3, 2);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 27);
}

TEST_F(BudgetRendering, FurShellsOfADenseObjectStayWithinTheFaceBudget) {
  Scene& scene = HideGlows(LoadScene(
      "scene OBJ/FURRY.3DS\nsphere Ball 1 128 64\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n"));
  SceneObject& ball = scene.objects.at(0);
  ball.furOn = 1;
  ball.furTexture = StripeTexture({0xFFFFFFFFu});
  ball.furLayers = kMaxFurShells;
  ball.furLength = 0.5f;
  ball.furTipAlpha = 1;
  const int64_t faces = ball.faceCount;
  testing::internal::CaptureStderr();
  renderState.statistics.objectsDrawn = 0;
  RenderScene(scene, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  const int64_t shells = renderState.statistics.objectsDrawn - 1;  // after the object itself
  ASSERT_GT(FurShellCount(ball) * faces, kProductionBudgets.objectFaces);
  EXPECT_EQ(shells, kProductionBudgets.objectFaces / faces);
  EXPECT_EQ(Count(err, "budget"), 1u) << err;
  EXPECT_NE(err.find("object \"Ball\", FURMAP shells: asks for"), std::string::npos) << err;
}

TEST_F(BudgetRendering, RenderCommandsDrawAtMostTheBudgetOfScenesInAFrame) {
  const int32_t scenes = kProductionBudgets.sceneRendersPerFrame + 4;
  for (int32_t i = 0; i < scenes; ++i)
    HideGlows(LoadScene("scene OBJ/S.3DS\nbox Cube 1 1 1\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n",
                        "CITY" + std::to_string(i)));
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 2; ++frame) {
    StartBudgetFrame();
    renderState.statistics.objectsDrawn = 0;
    SceneRender(FindDrawnScenes("CITY"), frame, frame - 1);
    SceneRender(FindDrawnScenes("CITY1"), frame, frame - 1);  // nothing left of this frame's budget
    EXPECT_EQ(renderState.statistics.objectsDrawn, kProductionBudgets.sceneRendersPerFrame) << frame;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "budget"), 1u) << err;
  EXPECT_NE(err.find("SCENE3D RENDER \"CITY\": asks for 1 scene renders a frame, beyond the production's budget of 16"),
            std::string::npos)
      << err;
}

}  // namespace
