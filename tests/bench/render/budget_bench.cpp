// One frame of the worst definition file of each kind that the production's budgets let through
// (base/production_budgets.h), loaded from a scratch folder as the engine loads it: particle
// systems filling the particle budget, a soft body and its fur history filling the vertex budget,
// a dense furred shadow caster with every COPY clone an axis may ask, the landscape cells, and a
// frame of RENDER commands naming every scene. The time per frame is what to compare with a
// second; rasterising is included (glFinish).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/resource.h"
#include "procedural_meshes.h"
#include "render/render_scene.h"
#include "render/scene_commands.h"
#include "scene/budgets.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "support/fixtures.h"
#include "textures/materials.h"

namespace {

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The sections of each worst file; every one names the scene OBJ\W.3DS (a dense ball, a box and
// a lamp) unless it brings its own.
struct WorstFile {
  const char* name;
  std::string text;
};

const std::string kParticles = "PARSYS=DUST,SPARK,1,1,1,0,0,0,0,0.01,0,0,0,0,100000,60,20,0.3,2,0.01,0,0\n";

const WorstFile kWorstFiles[] = {
    {"particles", "[3DS]\nSCENENAME=OBJ\\W.3DS\n" + Repeat(kParticles, 40)},
    {"soft body + fur history",
     "[3DS]\nSCENENAME=OBJ\\W.3DS\n[OBJS]\nCURRENTOBJ=BOX\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,16665\n"
     "FURMAP=SPARK,50,0.1,0.5,60,0,0,0\n"},
    {"clones of a furred shadow caster",
     "[3DS]\nSCENENAME=OBJ\\W.3DS\nSHADOW=1\n[OBJS]\nCURRENTOBJ=BALL\nSHADOW=1\nCOPY=6,1,6,1,6,1\n"
     "FURMAP=SPARK,50,0.1,0.5,60,0,0,0\n"},
    {"landscapes", Repeat("[LODTERRAIN]\nPARAM=HILLS,2048,1024,0.5,1,1,1,0,1,STONE,100,100,10,2\n[3DS]\n"
                          "SCENENAME=OBJ\\W.3DS\nLODTERRAIN=HILLS\n",
                          3)},
    {"RENDER naming every scene", Repeat("[3DS]\nSCENENAME=OBJ\\W.3DS\nSHADOW=1\n[OBJS]\nCURRENTOBJ=BALL\nSHADOW=1\n"
                                         "FURMAP=SPARK,50,0.1,0.5,60,0,0,0\n",
                                         255)},
};

void LoadWorstFile(const WorstFile& file) {
  const std::filesystem::path dir = ScratchDir("budget-bench");
  std::filesystem::current_path(dir);
  std::filesystem::create_directories(dir / "obj");
  WriterScene scene;
  scene.meshes.push_back(MakeSphere("Ball", 1, 64, 32));
  scene.meshes.push_back(MakeBox("Box", {1, 1, 1}));
  PlaceMesh(scene.meshes.back(), {3, 0, 0});
  scene.lights.push_back({"Lamp", {0, -10, 4}, {1, 1, 1}});
  scene.cameras.push_back({"Cam", {0, -14, 2}, {0, 0, 0}});
  Write3dsFile(scene, (dir / "obj" / "w.3ds").string());
  std::string crlf;
  for (char c : file.text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(dir / "script.ini", std::ios::binary) << crlf;
  AllocateLoadBuffer();
  ClearMaterials();
  sceneTables = {};
  AddMaterial("STONE", false, 0);
  AddMaterial("SPARK", false, 0);
  LoadSceneDefinitions("SCRIPT.INI");
  ReleaseLoadBuffer();
}

void BM_WorstFileFrame(benchmark::State& state) {
  const WorstFile& file = kWorstFiles[state.range(0)];
  LoadWorstFile(file);
  const BudgetUse use = sceneTables.budgetUse;
  state.SetLabel(file.name);
  const SceneTargets drawn = FindDrawnScenes("W.3DS");
  int32_t time = 1;
  for (auto _ : state) {
    StartBudgetFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    SceneRender(drawn, time, time - 1);
    glFinish();
    ++time;
  }
  state.counters["particles"] = static_cast<double>(use.particles);
  state.counters["mesh vertices"] = static_cast<double>(use.meshVertices);
  state.counters["landscape cells"] = static_cast<double>(use.terrainCells);
  state.counters["scenes"] = static_cast<double>(sceneTables.sceneTable.size());
}
BENCHMARK(BM_WorstFileFrame)
    ->DenseRange(0, static_cast<int>(std::size(kWorstFiles)) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
