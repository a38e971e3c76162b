#include "scene/three_ds_loader.h"

#include <algorithm>
#include <cmath>

#include "scene/mesh_preparation.h"
#include "scene/scene_tables.h"
#include "scene/three_ds_chunks.h"

namespace {

Vec3 ReadVec3(ByteReader& in) {
  const float x = in.F32();
  const float y = in.F32();
  return {x, y, in.F32()};
}

// One colour sub-chunk; only the float kinds change the current colour.
void ReadColor(ThreeDsState& state, ByteReader& in) {
  if (!in.Has(6)) return;
  const uint16_t id = in.U16();
  in.U32();
  if ((id != 0x0010 && id != 0x0013) || !in.Has(12)) return;
  for (float& c : state.currentColor) c = in.F32();
}

void ReadVertices(SceneObject& object, ByteReader& in) {
  const uint16_t n = in.U16();
  object.vertices.assign(n, Vec3{});
  object.vertexCount = 0;
  while (object.vertexCount < n && in.Has(12)) object.vertices[object.vertexCount++] = ReadVec3(in);
  object.vertices.resize(object.vertexCount);
  object.texCoords.assign(object.vertexCount, TexCoord{});
  object.normals.assign(object.vertexCount, Vec3{});
}

void ReadFaces(SceneObject& object, ByteReader& in) {
  const uint16_t n = in.U16();
  object.faces.assign(n, Face{});
  object.faceFlags.assign(n, 0);
  object.faceCount = 0;
  while (object.faceCount < n && in.Has(8)) {
    Face& face = object.faces[object.faceCount];
    for (int32_t& index : face) index = in.U16();
    object.faceFlags[object.faceCount++] = in.U16();
  }
  object.faces.resize(object.faceCount);
  object.faceFlags.resize(object.faceCount);
}

void ReadTexCoords(SceneObject& object, ByteReader& in, size_t& counter) {
  const uint16_t n = in.U16();
  for (uint16_t i = 0; i < n && in.Has(8); ++i) {
    const float u = in.F32();
    const float v = in.F32();
    if (counter < object.texCoords.size()) object.texCoords[counter] = {u, -v};
    ++counter;
  }
}

// The mesh's local frame. A degenerate axis would make the frame singular, so such a matrix is
// not used and the mesh keeps the identity frame.
void ReadMeshMatrix(SceneObject& object, ByteReader& in) {
  if (!in.Has(48)) return;
  Vec3 axes[3];
  for (Vec3& axis : axes) axis = ReadVec3(in);
  const Vec3 origin = ReadVec3(in);
  Matrix4 m = IdentityMatrix();
  for (int row = 0; row < 3; ++row) {
    const float l = Dot(axes[row], axes[row]);
    if (!(l > 0.0f) || !std::isfinite(l)) return;
    m[row] = axes[row].x / l;
    m[row + 4] = axes[row].y / l;
    m[row + 8] = axes[row].z / l;
  }
  object.worldToLocal = m;
  object.pivot = origin * -1.0f;
  object.localToWorld = AffineInverse(m);
}

// Faces that name a vertex the mesh does not have are dropped, so that nothing downstream indexes
// outside the vertex arrays.
void DropBrokenFaces(SceneObject& object) {
  int32_t kept = 0;
  for (int32_t f = 0; f < object.faceCount; ++f) {
    const Face& face = object.faces[f];
    const bool valid = std::all_of(face.begin(), face.end(),
                                   [&](int32_t i) { return i >= 0 && i < object.vertexCount; });
    if (!valid) continue;
    object.faces[kept] = face;
    object.faceFlags[kept] = object.faceFlags[f];
    ++kept;
  }
  object.faceCount = kept;
  object.faces.resize(kept);
  object.faceFlags.resize(kept);
  object.faceNormals.assign(kept, Vec3{});
}

void ReadMesh(ThreeDsState& state, ByteReader& in) {
  const int32_t index = AddNamedObject(state, state.currentName);
  SceneObject& object = state.scene.objects[index];
  size_t texCoordCounter = 0;
  ForEachChunk(in, [&](uint16_t id, ByteReader& data) {
    if (id <= 0x4100 || id >= 0x4200) return false;
    if (id == 0x4110) ReadVertices(object, data);
    if (id == 0x4120) ReadFaces(object, data);
    if (id == 0x4140) ReadTexCoords(object, data, texCoordCounter);
    if (id == 0x4160) ReadMeshMatrix(object, data);
    return true;
  });
  DropBrokenFaces(object);
  ComputeNormals(object);
  ComputeBoundingBox(object);
}

// Lights past the eighth are not kept, but their colour still becomes the current colour.
void ReadLight(ThreeDsState& state, ByteReader& in) {
  const Vec3 position = ReadVec3(in);
  ReadColor(state, in);
  if (state.scene.lights.size() >= kMaxSceneLights) return;
  SceneLight& light = state.scene.lights.emplace_back();
  light.position = position;
  light.name = state.currentName;
  light.color = state.currentColor;
}

void ReadCamera(ThreeDsState& state, ByteReader& in) {
  SceneCamera& camera = state.scene.cameras.emplace_back();
  camera.eye = ReadVec3(in);
  camera.target = ReadVec3(in);
  camera.roll = in.F32();
  camera.lens = in.F32();
  camera.zScale = 1.0f;
  camera.name = state.currentName;
  state.cameraNames.Add(camera.name, static_cast<int32_t>(state.scene.cameras.size()) - 1);
}

void ReadNamedObject(ThreeDsState& state, ByteReader& in) {
  state.currentName = in.CString(255);
  ForEachChunk(in, [&](uint16_t id, ByteReader& data) {
    if (id <= 0x4000 || id >= 0x5000) return false;
    if (id == 0x4100) ReadMesh(state, data);
    if (id == 0x4600) ReadLight(state, data);
    if (id == 0x4700) ReadCamera(state, data);
    return true;
  });
}

void EditorChunk(ThreeDsState& state, uint16_t id, ByteReader& data) {
  if (id == 0x2100) {
    ReadColor(state, data);
    state.scene.ambient = state.currentColor;
  }
  if (id == 0x4000) ReadNamedObject(state, data);
  if (id == 0xB000) ReadKeyframer(state, data);
}

}  // namespace

