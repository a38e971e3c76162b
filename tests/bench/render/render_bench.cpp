// CPU time of RenderScene for each production scene (alone, with the production's shadows, with
// its light flares, with both), of DrawObject per 1,000 faces in each material mode, and of one
// flare depth read-back, on whatever GL the display gives (llvmpipe under Xvfb):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench/render/bench_render
// glFinish ends every iteration, so rasterising is part of the time measured. Particle systems
// and fur shells are measured alone (particles per second updated and drawn, time per shell) and
// inside the production's planet and temple scenes, against the same scene without them.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "base/camera_view.h"
#include "base/display_config.h"
#include "base/text_case.h"
#include "data/random.h"
#include "gl/texel_hull.h"
#include "platform/message_box.h"
#include "render/draw_object.h"
#include "render/fur_shells.h"
#include "render/light_flares.h"
#include "render/particle_drawing.h"
#include "render/render_scene.h"
#include "render/render_state.h"
#include "render/shadow_volumes.h"
#include "scene/mesh_preparation.h"
#include "scene/particle_system.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "scene/three_ds_loader.h"
#include "scene_description.h"
#include "shell/display.h"
#include "textures/texture_creation.h"

namespace {

std::vector<DescribedScene> ProductionScenes() {
  std::ifstream in(GLZEPH_SCENES);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<DescribedScene> scenes;
  std::string error;
  ParseSceneDescription(text.str(), scenes, error);
  return scenes;
}

Scene& LoadDescribed(const DescribedScene& described) {
  const std::vector<uint8_t> bytes = Write3ds(described.scene);
  Scene& scene = sceneTables.sceneTable.emplace_back();
  Load3dsSceneFromBytes(bytes.data(), bytes.size(), described.fileName, scene);
  FinishScene(scene);
  return scene;
}

GLuint PlainTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  std::vector<uint32_t> texels(64 * 64, 0xFF8090A0u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return name;
}

bool NameHas(const std::string& name, const char* part) { return UpperCased(name).find(part) != std::string::npos; }

// The SHADOW lines of the production's definition file: scene shadows and the casters.
void ProductionShadows(Scene& scene) {
  scene.shadows = 1;
  for (SceneObject& object : scene.objects) {
    for (const char* caster : {"PLANET", "MOON", "COLUMN", "CRYSTAL", "ALTAR"})
      if (!object.dummy && NameHas(object.name, caster)) object.castsShadow = 1;
    if (object.castsShadow) BuildEdgeList(object);
  }
}

// Shadow volume triangles of the frame just drawn, over all lights.
size_t VolumeTriangles(const Scene& scene, int32_t time) {
  std::vector<Vec3> triangles;
  ObjectLights lights{};
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    if (!scene.objects[i].castsShadow || !scene.objects[i].visible) continue;
    ComputeObjectSpaceLights(scene, static_cast<int32_t>(i), time, {}, lights);
    AppendShadowVolume(scene, static_cast<int32_t>(i), lights, -1, triangles);
  }
  return triangles.size() / 3;
}

