/*
 * Keeps the running account of the production budgets and grants requests against it. TakeBudget
 * clamps each request to what is left and adds the grant to the shared sceneTables.budgetUse. Mesh
 * vertices, particles and terrain cells add up over loading, and scene renders add up until
 * StartBudgetFrame clears them. Object faces are checked per request and never recorded.
 * CopiesWithinFaceBudget turns that face check into a number of copies.
 */
#include "scene/budgets.h"

#include <algorithm>

#include "base/report.h"
#include "scene/scene_tables.h"

namespace {

// Where each budget's use is counted; null for a budget that holds per request.
int64_t* UseOf(Budget budget) {
  BudgetUse& use = sceneTables.budgetUse;
  switch (budget) {
    case Budget::MeshVertices:
      return &use.meshVertices;
    case Budget::Particles:
      return &use.particles;
    case Budget::TerrainCells:
      return &use.terrainCells;
    // SceneRenders has its own int32 field and ObjectFaces has no running count, so both land
    // here.
    default:
      return nullptr;
  }
}

const char* UnitOf(Budget budget) {
  switch (budget) {
    case Budget::MeshVertices:
      return "soft-body and fur-history vertices";
    case Budget::Particles:
      return "particles";
    case Budget::TerrainCells:
      return "landscape cells";
    case Budget::SceneRenders:
      return "scene renders a frame";
    case Budget::ObjectFaces:
      return "faces of one object in a frame";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace

int64_t BudgetLimit(Budget budget) {
  const ProductionBudgets& b = kProductionBudgets;
  switch (budget) {
    case Budget::MeshVertices:
      return b.meshVertices;
    case Budget::Particles:
      return b.particles;
    case Budget::TerrainCells:
      return b.terrainCells;
    case Budget::SceneRenders:
      return b.sceneRendersPerFrame;
    case Budget::ObjectFaces:
      return b.objectFaces;
  }
  return 0;
}

int64_t TakeBudget(Budget budget, int64_t asked, const std::string& where) {
  // A negative request becomes 0, which is granted in full and never warns.
  asked = std::max<int64_t>(asked, 0);
  BudgetUse& use = sceneTables.budgetUse;
  // A 64-bit copy of the int32 render count lets the shared pointer arithmetic below work on it;
  // it is stored back afterwards.
  int64_t frameRenders = use.sceneRendersThisFrame;
  int64_t* used = budget == Budget::SceneRenders ? &frameRenders : UseOf(budget);
  // Without a running count the whole limit is left on every call; the clamp keeps left at 0 when
  // use already exceeds the limit. With a limit of 4, 3 used and 2 asked, left is 1 and 1 is
  // granted.
  const int64_t left = std::max<int64_t>(BudgetLimit(budget) - (used != nullptr ? *used : 0), 0);
  const int64_t granted = std::min(asked, left);
  if (used != nullptr) *used += granted;
  if (budget == Budget::SceneRenders) use.sceneRendersThisFrame = static_cast<int32_t>(frameRenders);
  if (granted < asked) {
    WarnOnce("budget " + std::to_string(static_cast<int>(budget)), "scene",
             (where.empty() ? "a definition" : where) + ": asks for " + std::to_string(asked) + " " + UnitOf(budget) +
                 ", beyond the production's budget of " + std::to_string(BudgetLimit(budget)) + " (" +
                 std::to_string(left) + " left); what is beyond it is not loaded or drawn");
  }
  return granted;
}

void ReturnBudget(Budget budget, int64_t amount) {
  int64_t* used = UseOf(budget);
  // Budgets without a running count ignore the return, and the count never drops below 0.
  if (used != nullptr) *used = std::max<int64_t>(*used - std::max<int64_t>(amount, 0), 0);
}

int64_t CopiesWithinFaceBudget(int64_t copies, int64_t faces, const char* what, const std::string& sceneName,
                               const std::string& objectName) {
  faces = std::max<int64_t>(faces, 1);
  // Within the limit the budget is never consulted. Beyond it the grant is at most the limit: with
  // a limit of 1000, 10 copies of 300 faces ask 3000, get 1000, and 1000 / 300 leaves 3 copies.
  if (copies * faces <= kProductionBudgets.objectFaces) return copies;
  const int64_t granted = TakeBudget(Budget::ObjectFaces, copies * faces,
                                     "scene \"" + sceneName + "\", object \"" + objectName + "\", " + what);
  return granted / faces;
}

void StartBudgetFrame() { sceneTables.budgetUse.sceneRendersThisFrame = 0; }
