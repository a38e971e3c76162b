// Particle systems and fur shells drawn by RenderScene on small scenes from the 3DS writer,
// checked by pixels, by the drawing counters and by the GL state the passes leave.
#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/constants.h"
#include "data/random.h"
#include "render/draw_object.h"
#include "render/fur_shells.h"
#include "render/particle_drawing.h"
#include "render/render_scene.h"
#include "render/transforms.h"
#include "render_fixture.h"
#include "scene/particle_system.h"

namespace {

constexpr int kCx = kGlTestWidth / 2;
constexpr int kCy = kGlTestHeight / 2;
// Pixels per world unit at distance 1 for the fixture's 45 degree field of view.
const double kFocal = kGlTestHeight / 2 / std::tan(kPi / 8);

// Screen column of world x on the plane y = 0, seen from the camera 14 units away.
int ColumnOf(float x) { return kCx + static_cast<int>(std::lround(x * kFocal / 14)); }

const char* const kLampScene =
    "scene OBJ/SPARK.3DS\n"
    "light Lamp 0 0 0 1 1 1\n"
    "key Lamp position 0 -3 0 0\n"
    "key Lamp position 100 3 0 0\n"
    "camera Cam 0 -14 0 0 0 0\n";

class Particles : public RenderFixture {
 protected:
  // The lamp lights the scene; its glow would light the pixels and polygons counted here.
  static Scene& LoadScene(const std::string& description) { return HideGlows(RenderFixture::LoadScene(description)); }
  void SetUp() override {
    RenderFixture::SetUp();
    SeedRandom(3);
    renderState.statistics.particleSystemsDrawn = 0;
  }

  // One white particle per system, reborn at the emitter every step, added with (ONE, ONE).
  static ParticleSystem& AddSystem(Scene& scene, const std::string& name, int32_t count, float size) {
    ParticleSetup setup;
    setup.color = {0.8f, 0.8f, 0.8f};
    setup.particleCount = count;
    setup.lifetime = 1;
    setup.size = size;
    ParticleSystem& system = scene.particleSystems.emplace_back();
    CreateParticleSystem(system, setup);
    system.name = name;
    system.texture = StripeTexture({0xFFFFFFFFu});
    system.blendSrc = GL_ONE;
    system.blendDst = GL_ONE;
    return system;
  }

  // Width in pixels of the lit run on the middle row.
  static int LitWidth() {
    int width = 0;
    for (int x = 0; x < kGlTestWidth; ++x) width += Brightness(x, kCy) > 0 ? 1 : 0;
    return width;
  }
};

TEST_F(Particles, SystemNamedLikeALightMovesWithIt) {
  Scene& scene = LoadScene(kLampScene);
  scene.lightingEnabled = 0;
  AddSystem(scene, "Lamp", 1, 0.5f);
  for (int32_t time : {0, 50, 100}) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene(scene, time, time - 1);
    const float x = -3 + 6 * time / 100.0f;
    EXPECT_EQ(scene.particleSystems[0].emitter, scene.lights[0].position) << time;
    EXPECT_GT(Brightness(ColumnOf(x), kCy), 600) << time;
    EXPECT_EQ(Brightness(ColumnOf(x + 2), kCy), 0) << time;
  }
  EXPECT_EQ(renderState.statistics.particleSystemsDrawn, 3);
}

// Lights taken away by hand, with no word that the names changed, leave the system where it was
// instead of following a light that is no longer there.
TEST_F(Particles, ALightTakenAwayIsNotFollowed) {
  Scene& scene = LoadScene(kLampScene);
  scene.lightingEnabled = 0;
  AddSystem(scene, "Lamp", 1, 0.5f);
  RenderScene(scene, 50, 49);
  const Vec3 emitter = scene.particleSystems[0].emitter;
  EXPECT_EQ(emitter, scene.lights[0].position);
  scene.lights.clear();
  scene.lights.shrink_to_fit();
  RenderScene(scene, 100, 99);
  EXPECT_EQ(scene.particleSystems[0].emitter, emitter);
}

// Size follows the age: with invertGrowth a particle shrinks with its alpha, without it grows.
// Time not advancing leaves the particles where they were.
TEST_F(Particles, InvertGrowthReversesTheSizeCurve) {
  Scene& scene = LoadScene(kLampScene);
  ParticleSystem& system = AddSystem(scene, "Sparks", 1, 4);
  system.lifetime = 8;
  system.randomLifetime = 3;  // age scale 10
  system.particles[0].life = 8;
  system.particles[0].position = {};
  for (const auto& [invert, growth] : {std::pair{1, 0.8}, std::pair{0, 0.2}}) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    system.invertGrowth = static_cast<uint8_t>(invert);
    RenderScene(scene, 40, 40);
    EXPECT_EQ(system.particles[0].life, 8);
    EXPECT_NEAR(LitWidth(), 4 * growth * kFocal / 14, 2) << "invertGrowth " << invert;
  }
}