// range(0): scene index; range(1): bit 0 shadows, bit 1 flares (a light of size 0 draws none).
void BM_RenderScene(benchmark::State& state) {
  const std::vector<DescribedScene> described = ProductionScenes();
  sceneTables = {};
  Scene& scene = LoadDescribed(described.at(static_cast<size_t>(state.range(0))));
  const bool shadows = (state.range(1) & 1) != 0;
  const bool flares = (state.range(1) & 2) != 0;
  if (shadows) ProductionShadows(scene);
  const GLuint texture = PlainTexture();
  for (SceneLight& light : scene.lights) {
    light.flareTexture = light.flareTexture2 = texture;
    if (!flares) light.size = 0;
  }
  state.SetLabel(scene.name + (shadows ? " +shadows" : "") + (flares ? " +flares" : ""));
  int32_t time = 0;
  double volumes = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    RenderScene(scene, time, time - 1);
    glFinish();
    state.PauseTiming();
    if (shadows) volumes += static_cast<double>(VolumeTriangles(scene, time)) / 2;
    state.ResumeTiming();
    ++time;
  }
  state.counters["volume quads/frame"] = benchmark::Counter(volumes / std::max<double>(1, time));
}
BENCHMARK(BM_RenderScene)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// One flare visibility test after a frame of the temple: the depth read waits for the frame's
// rasterising to finish. range(0) = 1 reads right after drawing, 0 after glFinish (the read alone).
void BM_FlareDepthRead(benchmark::State& state) {
  const std::vector<DescribedScene> described = ProductionScenes();
  sceneTables = {};
  Scene& scene = LoadDescribed(described.at(1));
  for (SceneLight& light : scene.lights) light.size = 0;
  const bool stalled = state.range(0) == 1;
  state.SetLabel(stalled ? "read after drawing" : "read alone");
  int32_t time = 0;
  for (auto _ : state) {
    state.PauseTiming();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene(scene, time, time - 1);
    if (!stalled) glFinish();
    const WindowProjection view = ReadWindowProjection();
    state.ResumeTiming();
    benchmark::DoNotOptimize(LightUnoccluded(view, scene.lights[0].position));
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
    ++time;
  }
}
BENCHMARK(BM_FlareDepthRead)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The production's flare texture in shape: a warm ring whose corners are empty, uploaded as the
// materials are (so its texel hull is known).
GLuint RingTexture() {
  const int n = 256;
  std::vector<uint8_t> rgba(n * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double r = std::hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2);
      const double v = r < 1 ? 4 * r * (1 - r) : 0;
      uint8_t* texel = &rgba[(y * n + x) * 4];
      texel[0] = static_cast<uint8_t>(255 * v);
      texel[1] = static_cast<uint8_t>(191 * v);
      texel[2] = static_cast<uint8_t>(89 * v);
      texel[3] = static_cast<uint8_t>(255 * v);
    }
  return UploadTexture(rgba.data(), n, n, GL_RGBA, GL_NEAREST, GL_CLAMP, false);
}

// The planet with its flares on the ring texture. range(0) = 1: each glow and streak scissored to
// the ring's texel hull; 0: the hull forgotten, so each quad is scissored to its own outline.
void BM_PlanetFlaresOnRing(benchmark::State& state) {
  const std::vector<DescribedScene> described = ProductionScenes();
  sceneTables = {};
  Scene& scene = LoadDescribed(described.at(0));
  const GLuint texture = RingTexture();
  if (state.range(0) == 0) ForgetTexelHull(texture);
  for (SceneLight& light : scene.lights) light.flareTexture = light.flareTexture2 = texture;
  state.SetLabel(state.range(0) == 1 ? "scissored to the texel hull" : "scissored to the quad");
  int32_t time = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    RenderScene(scene, time, time - 1);
    glFinish();
    ++time;
  }
  ForgetTexelHull(texture);
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_PlanetFlaresOnRing)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

struct Mode {
  const char* name;
  void (*set)(SceneObject&);
};
const Mode kModes[] = {
    {"texture", [](SceneObject&) {}},
    {"texture+env", [](SceneObject& o) { o.envMapOn = 1; }},
    {"env", [](SceneObject& o) { o.textureMapOn = 0; o.envMapOn = 1; }},
    {"gloss+env", [](SceneObject& o) { o.textureMapOn = 0; o.envMapOn = 1; o.glossMapOn = 1; }},
    {"bump", [](SceneObject& o) { o.bumpMapOn = 1; }},
    {"bump+refraction", [](SceneObject& o) { o.bumpMapOn = 1; o.refractMapOn = 1; o.refractAmount = 0.02f; }},
    {"toon", [](SceneObject& o) { o.textureMapOn = 0; o.toonOn = 1; }},
    {"silhouette", [](SceneObject& o) { o.silhouetteWidth = 2; }},
};