int32_t AddNamedObject(ThreeDsState& state, const std::string& name) {
  const int32_t index = AddSceneObject(state.scene, name);
  state.objectNames.Add(state.scene.objects[index].name, index);
  return index;
}

std::string Load3dsSceneFromBytes(const uint8_t* bytes, size_t size, const std::string& name,
                                  Scene& scene) {
  InitScene(scene, name);
  if (size == 0) return "the file is missing or empty";
  ByteReader in(bytes, size);
  if (in.U16() != 0x4D4D || in.exhausted) return "not a 3DS file";
  // The main chunk's own length is not trusted: its children run to the end of file. A length
  // past the end still tells that the file was cut short.
  const uint32_t length = in.U32();
  const std::string problem = length > size ? "cut short: " + std::to_string(size) + " of " +
                                                  std::to_string(length) + " bytes present"
                                            : std::string();
  ThreeDsState state{scene};
  // Chunks that follow the editor chunk on the main level (the keyframer among them) belong to
  // the editor's part of the file; chunks before it are not read.
  bool editorSeen = false;
  ForEachChunk(in, [&](uint16_t id, ByteReader& data) {
    if (id == 0x3D3D) {
      editorSeen = true;
      ForEachChunk(data, [&](uint16_t childId, ByteReader& child) {
        EditorChunk(state, childId, child);
        return true;
      });
    } else if (editorSeen) {
      EditorChunk(state, id, data);
    }
    return true;
  });
  ResolveObjectParents(scene);
  return problem;
}
