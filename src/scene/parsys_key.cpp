// PARSYS: particle systems that follow the scene's lights whose names contain value 1, or one
// free-standing system when no light matches.
#include "base/report.h"
#include "data/convert.h"
#include "scene/budgets.h"
#include "scene/particle_system.h"
#include "scene/scene_parser_state.h"
#include "textures/materials.h"

namespace {

// The first material of that name, else the last of the table; none in an empty table.
uint32_t ParticleTexture(const std::string& name) {
  const int32_t index = FindMaterial(name);
  if (index >= 0) return materialTable.materials[index].texture;
  return materialTable.materials.empty() ? 0 : materialTable.materials.back().texture;
}

// Values 3 to 20 apart from the colour, which depends on the light.
ParticleSetup ReadSetup(const DefinitionEntry& e) {
  const auto& v = e.values;
  ParticleSetup setup;
  setup.emitter = {SceneNumber(v[5]), SceneNumber(v[6]), SceneNumber(v[7])};
  setup.velocity = {SceneNumber(v[8]), SceneNumber(v[9]), SceneNumber(v[10])};
  setup.gravity = {SceneNumber(v[11]), SceneNumber(v[12]), SceneNumber(v[13])};
  setup.particleCount = StrToInt(v[14]);
  setup.lifetime = StrToInt(v[15]);
  setup.randomLifetime = StrToInt(v[16]);
  setup.size = SceneNumber(v[17]);
  setup.randomPosition = SceneNumber(v[18]);
  setup.randomVelocity = SceneNumber(v[19]);
  return setup;
}

// "?" takes the light's component. Without a light there is no colour to take: most often the
// scene's mesh file did not load, so the system is drawn white rather than ending the run with a
// bad number blamed on this line.
float ColorValue(const std::string& text, const SceneLight* light, int component) {
  if (text != "?") return SceneNumber(text);
  return light ? light->color[component] : 1.0f;
}

void AddSystem(Scene& scene, const DefinitionEntry& e, ParticleSetup setup, const SceneLight* light) {
  for (int c = 0; c < 3; ++c) setup.color[c] = ColorValue(e.values[2 + c], light, c);
  if (!light && (e.values[2] == "?" || e.values[3] == "?" || e.values[4] == "?")) {
    Warn("scene", DefinitionPlace(e) + ": scene \"" + scene.name + "\", particle system \"" + e.values[0] +
                      "\": colour \"?\" without a light of that name; white is used");
  }
  if (light) setup.emitter = light->position;
  ParticleSystem& system = scene.particleSystems.emplace_back();
  CreateParticleSystem(system, setup);
  const int64_t granted = TakeBudget(Budget::Particles, system.particleCount, DefinitionPlace(e));
  if (granted < system.particleCount) {
    system.particleCount = static_cast<int32_t>(granted);
    system.particles.resize(static_cast<size_t>(granted));
    system.particles.shrink_to_fit();
  }
  system.name = light ? light->name : e.values[0];
  if (SceneSwitch(e.values[20])) {
    ComputeParticleCullingBox(system);
    system.hasBox = 1;
  }
  system.invertGrowth = SceneSwitch(e.values[21]);
  system.texture = ParticleTexture(e.values[1]);
  system.textureEnvMode = GL_MODULATE;
}

}  // namespace

void AddParticleSystems(Scene& scene, const DefinitionEntry& e) {
  const ParticleSetup setup = ReadSetup(e);
  bool matched = false;
  for (size_t i = 0; i < scene.lights.size(); ++i) {
    if (!NameMatches(scene.lights[i].name, e.values[0])) continue;
    matched = true;
    AddSystem(scene, e, setup, &scene.lights[i]);
  }
  if (!matched) AddSystem(scene, e, setup, nullptr);
}