void BM_DrawObject(benchmark::State& state) {
  sceneTables = {};
  std::vector<DescribedScene> described;
  std::string error;
  ParseSceneDescription("scene B.3DS\nsphere Ball 2 64 32\nlight L 0 -10 2 1 1 1\ncamera C 0 -8 0 0 0 0\n",
                        described, error);
  Scene& scene = LoadDescribed(described.at(0));
  SceneObject& ball = scene.objects.at(0);
  const GLuint texture = PlainTexture();
  ball.texture = ball.envTexture = ball.glossTexture = ball.bumpTexture = ball.bumpTexture2 = texture;
  ball.refractTexture = texture;
  ball.toonTexture = texture;
  ball.bumpImage.assign(64 * 64, 0x80808080u);
  ball.bumpImageWidth = ball.bumpImageHeight = 64;
  const Mode& mode = kModes[state.range(0)];
  mode.set(ball);
  if (ball.bumpMapOn && ball.bumpTexCoords.empty()) ball.bumpTexCoords = ball.texCoords;
  state.SetLabel(std::string(mode.name) + ", " + std::to_string(ball.faceCount) + " faces");
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetupCamera(scene, 0);
  ObjectLights lights{};
  ComputeObjectSpaceLights(scene, 0, 0, {}, lights);
  int32_t time = 0;
  for (auto _ : state) {
    DrawObject(ball, scene, time++, lights);
    glFinish();
  }
}
BENCHMARK(BM_DrawObject)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The bump image's animation for one frame at the temple stone's size (256x256): three shifted
// averages and two uploads.
void BM_AnimateBumpImage(benchmark::State& state) {
  SceneObject stone;
  const int32_t size = static_cast<int32_t>(state.range(0));
  stone.bumpImageWidth = stone.bumpImageHeight = size;
  stone.bumpImage.resize(static_cast<size_t>(size) * size);
  for (size_t i = 0; i < stone.bumpImage.size(); ++i) stone.bumpImage[i] = static_cast<uint32_t>(i * 2654435761u);
  const GLuint texture = PlainTexture();
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, stone.bumpImage.data());
  stone.bumpTexture = stone.bumpTexture2 = texture;
  int32_t time = 0;
  for (auto _ : state) {
    AnimateBumpImage(stone, time++);
    glFinish();
  }
}
BENCHMARK(BM_AnimateBumpImage)->Arg(256)->Unit(benchmark::kMicrosecond);

// A fire like the temple's: rising, spreading a little, fading over 40 to 70 frames.
ParticleSetup FireSetup(int32_t count) {
  ParticleSetup setup;
  setup.color = {1, 0.5f, 0.1f};
  setup.velocity = {0, 0, 0.015f};
  setup.gravity = {0, 0, 0.0004f};
  setup.particleCount = count;
  setup.lifetime = 40;
  setup.randomLifetime = 30;
  setup.size = 0.45f;
  setup.randomPosition = 0.5f;
  setup.randomVelocity = 0.012f;
  return setup;
}

