// Keys of the "LIGHTS" section: each acts on every light of the current scene whose name
// contains the current CURRENTLIGHT name.
#include "scene/scene_parser_state.h"
#include "textures/materials.h"

namespace {

// Flares compare every material, so the last one of that name wins.
void LastMaterialTexture(const std::string& name, uint32_t& texture) {
  for (const Material& material : materialTable.materials) {
    if (material.name == name) texture = material.texture;
  }
}

void ApplyToLight(SceneParserState& state, SceneLight& light, const DefinitionEntry& e) {
  const auto& v = e.values;
  if (e.key == "TEXTUREMAP" && e.count >= 2) {
    LastMaterialTexture(v[0], light.flareTexture);
    LastMaterialTexture(v[1], light.flareTexture2);
    light.flareEnv = GL_MODULATE;
    light.flareEnv2 = GL_MODULATE;
  }
  if (e.key == "SIZE" && e.count >= 1) light.size = SceneNumber(v[0]);
  if (e.key == "PULSATE" && e.count >= 3) {
    light.pulseFrequency = SceneNumber(v[0]);
    light.pulsePhase = SceneNumber(v[1]) * static_cast<float>(state.pulseCounter++);
    light.pulseAmplitude = SceneNumber(v[2]);
  }
}

}  // namespace

void ApplyLightKey(SceneParserState& state, const DefinitionEntry& e) {
  if (e.key == "CURRENTLIGHT") {
    if (e.count >= 1) state.currentName = e.values[0];
    state.pulseCounter = 1;
    return;
  }
  Scene* scene = CurrentScene();
  if (!scene) return;
  for (SceneLight& light : scene->lights) {
    if (NameMatches(light.name, state.currentName)) ApplyToLight(state, light, e);
  }
}
