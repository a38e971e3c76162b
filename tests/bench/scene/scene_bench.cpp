// Loading a 20,000-face mesh, and the hashed normal and edge passes against the pairwise
// reference on the same meshes.
#include <benchmark/benchmark.h>

#include "degenerate_meshes.h"
#include "procedural_meshes.h"
#include "quadratic_reference.h"
#include "scene/three_ds_loader.h"

namespace {

// A grid of cells x cells quads: 2 cells^2 faces, split along no seams.
SceneObject GridObject(int cells) {
  const WriterMesh mesh = MakeGrid("G", 10, cells, 1, 5);
  std::vector<Face> faces;
  for (const auto& f : mesh.faces) faces.push_back({f[0], f[1], f[2]});
  return MakeObject(mesh.vertices, faces);
}

void BM_Load3dsMesh20000Faces(benchmark::State& state) {
  WriterScene written;
  written.meshes.push_back(MakeGrid("LAND", 100, 100, 3, 1));  // 20,000 faces
  const std::vector<uint8_t> bytes = Write3ds(written);
  for (auto _ : state) {
    Scene scene;
    Load3dsSceneFromBytes(bytes.data(), bytes.size(), "LAND.3DS", scene);
    benchmark::DoNotOptimize(scene.objects[0].normals.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Load3dsMesh20000Faces)->Unit(benchmark::kMillisecond);

// A keyframer of 20,000 dummy nodes, ten levels deep, each node climbing back up to its level:
// the hierarchy rule looks objects up by name for every node.
void BM_Load3dsDummyHierarchy(benchmark::State& state) {
  WriterScene written;
  for (int i = 0; i < 20000; ++i) {
    WriterNode node;
    node.name = "$$$DUMMY";
    node.instanceName = "D" + std::to_string(i);
    const int level = i % 10;
    node.parentId = level == 0 ? 65535 : static_cast<uint16_t>(i - 1);
    written.nodes.push_back(node);
  }
  const std::vector<uint8_t> bytes = Write3ds(written);
  for (auto _ : state) {
    Scene scene;
    Load3dsSceneFromBytes(bytes.data(), bytes.size(), "NODES.3DS", scene);
    benchmark::DoNotOptimize(scene.objects.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Load3dsDummyHierarchy)->Unit(benchmark::kMillisecond);

// Each pass on three shapes: a grid (a plain mesh), a fan (every face meets at one centre) and
// one triangle repeated (a shadow caster exported with its faces stacked). The pairwise rows
// run at sizes it can finish; compare rows of one size for the ratio.
void BM_NormalsHashed(benchmark::State& state, SceneObject (*make)(int)) {
  SceneObject object = make(static_cast<int>(state.range(0)));
  for (auto _ : state) ComputeNormals(object);
  state.counters["faces"] = object.faceCount;
}
void BM_NormalsPairwise(benchmark::State& state, SceneObject (*make)(int)) {
  SceneObject object = make(static_cast<int>(state.range(0)));
  for (auto _ : state) ReferenceNormals(object);
  state.counters["faces"] = object.faceCount;
}
BENCHMARK_CAPTURE(BM_NormalsHashed, grid, GridObject)->Arg(20)->Arg(40)->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalsPairwise, grid, GridObject)->Arg(20)->Arg(40)->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalsHashed, fan, FanMesh)->Arg(4000)->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalsPairwise, fan, FanMesh)->Arg(4000)->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalsHashed, identical, IdenticalFacesMesh)->Arg(65535)
    ->Unit(benchmark::kMillisecond);

void BM_EdgesHashed(benchmark::State& state, SceneObject (*make)(int)) {
  SceneObject object = make(static_cast<int>(state.range(0)));
  for (auto _ : state) BuildEdgeList(object);
  state.counters["faces"] = object.faceCount;
}
void BM_EdgesPairwise(benchmark::State& state, SceneObject (*make)(int)) {
  SceneObject object = make(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReferenceEdges(object));
  state.counters["faces"] = object.faceCount;
}
BENCHMARK_CAPTURE(BM_EdgesHashed, grid, GridObject)->Arg(10)->Arg(20)->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgesPairwise, grid, GridObject)->Arg(10)->Arg(20)->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgesHashed, fan, FanMesh)->Arg(1000)->Arg(4000)->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgesPairwise, fan, FanMesh)->Arg(1000)->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgesHashed, identical, IdenticalFacesMesh)->Arg(100)->Arg(400)->Arg(65535)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EdgesPairwise, identical, IdenticalFacesMesh)->Arg(100)->Arg(400)
    ->Unit(benchmark::kMillisecond);

}  // namespace
