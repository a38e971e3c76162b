// The soft-body step of RenderScene: how many passes a frame gets, and the drawn mesh following
// the simulated nodes.
#include <GL/gl.h>

#include "render/render_scene.h"
#include "render_fixture.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"

namespace {

const char* const kJellyScene =
    "scene OBJ/JELLY.3DS\n"
    "ambient 0.3 0.3 0.3\n"
    "geosphere Jelly 1 1\n"
    "light Lamp 0 -10 5 1 1 1\n"
    "camera Cam 0 -12 0 0 0 0\n";

class SoftBodyFrames : public RenderFixture {
 protected:
  // The lamp lights the scene; its glow would light the pixels and polygons counted here.
  static Scene& LoadScene(const std::string& description) { return HideGlows(RenderFixture::LoadScene(description)); }
  // Gravity only: no drag, springs that stay at rest while every node falls alike.
  static SceneObject& FallingJelly(Scene& scene) {
    SceneObject& jelly = Object(scene, "Jelly");
    jelly.flexOn = 1;
    BuildEdgeList(jelly);
    SetUpFlexibleObject(jelly, {10, 0, 0.3f, 1, 0, 0, 0, -1, 0.05f, 0.5f, 5});
    EXPECT_EQ(jelly.flexOn, 1);
    return jelly;
  }
};

// Each pass adds gravity x step length to the velocity: 20 passes for a visible body, 6 for one
// culled in the previous frame, steps of 0.005 per frame passed with at most 4 frames counted.
TEST_F(SoftBodyFrames, PassesAndStepLengthFollowTheFramesPassed) {
  struct Case {
    int32_t time;
    int32_t previous;
    uint8_t visible;
    float velocity;
  };
  const Case cases[] = {{1, 0, 1, -0.1f}, {1, 0, 0, -0.03f}, {3, 0, 1, -0.3f},
                        {30, 0, 1, -0.4f}, {5, 5, 1, 0},     {0, 9, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " after " << c.previous << ", visible " << int{c.visible});
    sceneTables = {};
    Scene& scene = LoadScene(kJellyScene);
    SceneObject& jelly = FallingJelly(scene);
    jelly.visible = c.visible;
    RenderScene(scene, c.time, c.previous);
    for (const ParticleState& s : jelly.flexBlocks[0].particleState) ASSERT_NEAR(s.velocity.z, c.velocity, 1e-4f);
  }
}

TEST_F(SoftBodyFrames, TheDrawnMeshFollowsTheNodes) {
  Scene& scene = LoadScene(kJellyScene);
  SceneObject& jelly = FallingJelly(scene);
  const Vec3 before = jelly.vertices[0];
  for (int32_t frame = 1; frame <= 10; ++frame) RenderScene(scene, frame, frame - 1);
  // Ten frames of 20 passes are one unit of simulated time: a fall of 0.5 under gravity 1.
  EXPECT_NEAR(jelly.vertices[0].z, before.z - 0.5f, 0.01f);
  EXPECT_NEAR(jelly.vertices[0].x, before.x, 1e-4f);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 10 * jelly.faceCount);
  // The box followed the nodes, so the body was not culled.
  EXPECT_EQ(jelly.visible, 1);
  EXPECT_NEAR(jelly.boxCorners[7].z, 1.05f - 0.5f, 0.01f);
}

}  // namespace
