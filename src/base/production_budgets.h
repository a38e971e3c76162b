// What one production may ask of the engine. Each limit of a single record (particles of one
// system, points of one curve, side of one landscape) still lets a small file multiply work
// without bound through the number of records, so these budgets hold over the whole production:
// memory that loading fills, and work that one displayed frame does. A file that asks for more
// is loaded up to the budget, and the first request that does not fit is named once on stderr
// with its file, line and the budget (scene/budgets.h keeps the account). The numbers are chosen
// so that the sample production stays far inside them (docs/budgets.md lists what it uses) and
// a file at a budget still plays at a frame a second or better (tests/bench/render/budget_bench.cpp).
#pragma once

#include <cstdint>

struct ProductionBudgets {
  // Display vertices of every soft body (its curved mesh) plus every copy of a display mesh that
  // fur keeps as its history, over all scenes.
  int64_t meshVertices = 1000000;
  // Particles over all particle systems of all scenes, at loading and when the timeline resizes
  // a system.
  int64_t particles = 250000;
  // Height-map cells (width x height) over all landscapes.
  int64_t terrainCells = 2 * 1024 * 1024;
  // Scenes drawn by SCENE3D RENDER in one displayed frame, over all layers and names.
  int32_t sceneRendersPerFrame = 16;
  // Faces one object draws in one frame through its COPY clones (clones x faces), and again
  // through its fur shells (shells x faces).
  int64_t objectFaces = 250000;
  // Pixels of one decoded picture: as many as the largest texture the engine makes.
  int64_t imagePixels = 2048 * 2048;
};

inline constexpr ProductionBudgets kProductionBudgets{};

