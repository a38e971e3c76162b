// The landscape mesh built from terrain records made here: refinement by distance and roughness,
// the detail table, view culling, stitching of neighbours, the placed objects, and the landscape
// drawn through RenderScene.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "data/random.h"
#include "render/render_scene.h"
#include "render/terrain_mesh.h"
#include "render_fixture.h"
#include "scene/mesh_view.h"
#include "scene/terrain_definitions.h"

namespace {

// One unit per cell, heights up to 16 units; the landscape object is added to the last scene, or
// to a new one.
Terrain& MakeTerrain(int32_t size, int32_t detailLevel, int heightRange, bool newScene = true) {
  Terrain& terrain = sceneTables.terrainTable.emplace_back();
  terrain.width = terrain.height = size;
  terrain.detailLevel = detailLevel;
  terrain.lodParams = {static_cast<float>(size), static_cast<float>(size), 16};
  const size_t cells = static_cast<size_t>(size) * size;
  terrain.heightMap.resize(cells);
  SeedRandom(7);
  for (uint8_t& h : terrain.heightMap) h = static_cast<uint8_t>(RandomInt(heightRange + 1));
  terrain.roughnessMap.assign(cells, 0);
  terrain.placementMap.assign(cells, 0);
  BuildRoughnessMap(terrain);
  if (newScene) InitScene(sceneTables.sceneTable.emplace_back(), "LAND");
  Scene& scene = sceneTables.sceneTable.back();
  terrain.sceneIndex = static_cast<int32_t>(sceneTables.sceneTable.size()) - 1;
  terrain.objectIndex = AddSceneObject(scene, "LAND");
  return terrain;
}

SceneObject& Mesh(const Terrain& terrain) {
  return sceneTables.sceneTable[terrain.sceneIndex].objects[terrain.objectIndex];
}

// A view that holds the whole map, so that no node is culled.
WindowProjection WholeView() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-1e4, 1e4, -1e4, 1e4, -1e4, 1e4);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const WindowProjection view = ReadWindowProjection();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return view;
}

Vec3 Above(const Terrain& terrain, float height) { return {0, 0, height * terrain.width}; }

int32_t CountFlags(const Terrain& terrain, uint8_t flag) {
  return static_cast<int32_t>(std::count(terrain.nodeFlags.begin(), terrain.nodeFlags.end(), flag));
}

using CellPoint = std::pair<int, int>;

CellPoint CellOf(const Terrain& terrain, const TexCoord& t) {
  return {static_cast<int>(std::lround(t.u * terrain.width)), static_cast<int>(std::lround(t.v * terrain.height))};
}

// Inside the map every triangle edge must be the reverse of exactly one edge of a neighbouring
// triangle; an edge that meets several shorter ones (a T-junction) opens a crack.
std::vector<std::string> Cracks(const Terrain& terrain) {
  const SceneObject& mesh = Mesh(terrain);
  std::map<std::pair<CellPoint, CellPoint>, int> directed;
  for (int32_t f = 0; f < mesh.faceCount; ++f)
    for (int k = 0; k < 3; ++k)
      ++directed[{CellOf(terrain, mesh.texCoords[mesh.faces[f][k]]),
                  CellOf(terrain, mesh.texCoords[mesh.faces[f][(k + 1) % 3]])}];
  auto onBorder = [&](CellPoint a, CellPoint b) {
    return (a.first == b.first && (a.first == 0 || a.first == terrain.width)) ||
           (a.second == b.second && (a.second == 0 || a.second == terrain.height));
  };
  std::vector<std::string> cracks;
  for (const auto& [edge, count] : directed) {
    if (onBorder(edge.first, edge.second)) continue;
    const auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1)
      cracks.push_back("(" + std::to_string(edge.first.first) + "," + std::to_string(edge.first.second) + ")-(" +
                       std::to_string(edge.second.first) + "," + std::to_string(edge.second.second) + ")");
  }
  return cracks;
}

class TerrainMesh : public RenderFixture {};

TEST_F(TerrainMesh, ViewerFarAboveMakesTheRootOneFanOfEightTriangles) {
  Terrain& terrain = MakeTerrain(64, 2, 255);
  BuildTerrainMesh(terrain, Mesh(terrain), Above(terrain, 1000), WholeView());
  EXPECT_EQ(Mesh(terrain).vertexCount, 9);
  EXPECT_EQ(Mesh(terrain).faceCount, 8);
  EXPECT_EQ(CountFlags(terrain, kNodeLeaf), 1);
  EXPECT_EQ(Mesh(terrain).vertices[0].x, 0.0f);  // the centre first, in scene space
  EXPECT_EQ(Mesh(terrain).vertices[1].x, -32.0f);
  EXPECT_EQ(Mesh(terrain).vertices[1].y, -32.0f);
  EXPECT_TRUE(Cracks(terrain).empty());
}

