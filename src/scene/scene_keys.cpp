// Keys of the "3DS" section: SCENENAME creates a scene, the others set scene-wide fields.
#include <cstdio>

#include "base/report.h"
#include "data/convert.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "scene/terrain_definitions.h"
#include "scene/three_ds_loader.h"

namespace {

void SetAmbient(Scene& scene, const DefinitionEntry& e) {
  if (e.count == 0) {
    scene.ambient = {0.0f, 0.0f, 0.0f};
    scene.lightingEnabled = 0;
  } else if (e.count >= 3) {
    scene.ambient = {SceneNumber(e.values[0]), SceneNumber(e.values[1]), SceneNumber(e.values[2])};
    scene.lightingEnabled = 1;
  }
}

void SetFog(Scene& scene, const DefinitionEntry& e) {
  scene.fogColor = {SceneNumber(e.values[0]), SceneNumber(e.values[1]), SceneNumber(e.values[2])};
  scene.fogDensity = SceneNumber(e.values[3]);
  scene.fogStart = SceneNumber(e.values[4]);
  scene.fogEnd = SceneNumber(e.values[5]);
  scene.fogEnabled = 1;
}

void Morph(Scene& scene, const DefinitionEntry& e) {
  const int32_t frameTime = StrToInt(e.values[0]);
  Vec3 scale{1.0f, 1.0f, 1.0f};
  if (e.count >= 4) scale = {SceneNumber(e.values[1]), SceneNumber(e.values[2]), SceneNumber(e.values[3])};
  BuildMorphObject(scene, scale, frameTime);
}

// A landscape that a camera sees wholly beyond the far plane is clipped away without a trace on
// the screen; the author hears of it here.
void ReportLandscapeOutOfSight(const Scene& scene, const Terrain& terrain, const DefinitionEntry& e) {
  for (const SceneCamera& camera : scene.cameras) {
    const int32_t time = FirstKeyBeyondFarPlane(camera, terrain.lodParams, kFarPlane);
    if (time < 0) continue;
    char farPlane[32];
    std::snprintf(farPlane, sizeof farPlane, "%g", static_cast<double>(kFarPlane));
    Warn("scene", DefinitionPlace(e) + ": landscape \"" + terrain.name + "\" lies wholly beyond the far plane (" +
                      farPlane + " units) of camera \"" + camera.name + "\" at frame " + std::to_string(time) +
                      ": it is not drawn there");
  }
}

void SetTerrain(Scene& scene, const DefinitionEntry& e) {
  for (size_t i = 0; i < sceneTables.terrainTable.size(); ++i) {
    if (sceneTables.terrainTable[i].name == e.values[0]) {
      scene.terrainIndex = static_cast<int32_t>(i);
      ReportLandscapeOutOfSight(scene, sceneTables.terrainTable[i], e);
      return;
    }
  }
}

}  // namespace

void ApplySceneKey(SceneParserState& state, const DefinitionEntry& e) {
  if (e.key == "SCENENAME") {
    if (e.count < 1) return;
    sceneTables.sceneTable.emplace_back();
    Load3dsScene(e.values[0], sceneTables.sceneTable.back());
    sceneTables.sceneTable.back().name = e.values[0].substr(0, 255);
    state.sceneOpen = true;
    return;
  }
  Scene* scene = CurrentScene();
  if (!scene) return;
  if (e.key == "LODTERRAIN" && e.count >= 1) SetTerrain(*scene, e);
  if (e.key == "AMBIENT") SetAmbient(*scene, e);
  if (e.key == "SHADOW" && e.count >= 1) scene->shadows = SceneSwitch(e.values[0]);
  if (e.key == "ADDSHADOW" && e.count >= 1) scene->additiveShadows = SceneSwitch(e.values[0]);
  if (e.key == "SHADOWSTRENGTH" && e.count >= 1) scene->shadowStrength = SceneNumber(e.values[0]);
  if (e.key == "FOG" && e.count >= 6) SetFog(*scene, e);
  if (e.key == "MORPH" && e.count >= 1) Morph(*scene, e);
  if (e.key == "PARSYS" && e.count >= 22) AddParticleSystems(*scene, e);
}
