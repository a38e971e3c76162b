#include "scene/scene_definitions.h"

#include <algorithm>
#include <cctype>

#include "base/display_config.h"
#include "data/convert.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "textures/materials.h"

namespace {

// Fur keeps one copy of the mesh per history frame.
void PrepareFurHistory(SceneObject& object) {
  object.furLayers = std::min(object.furLayers, kMaxVertexFrames);
  object.furHistoryIndex = 0;
  const int32_t frames = RoundHalfEven(object.furLayers * static_cast<double>(object.furTime) / 60.0);
  const std::vector<Vec3> copy(object.vertices.begin(), object.vertices.begin() + object.vertexCount);
  for (int32_t slot = 0; slot < frames; ++slot) {
    if (slot < object.vertexFrameCount) {
      object.vertexFrames[slot] = copy;
    } else if (!AppendVertexFrame(object, copy)) {
      break;
    }
  }
}

void PrepareBumpMapping(SceneObject& object) {
  object.bumpTexCoords.assign(object.vertexCount, TexCoord{});
  if (object.refractMapOn && displayConfig.glCapabilities.hasDot3) {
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
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find(currentName) != std::string::npos;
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
    if (object.castsShadow || object.flexOn) BuildEdgeList(object);
    if (object.flexOn) SetUpFlexibleObject(object, object.flexValues);
    if (object.flexOn && object.furOn) PrepareFurHistory(object);
    if (object.bumpMapOn) PrepareBumpMapping(object);
  }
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
