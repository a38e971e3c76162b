#include "render/terrain_mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/draw_object.h"
#include "scene/scene_tables.h"

namespace {

struct TerrainBuild {
  Terrain& terrain;
  SceneObject& mesh;
  Vec3 eye;
  const WindowProjection& view;
  float detail;  // C of the terrain's detail level

  // Node centres wrap, so the neighbours of border nodes are those on the opposite side.
  uint8_t& Flag(int32_t x, int32_t y) {
    return terrain.nodeFlags[static_cast<size_t>(y & (terrain.height - 1)) * terrain.width + (x & (terrain.width - 1))];
  }
  float X(int32_t x) const { return (static_cast<float>(x) / terrain.width - 0.5f) * terrain.lodParams[0]; }
  float Y(int32_t y) const { return (static_cast<float>(y) / terrain.height - 0.5f) * terrain.lodParams[1]; }
  int Height(int32_t x, int32_t y) const {
    return terrain.heightMap[static_cast<size_t>(y & (terrain.height - 1)) * terrain.width + (x & (terrain.width - 1))];
  }
  Vec3 Position(int32_t x, int32_t y) const {
    return {X(x), Y(y), static_cast<float>(Height(x, y)) / 255.0f * terrain.lodParams[2]};
  }
};

// All eight corners of the node's box beyond one side of the view.
bool NodeOutsideView(const TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh) {
  std::array<Vec3, 8> corners{};
  for (int corner = 0; corner < 8; ++corner)
    corners[corner] = {b.X(corner & 1 ? cx + hw : cx - hw), b.Y(corner & 2 ? cy + hh : cy - hh),
                       corner & 4 ? b.terrain.lodParams[2] : 0.0f};
  return BoxOutsideView(b.view, corners);
}

void RefineTerrain(TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh) {
  uint8_t& flag = b.Flag(cx, cy);
  flag = kNodeLeaf;
  if (hw <= 1 || hh <= 1) return;
  const Vec3 d = b.eye - Vec3{b.X(cx), b.Y(cy), 0.0f};
  const float l = 2.0f * static_cast<float>(hw);
  const float roughness = b.terrain.roughnessMap[static_cast<size_t>(cy) * b.terrain.width + cx];
  const float t = std::max(1.0f, roughness * kTerrainRoughnessWeight / l);
  if (Length(d) > b.detail * l * t) return;
  const bool midSized = hw < b.terrain.width / 8 && hh < b.terrain.height / 8 && hw >= 3 && hh >= 3;
  if (midSized && NodeOutsideView(b, cx, cy, hw, hh)) {
    flag = kNodeCulled;
    return;
  }
  flag = kNodeSplit;
  const int32_t qw = hw / 2, qh = hh / 2;
  RefineTerrain(b, cx - qw, cy - qh, qw, qh);
  RefineTerrain(b, cx - qw, cy + qh, qw, qh);
  RefineTerrain(b, cx + qw, cy + qh, qw, qh);
  RefineTerrain(b, cx + qw, cy - qh, qw, qh);
}

struct Side {
  int32_t dx, dy;
};
// Below, right, above, left: the order in which a leaf's sides are emitted.
constexpr std::array<Side, 4> kSides = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// A same-size neighbour inside the map that is split and has a split child along the shared side:
// its edge would have vertices this leaf's side does not.
bool NeighbourTooFine(TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh, Side side) {
  const int32_t nx = cx + 2 * hw * side.dx, ny = cy + 2 * hh * side.dy;
  if (nx < 0 || ny < 0 || nx >= b.terrain.width || ny >= b.terrain.height) return false;
  if (b.Flag(nx, ny) != kNodeSplit) return false;
  const int32_t qw = hw / 2, qh = hh / 2;
  const int32_t ax = side.dx != 0 ? nx - side.dx * qw : nx - qw;
  const int32_t ay = side.dy != 0 ? ny - side.dy * qh : ny - qh;
  const int32_t bx = side.dx != 0 ? ax : nx + qw;
  const int32_t by = side.dy != 0 ? ay : ny + qh;
  return b.Flag(ax, ay) == kNodeSplit || b.Flag(bx, by) == kNodeSplit;
}

// The refinement alone can leave a leaf beside nodes two or more levels finer, whose extra
// vertices on the shared side would open cracks. Such leaves are split until no pair of
// neighbours differs by more than one level. Returns whether anything was split.
bool BalanceTerrain(TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh) {
  uint8_t& flag = b.Flag(cx, cy);
  const int32_t qw = hw / 2, qh = hh / 2;
  if (flag == kNodeSplit) {
    bool changed = BalanceTerrain(b, cx - qw, cy - qh, qw, qh);
    changed = BalanceTerrain(b, cx - qw, cy + qh, qw, qh) || changed;
    changed = BalanceTerrain(b, cx + qw, cy + qh, qw, qh) || changed;
    return BalanceTerrain(b, cx + qw, cy - qh, qw, qh) || changed;
  }
  if (flag != kNodeLeaf || hw <= 1 || hh <= 1) return false;
  const bool tooCoarse = std::any_of(kSides.begin(), kSides.end(),
                                     [&](Side side) { return NeighbourTooFine(b, cx, cy, hw, hh, side); });
  if (!tooCoarse) return false;
  flag = kNodeSplit;
  b.Flag(cx - qw, cy - qh) = b.Flag(cx - qw, cy + qh) = kNodeLeaf;
  b.Flag(cx + qw, cy + qh) = b.Flag(cx + qw, cy - qh) = kNodeLeaf;
  return true;
}

void GrowMesh(Terrain& terrain, SceneObject& mesh) {
  if (terrain.vertexCapacity <= mesh.vertexCount + 10) terrain.vertexCapacity += kTerrainGrowth;
  if (terrain.faceCapacity <= mesh.faceCount + 10) terrain.faceCapacity += kTerrainGrowth;
  const size_t vertices = static_cast<size_t>(terrain.vertexCapacity);
  if (mesh.vertices.size() < vertices) mesh.vertices.resize(vertices);
  if (mesh.texCoords.size() < vertices) mesh.texCoords.resize(vertices);
  if (mesh.normals.size() < vertices) mesh.normals.resize(vertices, Vec3{0.0f, 0.0f, 1.0f});
  const size_t faces = static_cast<size_t>(terrain.faceCapacity);
  if (mesh.faces.size() < faces) mesh.faces.resize(faces);
  if (mesh.faceNormals.size() < faces) mesh.faceNormals.resize(faces);
  if (mesh.faceFlags.size() < faces) mesh.faceFlags.resize(faces);
  // A bumped landscape's passes read these per vertex as well.
  if (mesh.bumpMapOn && mesh.bumpTexCoords.size() < vertices) mesh.bumpTexCoords.resize(vertices);
  if (mesh.bumpMapOn && mesh.tangents.size() < vertices) mesh.tangents.resize(vertices);
}

// Corners of a leaf's fan: centre, then around from south-west.
enum FanVertex { kC, kSW, kS, kSE, kE, kNE, kN, kNW, kW };

void EmitLeaf(TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh) {
  SceneObject& mesh = b.mesh;
  GrowMesh(b.terrain, mesh);
  const int32_t xs[9] = {cx, cx - hw, cx, cx + hw, cx + hw, cx + hw, cx, cx - hw, cx - hw};
  const int32_t ys[9] = {cy, cy - hh, cy - hh, cy - hh, cy, cy + hh, cy + hh, cy + hh, cy};
  const int32_t base = mesh.vertexCount;
  for (int i = 0; i < 9; ++i) {
    mesh.vertices[base + i] = b.Position(xs[i], ys[i]);
    mesh.texCoords[base + i] = {static_cast<float>(xs[i]) / b.terrain.width,
                                static_cast<float>(ys[i]) / b.terrain.height};
  }
  mesh.vertexCount += 9;
  // Per side: its first corner, its midpoint and its last corner, counter-clockwise seen from above.
  constexpr int kSideCorners[4][3] = {{kSW, kS, kSE}, {kSE, kE, kNE}, {kNE, kN, kNW}, {kNW, kW, kSW}};
  for (int s = 0; s < 4; ++s) {
    const int* corner = kSideCorners[s];
    auto face = [&](int v1, int v2) { mesh.faces[mesh.faceCount++] = {base + kC, base + v1, base + v2}; };
    // An unvisited neighbour of this size is coarser: its side has no vertex at the midpoint.
    if (b.Flag(cx + 2 * hw * kSides[s].dx, cy + 2 * hh * kSides[s].dy) == kNodeUnvisited) {
      face(corner[0], corner[2]);
    } else {
      face(corner[0], corner[1]);
      face(corner[1], corner[2]);
    }
  }
}

void PlaceInstance(TerrainBuild& b, int32_t cx, int32_t cy) {
  Terrain& terrain = b.terrain;
  const uint8_t placed = terrain.placementMap[static_cast<size_t>(cy) * terrain.width + cx];
  // The record holds a fixed number of instances a frame; further marked nodes stay empty.
  if (placed == 0 || terrain.instanceCount >= kMaxTerrainInstances) return;
  TerrainInstance& instance = terrain.instances[terrain.instanceCount++];
  instance.objectIndex = placed - 1;
  instance.angle = 1.4f * static_cast<float>(b.Height(cx, cy));
  instance.position = b.Position(cx, cy);
}

void EmitTerrain(TerrainBuild& b, int32_t cx, int32_t cy, int32_t hw, int32_t hh) {
  const uint8_t flag = b.Flag(cx, cy);
  if (flag == kNodeLeaf) EmitLeaf(b, cx, cy, hw, hh);
  if (flag != kNodeSplit) return;
  PlaceInstance(b, cx, cy);
  const int32_t qw = hw / 2, qh = hh / 2;
  EmitTerrain(b, cx - qw, cy - qh, qw, qh);
  EmitTerrain(b, cx - qw, cy + qh, qw, qh);
  EmitTerrain(b, cx + qw, cy + qh, qw, qh);
  EmitTerrain(b, cx + qw, cy - qh, qw, qh);
}

}  // namespace

