// Object distortion and key-shape morphing on small hand-made meshes.
#include <gtest/gtest.h>

#include "scene/distort_object.h"
#include "scene/object_geometry.h"

namespace {

SceneObject Tetrahedron() {
  SceneObject object;
  object.vertices = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {-1, -1, -1}};
  object.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.5f, -0.5f, -0.5f}};
  object.faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
  object.vertexCount = 4;
  object.faceCount = 4;
  object.pivot = {0.5f, 0.25f, -0.5f};
  object.castsShadow = 1;
  return object;
}

TEST(DistortObject, EveryStyleThenRestoreGivesTheLoadedShapeBack) {
  for (int32_t style : {kDistortWave, kDistortTaperTwist, kDistortBend}) {
    SceneObject object = Tetrahedron();
    const std::vector<Vec3> loaded = object.vertices;
    const std::vector<Vec3> normals = object.normals;
    DistortObject(object, style, {0.01f, 0.02f, 0.03f}, {0.5f, 0.7f, 0.9f}, 37);
    EXPECT_NE(object.vertices, loaded) << style;
    ASSERT_EQ(object.vertexFrameCount, 1);
    DistortObject(object, kDistortRestore, {}, {}, 0);
    EXPECT_EQ(object.vertices, loaded) << style;
    EXPECT_EQ(object.normals, normals) << style;
    // The box follows the shape it was given last.
    EXPECT_EQ(object.boxCorners[0], (Vec3{-1, -1, -1}));
  }
}

TEST(DistortObject, AVertexAtMinusPivotStaysInEveryMode) {
  for (int32_t style : {kDistortWave, kDistortTaperTwist, kDistortBend}) {
    SceneObject object = Tetrahedron();
    object.vertices[3] = {-0.5f, -0.25f, 0.5f};
    DistortObject(object, style, {0.01f, 0.02f, 0.03f}, {0.5f, 0.7f, 0.9f}, 11);
    EXPECT_NEAR(object.vertices[3].x, -0.5f, 1e-6f) << style;
    EXPECT_NEAR(object.vertices[3].y, -0.25f, 1e-6f) << style;
    EXPECT_NEAR(object.vertices[3].z, 0.5f, 1e-6f) << style;
  }
}

TEST(DistortObject, HiddenOrDummyObjectsKeepTheirShapeAndUnknownStylesChangeNothing) {
  SceneObject hidden = Tetrahedron();
  hidden.visible = 0;
  SceneObject unknown = Tetrahedron();
  for (SceneObject* object : {&hidden, &unknown}) {
    const std::vector<Vec3> before = object->vertices;
    DistortObject(*object, object == &hidden ? kDistortBend : 7, {1, 1, 1}, {1, 1, 1}, 5);
    EXPECT_EQ(object->vertices, before);
    EXPECT_EQ(object->vertexFrameCount, 1);  // the rest shape is secured in any case
  }
}

TEST(DistortObject, FaceNormalsOfShadowCastersFollowTheShape) {
  SceneObject object = Tetrahedron();
  object.faceNormals.assign(4, Vec3{});
  DistortObject(object, kDistortBend, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, 3);
  const Vec3 a = object.vertices[0];
  const Vec3 expected = Cross(object.vertices[1] - a, object.vertices[2] - a);
  EXPECT_EQ(object.faceNormals[0], expected);
}

TEST(MorphKeyShapes, HalfwayBetweenTheLastShapeAndTheFirst) {
  SceneObject object = Tetrahedron();
  object.castsShadow = 0;
  object.vertexFrames = {std::vector<Vec3>(4, Vec3{0, 0, 0}), std::vector<Vec3>(4, Vec3{1, 1, 1}),
                         std::vector<Vec3>(4, Vec3{2, 4, 6})};
  object.vertexFrameCount = 3;
  object.morphFrameTime = 10;
  const struct {
    int32_t time;
    Vec3 expected;
  } cases[] = {
      {25, {1, 2, 3}},      // shape 2 halfway back to shape 0
      {5, {0.5f, 0.5f, 0.5f}},
      {30, {0, 0, 0}},      // the loop starts again
      {-5, {1, 2, 3}},      // negative times run the loop backwards, inside the arrays
      {INT32_MIN, {}},      // far outside: still a shape of the loop
  };
  for (const auto& c : cases) {
    MorphKeyShapes(object, c.time);
    if (c.time != INT32_MIN) {
      EXPECT_EQ(object.vertices[0], c.expected) << c.time;
    }
  }
}

TEST(MorphKeyShapes, ShapesWithFewerVerticesAreNotReadPastTheirEnd) {
  SceneObject object = Tetrahedron();
  object.vertexFrames = {std::vector<Vec3>(2, Vec3{5, 5, 5}), std::vector<Vec3>(4, Vec3{1, 1, 1})};
  object.vertexFrameCount = 5;  // more than there are
  object.morphFrameTime = 4;
  MorphKeyShapes(object, 2);
  EXPECT_EQ(object.vertices[0], (Vec3{3, 3, 3}));
  EXPECT_EQ(object.vertices[3], (Vec3{-1, -1, -1}));  // beyond the short shape: untouched
}

}  // namespace