void BM_UpdateParticles(benchmark::State& state) {
  SeedRandom(1);
  ParticleSystem system;
  CreateParticleSystem(system, FireSetup(static_cast<int32_t>(state.range(0))));
  for (auto _ : state) UpdateParticleSystem(system, 1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateParticles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// llvmpipe rasterises on threads of its own, so the GL measures take the wall clock.
// Quads of 0.45 units 8 units away, spread over a 3-unit cube in the middle of the window.
void BM_DrawParticles(benchmark::State& state) {
  sceneTables = {};
  Scene& scene = sceneTables.sceneTable.emplace_back();
  scene.cameras.resize(1);
  scene.cameras[0].eye = {0, -8, 0};
  ParticleSetup setup = FireSetup(static_cast<int32_t>(state.range(0)));
  setup.randomPosition = 3;
  ParticleSystem& system = scene.particleSystems.emplace_back();
  CreateParticleSystem(system, setup);
  system.texture = PlainTexture();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetupCamera(scene, 0);
  // No clear between frames: its cost would hide the quads'; additive blending costs the same
  // on a saturated picture.
  for (auto _ : state) {
    DrawParticleSystems(scene);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawParticles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Fur shells of a sphere like the planet (1,024 faces, radius 2, 20 units away), all layers drawn:
// the time per shell is the time per iteration over the layer count.
void BM_FurShells(benchmark::State& state) {
  sceneTables = {};
  std::vector<DescribedScene> described;
  std::string error;
  ParseSceneDescription("scene F.3DS\nsphere Ball 2 32 16\nlight L 0 -10 2 1 1 1\ncamera C 0 -20 0 0 0 0\n",
                        described, error);
  Scene& scene = LoadDescribed(described.at(0));
  SceneObject& ball = scene.objects.at(0);
  ball.texture = ball.furTexture = PlainTexture();
  ball.furOn = 1;
  ball.furEnv = GL_MODULATE;
  ball.furLayers = static_cast<int32_t>(state.range(0));
  ball.furLength = 0.12f;
  ball.furTime = 30;
  ball.furLodFactor = 1;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetupCamera(scene, 0);
  ObjectLights lights{};
  int32_t time = 0;
  for (auto _ : state) {
    DrawFurShells(scene, 0, time++, lights);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FurShells)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An object and its COPY clones, (2n + 1)^3 of them, each a 1,024-face sphere small in the view:
// processor time of the drawing thread (llvmpipe rasterises on threads of its own), so what every
// draw of a clone costs before GL draws it shows.
void BM_DrawClones(benchmark::State& state) {
  sceneTables = {};
  std::vector<DescribedScene> described;
  std::string error;
  ParseSceneDescription("scene C.3DS\nsphere Ball 0.3 32 16\nlight L 0 -10 2 1 1 1\ncamera C 0 -30 0 0 0 0\n",
                        described, error);
  Scene& scene = LoadDescribed(described.at(0));
  SceneObject& ball = scene.objects.at(0);
  ball.texture = PlainTexture();
  const float n = static_cast<float>(state.range(0));
  ball.copyCount = {n, n, n};
  ball.copySpacing = {2, 2, 2};
  int32_t time = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, time, time - 1);
    glFinish();
    ++time;
  }
  state.SetItemsProcessed(state.iterations() * renderState.statistics.objectsDrawn);
  state.SetLabel(std::to_string(renderState.statistics.objectsDrawn) + " clones of " + std::to_string(ball.faceCount) +
                 " faces");
}
BENCHMARK(BM_DrawClones)->Arg(2)->Unit(benchmark::kMillisecond);

// The planet (scene 0) with and without fur of 32 layers, the temple (scene 1) with and without
// its two fires and its dust, as the production sets them up.
void BM_SceneEffects(benchmark::State& state) {
  const std::vector<DescribedScene> described = ProductionScenes();
  sceneTables = {};
  SeedRandom(1);
  const bool on = state.range(1) != 0;
  Scene& scene = LoadDescribed(described.at(static_cast<size_t>(state.range(0))));
  const GLuint texture = PlainTexture();
  for (SceneObject& object : scene.objects) object.texture = texture;
  if (on && state.range(0) == 0) {
    SceneObject& planet = scene.objects.at(0);
    planet.furOn = 1;
    planet.furTexture = texture;
    planet.furEnv = GL_MODULATE;
    planet.furLayers = 32;
    planet.furLength = 0.12f;
    planet.furTime = 30;
  }
  if (on && state.range(0) == 1) {
    for (const char* light : {"Fire1", "Fire2"}) {
      ParticleSystem& fire = scene.particleSystems.emplace_back();
      CreateParticleSystem(fire, FireSetup(150));
      fire.name = light;
      fire.texture = texture;
    }
    ParticleSetup dust = FireSetup(60);
    dust.randomPosition = 20;
    ParticleSystem& system = scene.particleSystems.emplace_back();
    CreateParticleSystem(system, dust);
    system.texture = texture;
  }
  int32_t time = 0;
  int32_t shells = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, time, time - 1);
    glFinish();
    shells = on && state.range(0) == 0 ? FurShellCount(scene.objects.at(0)) : 0;
    ++time;
  }
  state.SetLabel(scene.name + (on ? (state.range(0) == 0 ? " with fur, " + std::to_string(shells) + " shells"
                                                          : " with fires and dust")
                                  : " plain"));
}
BENCHMARK(BM_SceneEffects)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(800, 600);
  glutCreateWindow("bench_render");
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  SetMessageBatchMode(true);
  ProbeGlCapabilities();
  SetDisplaySize(800, 600);
  SetGlDefaults();
  SetArrayDefaults();
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, kAspectRatio, kNearPlane, kFarPlane);
  glMatrixMode(GL_MODELVIEW);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
