// The "LODTERRAIN" section: a PARAM line declares a landscape and the scene that carries it.
// Heights, the generated material and the derived maps are built by the terrain set-up; this
// reads the line, creates the records and keeps the values for it.
#include "data/convert.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "scene/three_ds_loader.h"

namespace {

bool Names3dsFile(const DefinitionEntry& e, int index) {
  return e.count > index && e.values[index].find(".3DS") != std::string::npos;
}

// Objects scattered over a landscape are placed by the terrain renderer, not by the file.
void ResetPlacedObjects(Scene& scene) {
  for (SceneObject& object : scene.objects) {
    object.worldToLocal = IdentityMatrix();
    object.localToWorld = IdentityMatrix();
    InitTrack(object.positionTrack, 1);
    AddKey(object.positionTrack, 0, 0.5f, 0, 0, 0);
    InitTrack(object.scaleTrack, 1);
    AddKey(object.scaleTrack, 0, 0.5f, 1, 1, 1);
    object.rotationTrack.capacity = 1;
    object.rotationTrack.count = 1;
    object.rotationTrack.keys.assign(1, RotationKey{});
  }
}

void AddLandscapeObject(Terrain& terrain, Scene& scene, const DefinitionEntry& e) {
  terrain.objectIndex = AddSceneObject(scene, e.values[0]);
  SceneObject& object = scene.objects[terrain.objectIndex];
  object.textureEnv = GL_MODULATE;
  if (e.count >= 15) SetTextureEnvMode(object.textureEnv, e.values[14]);
  object.vertices.assign(terrain.vertexCapacity, Vec3{});
  object.texCoords.assign(terrain.vertexCapacity, TexCoord{});
  object.normals.assign(terrain.vertexCapacity, Vec3{0.0f, 0.0f, 1.0f});
  object.faces.assign(terrain.faceCapacity, Face{});
}

}  // namespace

void ApplyTerrainKey(SceneParserState& state, const DefinitionEntry& e) {
  if (e.key != "PARAM" || e.count < 14) return;
  Terrain& terrain = sceneTables.terrainTable.emplace_back();
  terrain.name = e.values[0].substr(0, 255);
  terrain.width = StrToInt(e.values[1]);
  terrain.height = StrToInt(e.values[2]);
  terrain.detailLevel = StrToInt(e.values[8]);
  terrain.lodParams = {SceneNumber(e.values[10]), SceneNumber(e.values[11]), SceneNumber(e.values[12])};
  terrain.params.assign(e.values.begin(), e.values.begin() + e.count);
  Scene& scene = sceneTables.sceneTable.emplace_back();
  const int file = Names3dsFile(e, 14) ? 14 : Names3dsFile(e, 15) ? 15 : -1;
  if (file >= 0) {
    Load3dsScene(e.values[file], scene);
    ResetPlacedObjects(scene);
    scene.name = terrain.name;
  } else {
    InitScene(scene, terrain.name);
  }
  terrain.sceneIndex = static_cast<int32_t>(sceneTables.sceneTable.size()) - 1;
  AddLandscapeObject(terrain, scene, e);
  state.sceneOpen = true;
}
