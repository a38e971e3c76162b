// State of one pass over the scene sections, and the helpers the key tables share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/resource.h"
#include "scene/scene_records.h"

struct SceneParserState {
  bool sceneOpen = false;
  std::string currentName;  // CURRENTOBJ and CURRENTLIGHT share it
  int32_t pulseCounter = 1;
};

// The three steps of a pass, as LoadSceneDefinitions runs them over the shared parsing loop.
void SceneSectionStarted(SceneParserState& state, const std::string& section);
void ApplySceneEntry(SceneParserState& state, const DefinitionEntry& entry);
void EndSceneDefinitions(SceneParserState& state);

// The scene keys act on: the last scene of the table, or none before the first one exists.
Scene* CurrentScene();

// True when the name, upper-cased, contains the current name (an empty one matches nothing).
bool NameMatches(const std::string& name, const std::string& currentName);

// "FILE, line N": where a message puts the blame for an entry.
std::string DefinitionPlace(const DefinitionEntry& entry);

// A definition-file number as a float; a text that does not convert ends the run with the
// conversion message.
float SceneNumber(const std::string& text);
// A number used as a switch: on when it is not 0.
bool SceneSwitch(const std::string& text);
// GL_MODULATE or GL_REPLACE for the two mode words; other words leave mode as it was.
void SetTextureEnvMode(int32_t& mode, const std::string& word);
// The texture of the first material of that name; false (and texture unchanged) when none.
bool TextureFromMaterial(const std::string& name, uint32_t& texture);

void ApplySceneKey(SceneParserState& state, const DefinitionEntry& entry);
void ApplyObjectKey(SceneParserState& state, const DefinitionEntry& entry);
void ApplyLightKey(SceneParserState& state, const DefinitionEntry& entry);
void ApplyTerrainKey(SceneParserState& state, const DefinitionEntry& entry);
void AddParticleSystems(Scene& scene, const DefinitionEntry& entry);