// On a flat map (roughness 0) a node splits exactly when the viewer is within C x its size.
TEST_F(TerrainMesh, FlatMapRefinesByDistanceAlone) {
  Terrain& terrain = MakeTerrain(64, 0, 0);
  const Vec3 eye{-20, 10, 6};
  BuildTerrainMesh(terrain, Mesh(terrain), eye, WholeView());
  int checked = 0;
  for (int32_t hw = 32; hw >= 2; hw /= 2)
    for (int32_t cy = hw; cy < 64; cy += 2 * hw)
      for (int32_t cx = hw; cx < 64; cx += 2 * hw) {
        const uint8_t flag = terrain.nodeFlags[cy * 64 + cx];
        if (flag == kNodeUnvisited) continue;
        const float distance = Length(eye - Vec3{cx - 32.0f, cy - 32.0f, 0});
        EXPECT_EQ(flag == kNodeSplit, distance <= 1.5f * 2 * hw) << cx << "," << cy << " half size " << hw;
        ++checked;
      }
  EXPECT_GT(checked, 20);
  EXPECT_GT(CountFlags(terrain, kNodeSplit), 3);
}

// The root of a 64-cell map splits within C x 64 units: 96 for level 0, 288 for level 4.
TEST_F(TerrainMesh, DetailLevelFourRefinesThreeTimesAsFarAsLevelZero) {
  struct Case {
    int32_t level;
    float distance;
    bool rootSplits;
  };
  for (const Case& c : {Case{0, 95, true}, Case{0, 97, false}, Case{4, 95, true}, Case{4, 287, true},
                        Case{4, 289, false}, Case{2, 191, true}, Case{2, 193, false}}) {
    sceneTables = {};
    Terrain& terrain = MakeTerrain(64, c.level, 0);
    BuildTerrainMesh(terrain, Mesh(terrain), {0, 0, c.distance}, WholeView());
    EXPECT_EQ(terrain.nodeFlags[32 * 64 + 32] == kNodeSplit, c.rootSplits) << c.level << " at " << c.distance;
  }
}

TEST_F(TerrainMesh, RoughRegionsRefineFartherThanFlatOnes) {
  Terrain& flat = MakeTerrain(128, 1, 0);
  BuildTerrainMesh(flat, Mesh(flat), {0, 0, 40}, WholeView());
  // Read before the next terrain is added: that may move the table and with it `flat`.
  const int32_t flatFaces = Mesh(flat).faceCount;
  Terrain& rough = MakeTerrain(128, 1, 255);
  BuildTerrainMesh(rough, Mesh(rough), {0, 0, 40}, WholeView());
  EXPECT_GT(Mesh(rough).faceCount, 2 * flatFaces);
}

TEST_F(TerrainMesh, NeighboursOfDifferentSizeShareTheirVertices) {
  struct Case {
    int32_t size, level, heightRange;
    Vec3 eye;
  };
  for (const Case& c : {Case{64, 0, 0, {-20, 10, 6}}, Case{64, 4, 255, {0, 0, 20}}, Case{128, 1, 60, {-60, -60, 2}},
                        Case{256, 2, 255, {30, -90, 10}}, Case{256, 4, 10, {-120, 120, 1}},
                        Case{128, 0, 255, {0, 0, 150}}}) {
    sceneTables = {};
    Terrain& terrain = MakeTerrain(c.size, c.level, c.heightRange);
    BuildTerrainMesh(terrain, Mesh(terrain), c.eye, WholeView());
    const std::vector<std::string> cracks = Cracks(terrain);
    EXPECT_TRUE(cracks.empty()) << c.size << " level " << c.level << ": " << cracks.size() << " edges, first "
                                << (cracks.empty() ? "" : cracks[0]);
    EXPECT_GT(Mesh(terrain).faceCount, 8);
  }
}
// More marked nodes than the record holds: the first ones are kept, the rest ignored.
TEST_F(TerrainMesh, PlacedObjectsStopAtTheRecordsCapacity) {
  LoadScene("scene OBJ/ROCKS.3DS\nbox Rock 0.5 0.5 0.5\n");
  Terrain& terrain = MakeTerrain(256, 4, 255, false);
  std::fill(terrain.placementMap.begin(), terrain.placementMap.end(), 1);
  BuildTerrainMesh(terrain, Mesh(terrain), {0, 0, 5}, WholeView());
  EXPECT_GT(CountFlags(terrain, kNodeSplit), kMaxTerrainInstances);
  EXPECT_EQ(terrain.instanceCount, kMaxTerrainInstances);
  EXPECT_EQ(terrain.instances[0].objectIndex, 0);
  EXPECT_EQ(terrain.instances[0].position.x, 0.0f);  // the root's centre comes first
  // The mesh outgrew its first arrays, and every face still names vertices that exist.
  const SceneObject& mesh = Mesh(terrain);
  EXPECT_GT(mesh.vertexCount, 7500);
  EXPECT_LE(static_cast<size_t>(mesh.vertexCount), mesh.vertices.size());
  for (int32_t f = 0; f < mesh.faceCount; ++f)
    for (int32_t v : mesh.faces[f]) ASSERT_LT(v, mesh.vertexCount);
}

