// The mesh contract: what MeshView lets the passes read of a record that breaks it, and that the
// builders leave every mesh whole.
#include <gtest/gtest.h>

#include <functional>

#include "flex_meshes.h"
#include "scene/mesh_preparation.h"
#include "scene/mesh_view.h"
#include "scene/scene_tables.h"

namespace {

SceneObject WholeTetrahedron() {
  SceneObject object;
  object.vertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}};
  object.faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
  object.vertexCount = 4;
  object.faceCount = 4;
  object.texCoords.assign(4, TexCoord{});
  object.faceFlags.assign(4, 0);
  ComputeNormals(object);
  return object;
}

TEST(MeshView, CountsStopAtWhatTheArraysHold) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> breakIt;
    size_t vertices, normals, texCoords, faces;
    bool drawable;
    bool whole;
  };
  const Case cases[] = {
      {"whole", [](SceneObject&) {}, 4, 4, 4, 4, true, true},
      {"normals cut short", [](SceneObject& o) { o.normals.resize(3); }, 4, 3, 4, 4, false, false},
      {"no texture coordinates", [](SceneObject& o) { o.texCoords.clear(); }, 4, 4, 0, 4, false, false},
      {"vertex count beyond the vertices", [](SceneObject& o) { o.vertexCount = 9; }, 4, 4, 4, 4, false, false},
      {"negative vertex count", [](SceneObject& o) { o.vertexCount = -3; }, 0, 0, 0, 4, false, false},
      {"face count beyond the faces", [](SceneObject& o) { o.faceCount = 40; }, 4, 4, 4, 4, false, false},
      {"negative face count", [](SceneObject& o) { o.faceCount = -1; }, 4, 4, 4, 0, false, false},
      // Face indices are the builders' promise: the draw check does not walk them, the full one does.
      {"a face naming a missing vertex", [](SceneObject& o) { o.faces[2] = {1, 3, 99}; }, 4, 4, 4, 4, true, false},
      {"a face with a negative index", [](SceneObject& o) { o.faces[0] = {-1, 1, 2}; }, 4, 4, 4, 4, true, false},
      {"face flags cut short", [](SceneObject& o) { o.faceFlags.resize(2); }, 4, 4, 4, 4, true, false},
      // The bump vertex work sizes these before the passes read them.
      {"bump object without its second set", [](SceneObject& o) { o.bumpMapOn = 1; o.tangents.assign(4, Vec3{}); },
       4, 4, 4, 4, true, false},
      {"bump object with both", [](SceneObject& o) {
         o.bumpMapOn = 1;
         o.tangents.assign(4, Vec3{});
         o.bumpTexCoords.assign(4, TexCoord{});
       }, 4, 4, 4, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject object = WholeTetrahedron();
    c.breakIt(object);
    const MeshView mesh(object);
    EXPECT_EQ(mesh.vertices, c.vertices);
    EXPECT_EQ(mesh.normals, c.normals);
    EXPECT_EQ(mesh.texCoords, c.texCoords);
    EXPECT_EQ(mesh.faces, c.faces);
    EXPECT_EQ(mesh.Drawable(), c.drawable);
    EXPECT_EQ(MeshWhole(object), c.whole);
  }
}

TEST(MeshView, FaceInsideChecksEveryCornerAndTheFaceItself) {
  SceneObject object = WholeTetrahedron();
  object.faces[1] = {0, 4, 1};  // one past the last vertex
  object.vertexCount = 4;
  const MeshView mesh(object);
  EXPECT_TRUE(mesh.FaceInside(0));
  EXPECT_FALSE(mesh.FaceInside(1));
  EXPECT_FALSE(mesh.FaceInside(4));  // beyond the faces
  EXPECT_EQ(mesh.Corner(0, 1), (Vec3{0, 1, 0}));
}

// Morph key shapes of other vertex counts, and a soft body's display mesh rebuilt from its control
// mesh: each builder's result is whole.
TEST(MeshBuilders, MorphAndSoftBodyMeshesAreWhole) {
  Scene scene;
  for (int extra : {0, -1, 3}) {
    SceneObject object = WholeTetrahedron();
    for (int i = 0; i < extra; ++i) object.vertices.push_back({float(i), 2, 2});
    if (extra < 0) object.vertices.resize(3);
    object.vertexCount = static_cast<int32_t>(object.vertices.size());
    object.faceCount = extra < 0 ? 0 : object.faceCount;
    scene.objects.push_back(object);
  }
  BuildMorphObject(scene, {1, 2, 1}, 10);
  ASSERT_EQ(scene.objects.size(), 1u);
  const SceneObject& morph = scene.objects[0];
  EXPECT_TRUE(MeshWhole(morph));
  ASSERT_EQ(morph.vertexFrameCount, 3);
  for (const std::vector<Vec3>& frame : morph.vertexFrames) EXPECT_EQ(frame.size(), size_t(morph.vertexCount));

  SceneObject blob = Octahedron();
  MakeFlexible(blob, FlexParameters{});
  ASSERT_FALSE(blob.flexBlocks.empty());
  EXPECT_GT(blob.vertexCount, 6);
  EXPECT_TRUE(MeshWhole(blob));
}

// Parents are found once by name: the first object of the name, none for an empty or unknown name.
TEST(ResolveObjectParents, FirstObjectOfTheNameOrNone) {
  Scene scene;
  for (const char* name : {"ROOT", "ARM", "ARM", "HAND", "LOOSE", "SELF"}) AddSceneObject(scene, name);
  const char* parents[] = {"", "ROOT", "ROOT", "ARM", "NOWHERE", "SELF"};
  for (size_t i = 0; i < scene.objects.size(); ++i) scene.objects[i].parentName = parents[i];
  ResolveObjectParents(scene);
  const int32_t expected[] = {-1, 0, 0, 1, -1, 5};
  for (size_t i = 0; i < scene.objects.size(); ++i) EXPECT_EQ(scene.objects[i].parentIndex, expected[i]) << i;
}

}  // namespace