TEST_F(Particles, BoxCulledSystemDoesNotStopTheNextOne) {
  Scene& scene = LoadScene(kLampScene);
  ParticleSystem& behind = AddSystem(scene, "Behind", 5, 1);
  ComputeParticleCullingBox(behind);
  behind.hasBox = 1;
  for (Vec3& corner : behind.boxCorners) corner += Vec3{0, -40, 0};  // behind the camera
  AddSystem(scene, "Front", 3, 1);
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.particleSystemsDrawn, 1);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 6);
  EXPECT_GT(Brightness(kCx, kCy), 0);
}

TEST_F(Particles, CameraIndexOutsideTheArrayDrawsNothing) {
  Scene& scene = LoadScene(kLampScene);
  AddSystem(scene, "Sparks", 1, 1);
  for (int32_t index : {-1, 1, std::numeric_limits<int32_t>::max()}) {
    scene.cameraIndex = index;
    DrawParticleSystems(scene);
  }
  EXPECT_EQ(renderState.statistics.particleSystemsDrawn, 0);
}

TEST_F(Particles, DrawingLeavesTheGlStateAsFound) {
  Scene& scene = LoadScene(kLampScene);
  scene.fogEnabled = 1;
  AddSystem(scene, "Sparks", 10, 1).blendDst = GL_ONE_MINUS_SRC_ALPHA;
  ExpectStateKept([&] { DrawParticleSystems(scene); });
  EXPECT_EQ(renderState.statistics.particleSystemsDrawn, 2);
}

const char* const kFurScene =
    "scene OBJ/FUR.3DS\n"
    "box Cube 2 2 2\n"
    "light Lamp 0 -10 2 1 1 1\n"
    "camera Cam 0 -14 0 0 0 0\n";

class Fur : public RenderFixture {
 protected:
  // The lamp lights the scene; its glow would light the pixels and polygons counted here.
  static Scene& LoadScene(const std::string& description) { return HideGlows(RenderFixture::LoadScene(description)); }
  // White opaque shells: every one shows where it is drawn.
  static SceneObject& FurCube(Scene& scene, int32_t layers, float laxity) {
    SceneObject& cube = Object(scene, "Cube");
    cube.furOn = 1;
    cube.furTexture = StripeTexture({0xFFFFFFFFu});
    cube.furEnv = GL_MODULATE;
    cube.furLayers = layers;
    cube.furLength = 0.5f;
    cube.furTipAlpha = 1;
    cube.furTime = laxity;
    return cube;
  }
};

TEST_F(Fur, FewerShellsForAFarObject) {
  // A near plane at 1 spreads the depths enough for the shell count to tell near from far.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, static_cast<double>(kGlTestWidth) / kGlTestHeight, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  int32_t shells[2] = {};
  for (int far = 0; far < 2; ++far) {
    sceneTables = {};
    Scene& scene = LoadScene(std::string(kFurScene) + (far ? "key Cube position 0 0 45 0\n" : "key Cube position 0 0 -10 0\n"));
    SceneObject& cube = FurCube(scene, 8, 10);
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, 0, 0);
    shells[far] = renderState.statistics.objectsDrawn - 1;
    EXPECT_EQ(shells[far], FurShellCount(cube));
  }
  EXPECT_GE(shells[0], 6);
  EXPECT_LE(shells[1], 3);
  EXPECT_GE(shells[1], 1);
}

// An object the culling drops grows no shells, however many layers it has: nothing of it is drawn.
TEST_F(Fur, CulledObjectDrawsNoShells) {
  Scene& scene = LoadScene(std::string(kFurScene) + "key Cube position 0 -30 0 0\n");  // behind the camera
  SceneObject& cube = FurCube(scene, 8, 0);
  renderState.statistics.objectsDrawn = 0;
  RenderScene(scene, 0, 0);
  EXPECT_EQ(cube.visible, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 0);
  for (auto [x, y] : {std::pair{kCx, kCy}, {10, 10}, {kGlTestWidth - 10, kGlTestHeight - 10}})
    EXPECT_EQ(Brightness(x, y), 0) << x << "," << y;
}

// The shell share is 1 - 0.75 x the product of the corner depths, where a corner that cannot be
// projected counts with depth 0: an object reaching into the eye's plane keeps all its layers.
TEST_F(Fur, ShellShareFromTheCornerDepths) {
  Scene& scene = LoadScene(kFurScene);
  SceneObject& cube = FurCube(scene, 8, 0);
  glLoadIdentity();  // eye at the origin looking down -z
  const float near = 0.1f, far = 100;
  const auto depth = [&](float z) { return (far + near) / (far - near) + 2 * far * near / ((far - near) * z); };
  const struct {
    float nearZ;  // the box reaches from z = -20 to here
    double share;
  } cases[] = {{-10, 1 - 0.75 * std::pow(depth(-10) * 0.5 + 0.5, 4) * std::pow(depth(-20) * 0.5 + 0.5, 4)},
               {0, 1}};
  for (const auto& c : cases) {
    for (size_t k = 0; k < cube.boxCorners.size(); ++k)
      cube.boxCorners[k] = {k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? c.nearZ : -20.0f};
    CullObject(cube);
    EXPECT_NEAR(cube.furLodFactor, c.share, 1e-4) << c.nearZ;
  }
}

