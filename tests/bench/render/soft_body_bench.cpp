// SimulateSoftBody time per node per pass on geospheres of 12 to 642 nodes, falling freely and
// resting on a box collider (every pass retried), a degenerate body (all nodes coincident, huge
// stiffness), and RebuildFlexMesh per frame:
//   build/tests/bench/render/bench_soft_body
#include <benchmark/benchmark.h>

#include "data/random.h"
#include "procedural_meshes.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"
#include "scene/soft_body.h"

namespace {

SceneObject Geosphere(int subdivisions, float edgePoints, float stiffness, Vec3 centre) {
  const WriterMesh mesh = MakeGeosphere("Blob", 1, subdivisions);
  SceneObject blob;
  blob.name = mesh.name;
  for (Vec3 v : mesh.vertices) blob.vertices.push_back(v + centre);
  for (const auto& f : mesh.faces) blob.faces.push_back({f[0], f[1], f[2]});
  blob.vertexCount = static_cast<int32_t>(blob.vertices.size());
  blob.faceCount = static_cast<int32_t>(blob.faces.size());
  blob.texCoords.resize(blob.vertexCount);
  blob.flexOn = 1;
  ComputeNormals(blob);
  BuildEdgeList(blob);
  SetUpFlexibleObject(blob, {stiffness, 3, 0.6f, 1, 0.5f, 0, 0, -0.3f, 0.02f, 0.25f, edgePoints});
  return blob;
}

// A plinth whose top is at z = 0 and the body, its lowest node resting there or high above it.
Scene BodyScene(int subdivisions, bool resting, float stiffness = 300) {
  Scene scene;
  SceneObject& plinth = scene.objects.emplace_back();
  plinth.name = "Plinth";
  plinth.boxCorners = BoxCorners({-3, -3, -2}, {3, 3, 0});
  scene.objects.push_back(Geosphere(subdivisions, 5, stiffness, {0, 0, resting ? 1.01f : 10.0f}));
  return scene;
}

void ReportPerNode(benchmark::State& state, const Scene& scene) {
  const double nodes = scene.objects[1].flexBlocks[0].controlVertexCount;
  state.counters["nodes"] = nodes;
  state.counters["per_node_pass"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SimulateFalling(benchmark::State& state) {
  SeedRandom(1);
  Scene scene = BodyScene(static_cast<int>(state.range(0)), false);
  const Scene start = scene;
  int64_t passes = 0;
  for (auto _ : state) {
    // Restart before the body reaches the plinth, so every pass is a free step.
    if (++passes % 2000 == 0) scene = start;
    SimulateSoftBody(scene, 1, 1, 0.005f);
  }
  ReportPerNode(state, scene);
}
BENCHMARK(BM_SimulateFalling)->DenseRange(0, 3);

void BM_SimulateResting(benchmark::State& state) {
  SeedRandom(1);
  Scene scene = BodyScene(static_cast<int>(state.range(0)), true);
  for (auto _ : state) SimulateSoftBody(scene, 1, 1, 0.005f);
  ReportPerNode(state, scene);
}
BENCHMARK(BM_SimulateResting)->DenseRange(0, 3);

void BM_SimulateDegenerate(benchmark::State& state) {
  SeedRandom(1);
  Scene scene = BodyScene(1, false, 1e30f);
  for (Vec3& v : scene.objects[1].flexBlocks[0].controlVertices) v = {0, 0, 10};
  for (auto _ : state) SimulateSoftBody(scene, 1, 1, 0.005f);
  ReportPerNode(state, scene);
}
BENCHMARK(BM_SimulateDegenerate);

void BM_RebuildFlexMesh(benchmark::State& state) {
  SceneObject blob = Geosphere(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)), 300, {});
  for (auto _ : state) {
    RebuildFlexMesh(blob);
    benchmark::DoNotOptimize(blob.normals.data());
  }
  state.counters["faces"] = blob.faceCount;
  state.counters["per_face"] = benchmark::Counter(blob.faceCount, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_RebuildFlexMesh)->Args({1, 5})->Args({1, 7})->Args({2, 5})->Args({3, 5});

}  // namespace
