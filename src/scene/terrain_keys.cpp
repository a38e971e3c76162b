// The "LODTERRAIN" section: a PARAM line declares a landscape and the scene that carries it, with
// its height map, its material and the maps the mesh builder reads.
#include "base/report.h"
#include "data/convert.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "scene/terrain_definitions.h"
#include "scene/three_ds_loader.h"
#include "textures/materials.h"
#include "textures/texture_generator.h"

namespace {

bool Names3dsFile(const DefinitionEntry& e, int index) {
  // Only the uppercase extension matches, and only when the line holds that many values.
  return e.count > index && e.values[index].find(".3DS") != std::string::npos;
}

// Objects scattered over a landscape are placed by the terrain renderer, not by the file.
void ResetPlacedObjects(Scene& scene) {
  for (SceneObject& object : scene.objects) {
    // Each object is reset to identity transforms, a single position key at 0, a single scale key
    // of 1 and one default rotation key.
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
  // The landscape object is appended after any objects loaded from the file, and adding it
  // advances the names version.
  terrain.objectIndex = AddSceneObject(scene, e.values[0]);
  SceneObject& object = scene.objects[terrain.objectIndex];
  object.textureEnv = GL_MODULATE;
  // The mode starts as GL_MODULATE, and value 15 is handed to SetTextureEnvMode whenever the line
  // has it.
  if (e.count >= 15) SetTextureEnvMode(object.textureEnv, e.values[14]);
  // The buffers are sized to the terrain's capacities in advance for the mesh builder, with the
  // normals starting along +z.
  object.vertices.assign(terrain.vertexCapacity, Vec3{});
  object.texCoords.assign(terrain.vertexCapacity, TexCoord{});
  object.normals.assign(terrain.vertexCapacity, Vec3{0.0f, 0.0f, 1.0f});
  object.faces.assign(terrain.faceCapacity, Face{});
}

// The masks of the maps and the renderer's detail table leave no room for other values.
bool TerrainAccepted(const Terrain& terrain, const DefinitionEntry& e) {
  // Example: 256 x 512 passes, while 300 x 256 fails because 300 is not a power of two.
  const bool sizes = ValidTerrainSize(terrain.width) && ValidTerrainSize(terrain.height);
  const bool detail = terrain.detailLevel >= 0 && terrain.detailLevel < kTerrainDetailLevels;
  if (sizes && detail) return true;
  Warn("scene", DefinitionPlace(e) + ": terrain \"" + terrain.name + "\" refused: " + std::to_string(terrain.width) +
                    " x " + std::to_string(terrain.height) + " cells, detail level " +
                    std::to_string(terrain.detailLevel) + "; sides are powers of two from " +
                    std::to_string(kMinTerrainSize) + " to " + std::to_string(kMaxTerrainSize) +
                    ", detail levels 0 to " + std::to_string(kTerrainDetailLevels - 1));
  return false;
}

// A landscape is whole or not there: a smaller one would be another landscape.
bool TerrainWithinBudget(const Terrain& terrain, const DefinitionEntry& e) {
  const int64_t cells = static_cast<int64_t>(terrain.width) * terrain.height;
  // TakeBudget may grant less than asked; a partial grant is handed back at once so a refused
  // terrain holds none.
  const int64_t granted = TakeBudget(Budget::TerrainCells, cells, DefinitionPlace(e));
  if (granted == cells) return true;
  ReturnBudget(Budget::TerrainCells, granted);
  return false;
}

void MakeHeights(Terrain& terrain, const DefinitionEntry& e) {
  const size_t cells = static_cast<size_t>(terrain.width) * static_cast<size_t>(terrain.height);
  // Each map gets one zeroed entry per cell before generation, so an unreadable program still
  // leaves a flat map of the right size.
  terrain.heightMap.assign(cells, 0);
  terrain.roughnessMap.assign(cells, 0);
  terrain.placementMap.assign(cells, 0);
  // Value 4 naming a .TEX file is run as a generator program; any other value is read as a
  // roughness number.
  if (e.values[3].find(".TEX") != std::string::npos) {
    if (!ProgramHeights(terrain, e.values[3]))
      Warn("scene", DefinitionPlace(e) + ": terrain \"" + terrain.name + "\": height program \"" + e.values[3] +
                        "\" cannot be read; the landscape is flat");
  } else {
    GenerateHeights(terrain, SceneNumber(e.values[3]));
  }
}

// An existing material when value 10 is a name, else one generated from the heights.
void ApplyMaterial(const Terrain& terrain, SceneObject& landscape, const DefinitionEntry& e) {
  const std::string& value = e.values[9];
  // A value starting with an uppercase letter names a material; anything else is the opacity of a
  // generated one.
  if (!value.empty() && value[0] >= 'A' && value[0] <= 'Z') {
    // The height step left the canvas open, and no material is generated from it here, so it is
    // closed now.
    EndCanvas();
    int32_t index = FindMaterial(value);
    // An unknown name falls back to the last material defined; with no materials at all the
    // landscape keeps its defaults.
    if (index < 0) index = static_cast<int32_t>(materialTable.materials.size()) - 1;
    if (index < 0) return;
    landscape.texture = materialTable.materials[index].texture;
    landscape.blended = materialTable.materials[index].translucent;
    return;
  }
  const float opacity = SceneNumber(value);
  const uint32_t texture = GenerateTerrainMaterial(terrain, SceneNumber(e.values[4]), SceneNumber(e.values[5]),
                                                   SceneNumber(e.values[6]), SceneNumber(e.values[7]), opacity);
  // Uses the same rounding as the texture's alpha: opacity 0.999 gives 254.7, which rounds to 255
  // and is opaque; 0.99 gives 252 and is translucent.
  const bool translucent = OpacityByte(opacity) < 255;
  // The generated material is registered under the terrain's name, so later lookups by that name
  // find it.
  AddMaterial(terrain.name, translucent, texture);
  landscape.texture = texture;
  landscape.blended = translucent;
}

}  // namespace

void ApplyTerrainKey(SceneParserState& state, const DefinitionEntry& e) {
  if (e.key != "PARAM" || e.count < 14) return;
  // The terrain record is appended before any check and stays even when the line is refused.
  Terrain& terrain = sceneTables.terrainTable.emplace_back();
  terrain.name = e.values[0].substr(0, 255);
  terrain.width = StrToInt(e.values[1]);
  terrain.height = StrToInt(e.values[2]);
  terrain.detailLevel = StrToInt(e.values[8]);
  terrain.lodParams = {SceneNumber(e.values[10]), SceneNumber(e.values[11]), SceneNumber(e.values[12])};
  Scene& scene = sceneTables.sceneTable.emplace_back();
  // Value 15 takes precedence over value 16 as the 3DS file.
  const int file = Names3dsFile(e, 14) ? 14 : Names3dsFile(e, 15) ? 15 : -1;
  if (file >= 0) {
    Load3dsScene(e.values[file], scene);
    ResetPlacedObjects(scene);
    // The scene takes the terrain's name whatever the file held.
    scene.name = terrain.name;
  } else {
    InitScene(scene, terrain.name);
  }
  // The scene appended above is the last one.
  terrain.sceneIndex = static_cast<int32_t>(sceneTables.sceneTable.size()) - 1;
  AddLandscapeObject(terrain, scene, e);
  state.sceneOpen = true;
  if (!TerrainAccepted(terrain, e) || !TerrainWithinBudget(terrain, e)) {
    // The scene stays so that the keys after the line still have it as their scene.
    terrain.width = terrain.height = 0;
    return;
  }
  // MakeHeights leaves the generator canvas open, and ApplyMaterial closes it on both of its
  // branches, so the two must run in this order.
  MakeHeights(terrain, e);
  ApplyMaterial(terrain, scene.objects[terrain.objectIndex], e);
  BuildRoughnessMap(terrain);
  // Objects are placed only when a 3DS file supplied them. The count includes the landscape object
  // itself, and value 14 gives the shift.
  if (file >= 0)
    BuildPlacementMap(terrain, StrToInt(e.values[13]), static_cast<int32_t>(scene.objects.size()));
}
