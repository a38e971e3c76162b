#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "flex_meshes.h"

namespace {

float DistanceToLine(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  return Length(Cross(p - a, ab)) / Length(ab);
}

struct CurveCase {
  float value11;
  int32_t points;
  int32_t trianglesPerFace;
};

TEST(FlexibleObject, DisplayMeshSizesFollowThePointsPerCurve) {
  // Value 11 rounds to nearest, halves to even, before an even count is raised by one.
  const CurveCase cases[] = {{3, 3, 4},      {4, 5, 10},     {5, 5, 10},     {7, 7, 16},    {8.5f, 9, 22},
                             {2.6f, 3, 4},   {5.6f, 7, 16},  {6.5f, 7, 16},  {7.5f, 9, 22}, {4.4f, 5, 10}};
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.value11);
    SceneObject blob = Octahedron();
    FlexParameters p;
    p.edgePoints = c.value11;
    MakeFlexible(blob, p);
    ASSERT_EQ(blob.flexOn, 1);
    const FlexBlock& block = blob.flexBlocks.at(0);
    EXPECT_EQ(block.edgePoints, c.points);
    EXPECT_EQ(block.controlEdgeCount, 12);
    EXPECT_EQ(blob.vertexCount, 12 * c.points);
    EXPECT_EQ(blob.faceCount, 8 * c.trianglesPerFace);
    for (int32_t f = 0; f < blob.faceCount; ++f)
      for (int32_t corner : blob.faces[f]) ASSERT_TRUE(corner >= 0 && corner < blob.vertexCount);
  }
}

// The patches of neighbouring control faces meet along their shared curve and every emitted
// triangle faces outward: the surface is closed and consistently wound.
TEST(FlexibleObject, CurvedSurfaceIsClosedAndFacesOutward) {
  for (float points : {3.0f, 5.0f, 9.0f}) {
    SCOPED_TRACE(points);
    SceneObject blob = Octahedron(2, {1, 3, -1});
    FlexParameters p;
    p.edgePoints = points;
    p.thickness = 0.3f;
    MakeFlexible(blob, p);
    ASSERT_EQ(blob.flexOn, 1);
    SceneObject surface = blob;
    BuildEdgeList(surface);
    for (const EdgeRecord& edge : surface.edges) ASSERT_LT(edge.faceB, kBorderEdge);
    for (int32_t f = 0; f < blob.faceCount; ++f) {
      const Vec3 a = blob.vertices[blob.faces[f][0]], b = blob.vertices[blob.faces[f][1]],
                 c = blob.vertices[blob.faces[f][2]];
      const Vec3 outward = (a + b + c) * (1.0f / 3) - Vec3{1, 3, -1};
      EXPECT_GT(Dot(Cross(b - a, c - a), outward), 0) << "face " << f;
      EXPECT_GT(Dot(blob.faceNormals[f], outward), 0) << "face " << f;
    }
    // A curve's corner copy that only ever plays the part of x_0 belongs to no face.
    std::vector<bool> used(blob.vertexCount, false);
    for (int32_t f = 0; f < blob.faceCount; ++f)
      for (int32_t corner : blob.faces[f]) used[corner] = true;
    for (int32_t i = 0; i < blob.vertexCount; ++i) {
      if (!used[i]) continue;
      EXPECT_GT(Dot(blob.normals[i], blob.vertices[i] - Vec3{1, 3, -1}), 0) << "vertex " << i;
    }
  }
}

TEST(FlexibleObject, ThinStraightCurvesLieOnTheControlEdges) {
  SceneObject blob = Octahedron();
  FlexParameters p;
  p.thickness = 0;
  p.curvature = 0;
  p.edgePoints = 7;
  MakeFlexible(blob, p);
  const FlexBlock& block = blob.flexBlocks.at(0);
  for (int32_t e = 0; e < block.controlEdgeCount; ++e) {
    int32_t e1 = 0, e2 = 0;
    FlexEdgeEnds(block, e, block.controlVertices, e1, e2);
    const Vec3 a = block.controlVertices[e1], b = block.controlVertices[e2];
    EXPECT_EQ(blob.vertices[e * 7], a);
    EXPECT_EQ(blob.vertices[e * 7 + 6], b);
    const Vec3 middle = blob.vertices[e * 7 + 3] - (a + b) * 0.5f;
    EXPECT_LT(Length(middle), 1e-6f);
    for (int32_t i = 0; i < 7; ++i) EXPECT_LT(DistanceToLine(blob.vertices[e * 7 + i], a, b), 1e-5f);
    const TexCoord t1 = blob.texCoords[e * 7], t2 = blob.texCoords[e * 7 + 6];
    EXPECT_FLOAT_EQ(t1.u, Octahedron().texCoords[e1].u);
    EXPECT_FLOAT_EQ(t2.v, Octahedron().texCoords[e2].v);
  }
}