// The cube jumps from x = -4 at frame 0 to x = 4 at frame 10. At frame 20 a long laxity asks for
// shells before the start, drawn at frame 0 where the cube was; no laxity stacks every shell on
// the cube itself.
TEST_F(Fur, DelayedTimeBeforeTheStartDrawsTheLayerAtTimeZero) {
  for (const auto& [laxity, shellsLeft] : {std::pair{600.0f, true}, std::pair{0.0f, false}}) {
    sceneTables = {};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene& scene = LoadScene(std::string(kFurScene) + "key Cube position 0 -4 0 0\nkey Cube position 10 4 0 0\n");
    scene.lightingEnabled = 0;
    FurCube(scene, 8, laxity);
    RenderScene(scene, 20, 19);
    EXPECT_EQ(Brightness(ColumnOf(-4), kCy) > 0, shellsLeft) << "laxity " << laxity;
    EXPECT_GT(Brightness(ColumnOf(4), kCy), 0);
  }
}

TEST_F(Fur, ShellCountIsBoundedAndFieldsAreRestored) {
  Scene& scene = LoadScene(kFurScene);
  SceneObject& cube = FurCube(scene, std::numeric_limits<int32_t>::max(), 30);
  cube.furOffset = {0.1f, 0, 0.2f};
  const uint32_t texture = cube.texture;
  const uint32_t furTexture = cube.furTexture;
  renderState.statistics.objectsDrawn = 0;
  RenderScene(scene, 5, 4);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 1 + kMaxFurShells);
  EXPECT_EQ(cube.furShellScale, Vec3{});
  EXPECT_EQ(cube.furOffset, (Vec3{0.1f, 0, 0.2f}));
  EXPECT_EQ(cube.furLayers, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(cube.texture, texture);
  EXPECT_EQ(cube.furTexture, furTexture);
}

TEST_F(Fur, ShellsLeaveTheGlStateAsFound) {
  Scene& scene = LoadScene(kFurScene);
  scene.fogEnabled = 1;
  FurCube(scene, 4, 30).furOffset = {0.1f, 0.1f, 0};
  ObjectLights lights{};
  ExpectStateKept([&] { DrawFurShells(scene, 0, 3, lights); });
}

// A soft body's shells show older shapes from its history ring; the newest shape is what stays.
TEST_F(Fur, SoftBodyShellsShowOlderShapesUntilOverwritten) {
  Scene& scene = LoadScene(kFurScene);
  scene.lightingEnabled = 0;
  SceneObject& cube = FurCube(scene, 6, 20);  // a ring of 6 x 20 / 60 = 2 shapes
  cube.flexOn = 1;
  const std::vector<Vec3> current = cube.vertices;
  std::vector<Vec3> old = current;
  for (Vec3& v : old) v += Vec3{-5, 0, 0};
  cube.vertexFrames = {old, old};
  cube.furLodFactor = 1;
  ObjectLights lights{};
  SetupCamera(scene, 0);
  const int column = ColumnOf(-5);
  DrawFurShells(scene, 0, 0, lights);
  EXPECT_GT(Brightness(column, kCy), 0);
  EXPECT_EQ(cube.vertices, current);
  EXPECT_EQ(cube.furHistoryIndex, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFurShells(scene, 0, 1, lights);  // both slots now hold the current shape
  EXPECT_EQ(Brightness(column, kCy), 0);
  EXPECT_EQ(cube.furHistoryIndex, 0);
}

// Keyed layers and laxity can ask for a ring of no slots or of more than were filled, and the
// index can be anything: the shells read only slots that exist.
TEST_F(Fur, SoftBodyRingStaysWithinItsSlots) {
  struct Case {
    size_t slots;
    int32_t layers;
    float laxity;
    int32_t index;
  };
  const Case cases[] = {{0, 40, 30, 0},
                        {1, 3, 1, 0},                                           // ring of 0
                        {2, 50, 6000, 7},                                       // 5000 wanted
                        {3, std::numeric_limits<int32_t>::max(), 1e30f, -9}};  // extremes
  for (const Case& c : cases) {
    sceneTables = {};
    Scene& scene = LoadScene(kFurScene);
    SceneObject& cube = FurCube(scene, c.layers, c.laxity);
    cube.flexOn = 1;
    cube.furLodFactor = 1;
    cube.furHistoryIndex = c.index;
    cube.vertexFrames.assign(c.slots, std::vector<Vec3>(2));  // shorter than the mesh
    const std::vector<Vec3> current = cube.vertices;
    ObjectLights lights{};
    DrawFurShells(scene, 0, 0, lights);
    EXPECT_EQ(cube.vertices, current) << c.slots;
    EXPECT_GE(cube.furHistoryIndex, 0);
    EXPECT_LT(cube.furHistoryIndex, static_cast<int32_t>(std::max<size_t>(c.slots, 1)));
  }
}

}  // namespace
