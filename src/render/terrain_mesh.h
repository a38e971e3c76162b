// The landscape of a terrain, rebuilt every frame: a view-dependent quadtree over the height map
// (the viewer's distance and the node's roughness decide where it splits), nodes outside the view
// dropped, neighbours of different size stitched without cracks, and the objects of the
// terrain's scene placed at the nodes its placement map marks. The mesh and the placed objects
// are drawn through DrawObject. Reads the terrain and scene tables; GL state it changes is undone.
#pragma once

#include <array>
#include <cstdint>

#include "render/transforms.h"
#include "scene/scene_records.h"

// C per detail level: a node splits while the viewer is within C x its size (x its roughness).
constexpr std::array<float, kTerrainDetailLevels> kTerrainDetail = {1.5f, 2.25f, 3.0f, 3.75f, 4.5f};
// c2: how much a node's roughness counts against its size.
constexpr float kTerrainRoughnessWeight = 1.0f;
// Arrays of the landscape mesh grow by this much when a leaf would not fit.
constexpr int32_t kTerrainGrowth = 4096;

enum TerrainNodeFlag : uint8_t { kNodeLeaf = 0, kNodeSplit = 1, kNodeUnvisited = 128, kNodeCulled = 255 };

// False for a terrain refused at load (or a record without its maps, scene or mesh object).
bool TerrainDrawable(const Terrain& terrain);
// Rebuilds the landscape mesh, the node flags and the instances for a viewer at eye, culling
// against the window projection given.
void BuildTerrainMesh(Terrain& terrain, SceneObject& mesh, Vec3 eye, const WindowProjection& view);
// Builds for the current GL matrices and draws the landscape and the placed objects.
void DrawTerrain(Terrain& terrain, int32_t time, const SceneCamera& camera);