TEST(FlexibleObject, ThicknessMovesTheCurveEndsOutAlongTheNormals) {
  SceneObject blob = Octahedron();
  FlexParameters p;
  p.thickness = 0.25f;
  MakeFlexible(blob, p);
  const FlexBlock& block = blob.flexBlocks.at(0);
  int32_t e1 = 0, e2 = 0;
  FlexEdgeEnds(block, 0, block.controlVertices, e1, e2);
  EXPECT_NEAR(Length(blob.vertices[0]), 1.25f, 1e-6f);
  EXPECT_NEAR(Dot(blob.vertices[0], block.controlVertices[e1]), 1.25f, 1e-6f);
  // The box is that of the control vertices, widened by the thickness.
  EXPECT_EQ(blob.boxCorners[0], (Vec3{-1.25f, -1.25f, -1.25f}));
  EXPECT_EQ(blob.boxCorners[7], (Vec3{1.25f, 1.25f, 1.25f}));
}

TEST(FlexibleObject, ParametersAreStoredAsTheKeyGivesThem) {
  SceneObject blob = Octahedron();
  FlexParameters p;
  p.collision = 3;
  p.mass = 0;
  p.thickness = 0.5f;
  MakeFlexible(blob, p);
  const FlexBlock& block = blob.flexBlocks.at(0);
  EXPECT_FLOAT_EQ(block.collisionRange, 3 * 0.3333f);
  EXPECT_EQ(block.mass, 0);
  EXPECT_EQ(block.inverseMass, 0);
  EXPECT_EQ(block.thicknessSquared, 0.25f);
  EXPECT_EQ(blob.colliderBox, 0);
  ASSERT_EQ(blob.flexBlocks.size(), 5u);
  for (const FlexBlock& b : blob.flexBlocks) EXPECT_EQ(b.controlVertices.size(), 6u);
  for (float rest : block.restLengths) EXPECT_FLOAT_EQ(rest, std::sqrt(2.0f));
  for (const ParticleState& s : block.particleState) EXPECT_EQ(s.velocity, Vec3{});
}

struct RefusedCase {
  const char* what;
  std::function<void(SceneObject&, FlexParameters&)> spoil;
  const char* message;
};

TEST(FlexibleObject, UnusableMeshesAndValuesStayRigidWithAMessage) {
  const RefusedCase cases[] = {
      {"no faces", [](SceneObject& o, FlexParameters&) { o.faces.clear(), o.faceCount = 0; }, "no edges"},
      {"open mesh", [](SceneObject& o, FlexParameters&) { o.faces.pop_back(), o.faceCount = 7; }, "open"},
      {"two points per curve", [](SceneObject&, FlexParameters& p) { p.edgePoints = 2; }, "below 3"},
      {"negative points", [](SceneObject&, FlexParameters& p) { p.edgePoints = -7; }, "below 3"},
      {"2.5 points, rounded to even", [](SceneObject&, FlexParameters& p) { p.edgePoints = 2.5f; }, "below 3"},
      {"infinite stiffness", [](SceneObject&, FlexParameters& p) { p.stiffness = INFINITY; }, "finite"},
      {"NaN gravity", [](SceneObject&, FlexParameters& p) { p.gravity.y = NAN; }, "finite"},
      {"huge curves", [](SceneObject&, FlexParameters& p) { p.edgePoints = 3e6f; }, "too large"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject blob = Octahedron();
    FlexParameters p;
    c.spoil(blob, p);
    const int32_t faces = blob.faceCount;
    testing::internal::CaptureStderr();
    MakeFlexible(blob, p);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(blob.flexOn, 0);
    EXPECT_TRUE(blob.flexBlocks.empty());
    EXPECT_EQ(blob.faceCount, faces);  // the mesh is drawn as it was loaded
    EXPECT_NE(err.find("\"Blob\""), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(FlexibleObject, RebuildFollowsTheMovedControlVertices) {
  SceneObject blob = Octahedron();
  MakeFlexible(blob, FlexParameters{});
  const std::vector<Vec3> before = blob.vertices;
  for (Vec3& v : blob.flexBlocks[0].controlVertices) v += Vec3{0, 2, 0};
  RebuildFlexMesh(blob);
  for (int32_t i = 0; i < blob.vertexCount; ++i) {
    EXPECT_NEAR(blob.vertices[i].y, before[i].y + 2, 1e-5f);
    EXPECT_NEAR(blob.vertices[i].x, before[i].x, 1e-5f);
  }
}

}  // namespace