bool TerrainDrawable(const Terrain& terrain) {
  const auto& scenes = sceneTables.sceneTable;
  const bool sizes = terrain.width >= 2 && terrain.height >= 2 && (terrain.width & (terrain.width - 1)) == 0 &&
                     (terrain.height & (terrain.height - 1)) == 0;
  if (!sizes || terrain.detailLevel < 0 || terrain.detailLevel >= kTerrainDetailLevels) return false;
  const size_t cells = static_cast<size_t>(terrain.width) * static_cast<size_t>(terrain.height);
  if (terrain.heightMap.size() != cells || terrain.roughnessMap.size() != cells ||
      terrain.placementMap.size() != cells)
    return false;
  if (terrain.sceneIndex < 0 || static_cast<size_t>(terrain.sceneIndex) >= scenes.size()) return false;
  const Scene& scene = scenes[terrain.sceneIndex];
  return terrain.objectIndex >= 0 && static_cast<size_t>(terrain.objectIndex) < scene.objects.size();
}

void BuildTerrainMesh(Terrain& terrain, SceneObject& mesh, Vec3 eye, const WindowProjection& view) {
  terrain.nodeFlags.assign(static_cast<size_t>(terrain.width) * terrain.height, kNodeUnvisited);
  mesh.vertexCount = 0;
  mesh.faceCount = 0;
  terrain.instanceCount = 0;
  TerrainBuild b{terrain, mesh, eye, view, kTerrainDetail[terrain.detailLevel]};
  const int32_t hw = terrain.width / 2, hh = terrain.height / 2;
  RefineTerrain(b, hw, hh, hw, hh);
  while (BalanceTerrain(b, hw, hh, hw, hh)) {
  }
  EmitTerrain(b, hw, hh, hw, hh);
}

