// The SCENE3D sub-commands on hand-built scene records: which records a name selects and what each
// sub-command changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/random.h"
#include "render/scene_commands.h"
#include "scene/distort_object.h"
#include "scene/particle_system.h"
#include "scene/scene_tables.h"

namespace {

class SceneCommands : public testing::Test {
 protected:
  void SetUp() override {
    sceneTables = {};
    SeedRandom(1);
  }
  static Scene& AddScene(const std::string& name) { return AppendScene(name); }
};

TEST_F(SceneCommands, CameraNameMustMatchExactlyAfterUpperCasing) {
  Scene& scene = AddScene("CITY.3DS");
  for (const char* name : {"Camera01b", "Camera01", "camera01"}) {
    scene.cameras.push_back({});
    scene.cameras.back().name = name;
  }
  scene.cameraIndex = 0;
  SceneCameraSelect(FindSceneTargets("CITY", SceneRecords::Camera, "CAMERA01"), {2.5f});
  EXPECT_EQ(scene.cameraIndex, 1);
  EXPECT_EQ(scene.cameras[1].zScale, 2.5f);
  EXPECT_EQ(scene.cameras[0].zScale, 1.0f);
  EXPECT_EQ(scene.cameras[2].zScale, 1.0f);

  // CAMERA02 matches nothing: nothing changes.
  SceneCameraSelect(FindSceneTargets("CITY", SceneRecords::Camera, "CAMERA02"), {7});
  EXPECT_EQ(scene.cameraIndex, 1);
  EXPECT_EQ(scene.cameras[1].zScale, 2.5f);
}

TEST_F(SceneCommands, SceneAndLightSelection) {
  for (const char* name : {"CITY.3DS", "CITY2.3DS", "TOWN.3DS"}) AddScene(name);
  Scene& city = sceneTables.sceneTable[0];
  Scene& city2 = sceneTables.sceneTable[1];
  Scene& town = sceneTables.sceneTable[2];
  for (Scene* scene : {&city, &city2, &town})
    for (const char* name : {"Omni01", "Omni02", "Spot\xe4"}) {
      scene->lights.push_back({});
      scene->lights.back().name = name;
    }
  SceneLightChange(FindSceneTargets("CITY", SceneRecords::Lights, "OMNI"), {0.25f, 0.5f, 0.75f, 3});
  for (Scene* scene : {&city, &city2}) {
    EXPECT_EQ(scene->lights[0].color[2], 0.75f);
    EXPECT_EQ(scene->lights[1].size, 3.0f);
    EXPECT_EQ(scene->lights[2].size, 1.0f);
  }
  EXPECT_EQ(town.lights[0].size, 1.0f);
  // An empty scene name selects nothing.
  SceneLightChange(FindSceneTargets("", SceneRecords::Lights, "OMNI"), {0, 0, 0, 9});
  EXPECT_EQ(town.lights[0].size, 1.0f);
}

class ParsysCommand : public SceneCommands {
 protected:
  void SetUp() override {
    SceneCommands::SetUp();
    Scene& scene = AddScene("SPARKS.3DS");
    scene.particleSystems.resize(1);
    ParticleSystem& system = scene.particleSystems[0];
    system.name = "Fountain";
    system.particleCount = 100;
    system.particles.resize(100);
    for (int i = 0; i < 100; ++i) system.particles[i].life = 1000 + i;
    system.blendSrc = GL_ONE;
    system.blendDst = GL_ONE;
  }
  static void Parsys(const ParticleSystemArgs& args) {
    SceneParticleSystems(FindSceneTargets("SPARKS", SceneRecords::ParticleSystems, "FOUNT"), args);
  }
  ParticleSystem& System() { return sceneTables.sceneTable[0].particleSystems[0]; }
  ParticleSystemArgs Args(int32_t amount) {
    ParticleSystemArgs args;
    args.enable = true;
    args.amount = amount;
    args.lifetime = 30;
    args.randomLifetime = 10;
    args.randomPosition = 0.5f;
    args.position = {10, 20, 30};
    args.r = -1;
    args.g = 0.5f;
    args.b = 0;
    args.blendFunc = 5;
    return args;
  }
};

TEST_F(ParsysCommand, RaisingKeepsLiveParticlesAndSeedsNewOnesAtTheEmitter) {
  Parsys(Args(150));
  ParticleSystem& system = System();
  ASSERT_EQ(system.particleCount, 150);
  ASSERT_EQ(system.particles.size(), 150u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(system.particles[i].life, 1000 + i);
  for (int i = 100; i < 150; ++i) {
    const Particle& p = system.particles[i];
    EXPECT_LE(std::fabs(p.position.x - 10), 0.25f) << i;
    EXPECT_LE(std::fabs(p.position.z - 30), 0.25f) << i;
    EXPECT_GE(p.life, 0);
    EXPECT_LT(p.life, 40);
    EXPECT_GE(p.color[0], 0.0f);  // negative component: random in [0, 1)
    EXPECT_LT(p.color[0], 1.0f);
    EXPECT_FLOAT_EQ(p.color[1], 0.7f);
    EXPECT_FLOAT_EQ(p.color[2], 0.2f);
  }
  // BLENDFUNC 5 is no known pair: the factors stay.
  EXPECT_EQ(system.blendSrc, GL_ONE);
  EXPECT_EQ(system.blendDst, GL_ONE);
}

TEST_F(ParsysCommand, LoweringDropsTheLastParticles) {
  Parsys(Args(80));
  ASSERT_EQ(System().particles.size(), 80u);
  EXPECT_EQ(System().particles[79].life, 1079);
}

TEST_F(ParsysCommand, DisablingLeavesEverythingElse) {
  ParticleSystemArgs args = Args(5);
  args.enable = false;
  args.blendFunc = 2;
  Parsys(args);
  EXPECT_EQ(System().enabled, 0);
  EXPECT_EQ(System().particleCount, 100);
  EXPECT_EQ(System().emitter, Vec3{});
}

TEST_F(ParsysCommand, BlendFuncTableAndHostileAmounts) {
  const std::pair<int32_t, std::pair<int32_t, int32_t>> cases[] = {
      {0, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}, {1, {GL_SRC_ALPHA, GL_ONE}}, {2, {GL_ONE, GL_ONE}},
      {3, {GL_DST_COLOR, GL_SRC_COLOR}},           {4, {GL_SRC_ALPHA, GL_SRC_COLOR}}};
  for (const auto& [func, factors] : cases) {
    ParticleSystemArgs args = Args(100);
    args.blendFunc = func;
    Parsys(args);
    EXPECT_EQ(System().blendSrc, factors.first) << func;
    EXPECT_EQ(System().blendDst, factors.second) << func;
  }
  Parsys(Args(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(System().particleCount, kMaxParticles);
  Parsys(Args(std::numeric_limits<int32_t>::min()));
  EXPECT_EQ(System().particleCount, 0);
  EXPECT_TRUE(System().particles.empty());
}

TEST_F(SceneCommands, FurWithOneLayerChangesOnlyLengthAlphaAndOffset) {
  Scene& scene = AddScene("FURRY.3DS");
  const int32_t index = AddSceneObject(scene, "Ball");
  SceneObject& ball = scene.objects[index];
  ball.furLayers = 8;
  ball.furTime = 30;
  SceneFur(FindSceneTargets("FURRY", SceneRecords::Objects, "BALL"), {1, 0.4f, 0.6f, {2, 4, 6}, 90});
  EXPECT_EQ(ball.furLayers, 8);
  EXPECT_EQ(ball.furTime, 30.0f);
  EXPECT_EQ(ball.furLength, 0.4f);
  EXPECT_EQ(ball.furTipAlpha, 0.6f);
  EXPECT_EQ(ball.furOffset, (Vec3{1, 2, 3}));

  // A soft body keeps one mesh copy per history slot, bounded however large the values are.
  ball.flexOn = 1;
  ball.vertices.assign(4, Vec3{1, 2, 3});
  ball.vertexCount = 4;
  SceneFur(FindSceneTargets("FURRY", SceneRecords::Objects, "BALL"), {1000000, 0.4f, 0.6f, {0, 0, 0}, 1e30f});
  EXPECT_EQ(ball.furLayers, 50);
  EXPECT_EQ(ball.vertexFrames.size(), static_cast<size_t>(kMaxVertexFrames));
  EXPECT_EQ(ball.vertexFrames[0].size(), 4u);
}

TEST_F(SceneCommands, ObjCopyStoresSpacingPlusOne) {
  Scene& scene = AddScene("GRID.3DS");
  AddSceneObject(scene, "Cube");
  SceneObjectCopy(FindSceneTargets("GRID", SceneRecords::Objects, "CUBE"), {{1, 0, 2}, {0, -1, 0.5f}, 3});
  EXPECT_EQ(scene.objects[0].copyCount, (Vec3{1, 0, 2}));
  EXPECT_EQ(scene.objects[0].copySpacing, (Vec3{1, 0, 1.5f}));
  EXPECT_EQ(scene.objects[0].copyFit, 3.0f);
}

}  // namespace
