// The account of the production's budgets (base/production_budgets.h): what loading and the
// current frame have taken of each, and the one message per budget when a request does not fit.
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/production_budgets.h"

enum class Budget { MeshVertices, Particles, TerrainCells, SceneRenders, ObjectFaces };

// What the loaded production uses of the loading budgets. Lives with the scene tables, so that
// assigning sceneTables = {} starts from nothing; which budgets were named already is kept by
// WarnOnce (base/report.h).
struct BudgetUse {
  int64_t meshVertices = 0;
  int64_t particles = 0;
  int64_t terrainCells = 0;
  int32_t sceneRendersThisFrame = 0;
};

// How much of `asked` the budget still allows (0 to asked), taken from it. When that is less than
// asked, the first time for this budget: one line naming where, what was asked and the budget.
// `where` is "FILE, line N" or another short place such as the timeline command.
int64_t TakeBudget(Budget budget, int64_t asked, const std::string& where);
// Gives back what an earlier TakeBudget granted (a resized particle system, a refused record).
void ReturnBudget(Budget budget, int64_t amount);
// The budget's limit and its unit as the messages name them.
int64_t BudgetLimit(Budget budget);
// How many of `copies` drawings of an object of `faces` faces fit the per-object face budget;
// names the object the first time that is fewer than asked. `what` says which copies ("COPY").
int64_t CopiesWithinFaceBudget(int64_t copies, int64_t faces, const char* what, const std::string& sceneName,
                               const std::string& objectName);
// Starts a new displayed frame for the per-frame budgets.
void StartBudgetFrame();