namespace {

void DrawBlendAware(SceneObject& object, const Scene& scene, int32_t time) {
  if (object.blended) {
    glEnable(GL_BLEND);
    glBlendFunc(object.blendSrc, object.blendDst);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
  }
  DrawObject(object, scene, time, ObjectLights{});
  if (object.blended) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
}

}  // namespace

void DrawTerrain(Terrain& terrain, int32_t time, const SceneCamera& camera) {
  if (!TerrainDrawable(terrain)) return;
  Scene& scene = sceneTables.sceneTable[terrain.sceneIndex];
  SceneObject& mesh = scene.objects[terrain.objectIndex];
  BuildTerrainMesh(terrain, mesh, camera.eye, ReadWindowProjection());
  glPushMatrix();
  mesh.drawn = 0;  // the mesh is built for the view: no box to cull by
  DrawBlendAware(mesh, scene, time);
  glPopMatrix();
  // The landscape object is the scene's last; it is never placed.
  const int32_t placeable = static_cast<int32_t>(scene.objects.size()) - 1;
  for (int32_t i = 0; i < terrain.instanceCount; ++i) {
    const TerrainInstance& instance = terrain.instances[i];
    if (instance.objectIndex < 0 || instance.objectIndex >= placeable) continue;
    glPushMatrix();
    glTranslatef(instance.position.x, instance.position.y, instance.position.z);
    glRotatef(instance.angle, 0, 0, 1);
    DrawBlendAware(scene.objects[instance.objectIndex], scene, time);
    glPopMatrix();
  }
}