// Every array a pass reads grows with the mesh, the bump passes' ones too.
TEST_F(TerrainMesh, TheMeshStaysWholeAsItGrows) {
  for (const bool bumped : {false, true}) {
    sceneTables = {};
    Terrain& terrain = MakeTerrain(256, 4, 255);
    Mesh(terrain).bumpMapOn = bumped;
    BuildTerrainMesh(terrain, Mesh(terrain), {0, 0, 5}, WholeView());
    EXPECT_GT(Mesh(terrain).vertexCount, 7500);
    EXPECT_TRUE(MeshWhole(Mesh(terrain))) << bumped;
  }
}

// Extents and viewers from a hostile file: NaN distances split every node, yet the quadtree stops
// at half size 1, so the mesh is never larger than the map allows.
TEST_F(TerrainMesh, HostileExtentsAndViewersStayWithinTheMap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::array<float, 3> lod;
    Vec3 eye;
  };
  for (const Case& c : {Case{{nan, nan, nan}, {0, 0, 5}}, Case{{inf, -inf, inf}, {0, 0, 5}},
                        Case{{64, 64, 16}, {nan, 0, 0}}, Case{{0, 0, 0}, {0, 0, 0}},
                        Case{{-64, -64, -16}, {inf, 0, 0}}}) {
    sceneTables = {};
    Terrain& terrain = MakeTerrain(64, 4, 255);
    terrain.lodParams = c.lod;
    BuildTerrainMesh(terrain, Mesh(terrain), c.eye, WholeView());
    const SceneObject& mesh = Mesh(terrain);
    EXPECT_LE(mesh.faceCount, 8 * 32 * 32);  // one fan per leaf of half size 1 at most
    EXPECT_GT(mesh.faceCount, 0);
    for (int32_t f = 0; f < mesh.faceCount; ++f)
      for (int32_t v : mesh.faces[f]) ASSERT_LT(v, mesh.vertexCount);
  }
}

class TerrainDrawing : public TerrainMesh {
 protected:
  // A camera above the map looking down at its centre (straight down would leave no up direction);
  // a landscape of one white texel.
  Scene& Viewer(int placement) {
    LoadScene("scene OBJ/ROCKS.3DS\nbox Rock 4 4 4\n");
    Terrain& terrain = MakeTerrain(64, 2, 40, false);
    Mesh(terrain).texture = StripeTexture({0xFFFFFFFFu});
    std::fill(terrain.placementMap.begin(), terrain.placementMap.end(), placement);
    Scene& viewer = LoadScene("scene OBJ/VIEW.3DS\nbox Far 0.1 0.1 0.1\ncamera Cam 0 -20 25 0 0 0\n", "VIEW.3DS");
    viewer.objects[0].dummy = 1;
    viewer.lightingEnabled = 0;
    viewer.terrainIndex = 0;
    return viewer;
  }
};

TEST_F(TerrainDrawing, SceneNamingTheTerrainDrawsTheLandscapeAndRestoresState) {
  Scene& viewer = Viewer(0);
  glEnable(GL_CULL_FACE);
  RenderScene(viewer, 0, 0);
  EXPECT_GT(Brightness(kGlTestWidth / 2, kGlTestHeight / 2), 600);
  EXPECT_GT(Brightness(kGlTestWidth / 4, kGlTestHeight / 4), 600);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainDrawing, TranslucentLandscapeIsBlendedAndDepthWritesComeBack) {
  Scene& viewer = Viewer(0);
  Mesh(sceneTables.terrainTable[0]).blended = 1;
  Mesh(sceneTables.terrainTable[0]).blendSrc = GL_ONE;
  Mesh(sceneTables.terrainTable[0]).blendDst = GL_ZERO;
  RenderScene(viewer, 0, 0);
  EXPECT_GT(Brightness(kGlTestWidth / 2, kGlTestHeight / 2), 600);
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// Placement value 1 is the scene's first object; 2 would be the landscape itself, never placed.
TEST_F(TerrainDrawing, OnlyObjectsOtherThanTheLandscapeArePlaced) {
  struct Case {
    int placement;
    bool instancesDrawn;
  };
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{200, false}}) {
    sceneTables = {};
    Scene& viewer = Viewer(c.placement);
    renderState.statistics.objectsDrawn = 0;
    RenderScene(viewer, 0, 0);
    EXPECT_GT(sceneTables.terrainTable[0].instanceCount, 0);
    EXPECT_EQ(renderState.statistics.objectsDrawn > 1, c.instancesDrawn) << c.placement;
  }
}

}  // namespace
