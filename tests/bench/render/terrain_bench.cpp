// The landscape mesh: CPU time of building it (BM_BuildTerrainMesh) and of building and drawing it
// with glFinish (BM_DrawTerrain), against the triangles emitted, for maps of 256 and 1024 cells a
// side at the same cell size, a viewer at several heights, and two degenerate maps: flat (no
// roughness, refined by distance alone) and white noise, every cell a random byte (rough everywhere).
// Runs in bench_render (see render_bench.cpp for the command).
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include "data/random.h"
#include "render/terrain_mesh.h"
#include "scene/scene_tables.h"
#include "scene/terrain_definitions.h"
#include "textures/texture_generator.h"

namespace {

enum MapKind { kGenerated, kFlat, kNoise };
constexpr float kCellSize = 0.5f;  // world units per cell, the production's valley has about this

Terrain& MakeTerrain(int32_t size, int32_t kind) {
  sceneTables = {};
  Terrain& terrain = sceneTables.terrainTable.emplace_back();
  terrain.name = "BENCH";
  terrain.width = terrain.height = size;
  terrain.detailLevel = 2;
  terrain.lodParams = {size * kCellSize, size * kCellSize, 14};
  const size_t cells = static_cast<size_t>(size) * size;
  terrain.roughnessMap.assign(cells, 0);
  terrain.placementMap.assign(cells, 0);
  if (kind == kGenerated) {
    SeedRandom(1);
    generatorState.randomState = 12345;
    GenerateHeights(terrain, 0.1f);
    EndCanvas();
  } else {
    SeedRandom(1);
    terrain.heightMap.assign(cells, 0);
    for (size_t i = 0; kind == kNoise && i < cells; ++i) terrain.heightMap[i] = static_cast<uint8_t>(RandomInt(256));
  }
  BuildRoughnessMap(terrain);
  Scene& scene = sceneTables.sceneTable.emplace_back();
  InitScene(scene, "BENCH");
  terrain.sceneIndex = 0;
  terrain.objectIndex = AddSceneObject(scene, "BENCH");
  return terrain;
}

// Looking north over the map from its south part, eye at the given height.
SceneCamera ViewFrom(float eyeHeight) {
  SceneCamera camera;
  camera.eye = {0, -20, eyeHeight};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, 0, 10, 0, 0, 0, 1);
  return camera;
}

const char* const kKindNames[] = {"generated", "flat", "noise"};

void Label(benchmark::State& state, const Terrain& terrain) {
  const SceneObject& mesh = sceneTables.sceneTable[0].objects[terrain.objectIndex];
  state.SetLabel(std::string(kKindNames[state.range(2)]) + " " + std::to_string(terrain.width) + ", eye at " +
                 std::to_string(state.range(1)));
  state.counters["triangles"] = mesh.faceCount;
  state.SetItemsProcessed(state.iterations() * mesh.faceCount);
}

void BM_BuildTerrainMesh(benchmark::State& state) {
  Terrain& terrain = MakeTerrain(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  const SceneCamera camera = ViewFrom(static_cast<float>(state.range(1)));
  const WindowProjection view = ReadWindowProjection();
  SceneObject& mesh = sceneTables.sceneTable[0].objects[terrain.objectIndex];
  for (auto _ : state) BuildTerrainMesh(terrain, mesh, camera.eye, view);
  Label(state, terrain);
}

void BM_DrawTerrain(benchmark::State& state) {
  Terrain& terrain = MakeTerrain(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(2)));
  const SceneCamera camera = ViewFrom(static_cast<float>(state.range(1)));
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawTerrain(terrain, 0, camera);
    glFinish();
  }
  Label(state, terrain);
}

void Arguments(benchmark::internal::Benchmark* b) {
  for (int64_t size : {256, 1024})
    for (int64_t height : {4, 16, 48}) b->Args({size, height, kGenerated});
  for (int64_t kind : {kFlat, kNoise})
    for (int64_t size : {256, 1024}) b->Args({size, 16, kind});
}

BENCHMARK(BM_BuildTerrainMesh)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTerrain)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

}  // namespace
