#include "scene/scene_definitions.h"

#include <algorithm>

#include "base/display_config.h"
#include "base/text_case.h"
#include "data/convert.h"
#include "scene/budgets.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "textures/materials.h"

namespace {

// The DOT3 passes draw the light colour on unit 0 and the texture on unit 1 in one draw, so they
// need multitexture as well as the DOT3 combiner; without either, an object gets emboss.
bool UsesDot3(const GlCapabilities& capabilities) { return capabilities.hasDot3 && capabilities.hasMultitexture; }

// Fur keeps one copy of the mesh per history frame.
void PrepareFurHistory(SceneObject& object) {
  object.furLayers = std::min(object.furLayers, kMaxVertexFrames);
  object.furHistoryIndex = 0;
  const int32_t asked = RoundHalfEven(object.furLayers * static_cast<double>(object.furTime) / 60.0);
  const int64_t perFrame = std::max(object.vertexCount, 1);
  const int64_t granted =
      TakeBudget(Budget::MeshVertices, std::clamp(asked, 0, kMaxVertexFrames) * perFrame, object.furPlace);
  const int32_t frames = static_cast<int32_t>(granted / perFrame);
  ReturnBudget(Budget::MeshVertices, granted - frames * perFrame);
  const std::vector<Vec3> copy(object.vertices.begin(), object.vertices.begin() + object.vertexCount);
  for (int32_t slot = 0; slot < frames; ++slot) {
    if (slot < object.vertexFrameCount) {
      object.vertexFrames[slot] = copy;
    } else if (!AppendVertexFrame(object, copy)) {
      break;
    }
  }
}

// The soft body's display mesh within what the vertex budget has left: fewer points per curve
// (odd, at least 3), or a rigid object when not even those fit.
void SetUpFlexWithinBudget(SceneObject& object) {
  std::array<float, 11> values = object.flexValues;
  const int64_t edges = std::max(object.edgeCount, 1);
  const int64_t points = FlexValuesProblem(values).empty() ? FlexEdgePoints(values[10]) : 0;
  const int64_t granted = TakeBudget(Budget::MeshVertices, edges * points, object.flexPlace);
  int64_t fit = granted / edges;
  if (fit < points) {
    if (fit % 2 == 0) --fit;
    if (fit < 3) {
      ReturnBudget(Budget::MeshVertices, granted);
      object.flexOn = 0;
      return;
    }
    values[10] = static_cast<float>(fit);
  }
  ReturnBudget(Budget::MeshVertices, granted - fit * edges);
  SetUpFlexibleObject(object, values);
  if (!object.flexOn) ReturnBudget(Budget::MeshVertices, fit * edges);
}

void PrepareBumpMapping(SceneObject& object) {
  object.bumpTexCoords.assign(object.vertexCount, TexCoord{});
  if (object.refractMapOn && object.dot3On) {
    std::copy_n(object.texCoords.begin(), std::min<size_t>(object.texCoords.size(), object.vertexCount),
                object.bumpTexCoords.begin());
  }
  object.tangents.assign(object.vertexCount, Vec3{});
  object.binormals.assign(object.vertexCount, Vec3{});
  BuildTangentFrames(object);
}

}  // namespace

Scene* CurrentScene() { return sceneTables.sceneTable.empty() ? nullptr : &sceneTables.sceneTable.back(); }

bool NameMatches(const std::string& name, const std::string& currentName) {
  if (currentName.empty()) return false;
  return UpperCased(name).find(currentName) != std::string::npos;
}

std::string DefinitionPlace(const DefinitionEntry& entry) {
  return entry.file + ", line " + std::to_string(entry.line);
}

float SceneNumber(const std::string& text) { return static_cast<float>(StrToFloat(text)); }

bool SceneSwitch(const std::string& text) { return SceneNumber(text) != 0.0f; }

void SetTextureEnvMode(int32_t& mode, const std::string& word) {
  if (word == "MODULATE") mode = GL_MODULATE;
  if (word == "REPLACE") mode = GL_REPLACE;
}

bool TextureFromMaterial(const std::string& name, uint32_t& texture) {
  const int32_t index = FindMaterial(name);
  if (index < 0) return false;
  texture = materialTable.materials[index].texture;
  return true;
}

void FinishScene(Scene& scene) {
  for (SceneObject& object : scene.objects) {
    if (!object.dummy) object.drawn = 1;
    object.dot3On = UsesDot3(displayConfig.glCapabilities);
    if (object.castsShadow || object.flexOn) BuildEdgeList(object);
    if (object.flexOn) SetUpFlexWithinBudget(object);
    if (object.flexOn && object.furOn) PrepareFurHistory(object);
    if (object.bumpMapOn) PrepareBumpMapping(object);
  }
  ResolveObjectParents(scene);
}

void SceneSectionStarted(SceneParserState& state, const std::string& section) {
  if (state.sceneOpen && (section == "3DS" || section == "LODTERRAIN")) {
    FinishScene(sceneTables.sceneTable.back());
    state.sceneOpen = false;
  }
}

void ApplySceneEntry(SceneParserState& state, const DefinitionEntry& entry) {
  if (entry.section == "3DS") ApplySceneKey(state, entry);
  if (entry.section == "OBJS") ApplyObjectKey(state, entry);
  if (entry.section == "LIGHTS") ApplyLightKey(state, entry);
  if (entry.section == "LODTERRAIN") ApplyTerrainKey(state, entry);
}

void EndSceneDefinitions(SceneParserState& state) {
  if (state.sceneOpen) FinishScene(sceneTables.sceneTable.back());
  state.sceneOpen = false;
}

void LoadSceneDefinitions(const std::string& fileName) {
  SceneParserState state;
  ParseDefinitionFile(
      fileName, [&](const DefinitionEntry& entry) { ApplySceneEntry(state, entry); },
      [&](const std::string& section) { SceneSectionStarted(state, section); });
  EndSceneDefinitions(state);
}
