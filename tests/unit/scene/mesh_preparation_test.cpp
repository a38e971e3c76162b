#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "base/display_config.h"
#include "degenerate_meshes.h"
#include "platform/message_box.h"
#include "procedural_meshes.h"
#include "quadratic_reference.h"
#include "scene/scene_tables.h"

namespace {

SceneObject FromWriter(const WriterMesh& mesh) {
  std::vector<Face> faces;
  for (const auto& f : mesh.faces) faces.push_back({f[0], f[1], f[2]});
  SceneObject object = MakeObject(mesh.vertices, faces);
  object.name = mesh.name;
  return object;
}

// Random meshes on a coarse lattice, so that many vertices share positions and many faces share
// edges, with some degenerate faces.
SceneObject RandomMesh(std::mt19937& random, int vertexCount, int faceCount) {
  std::uniform_int_distribution<int> coordinate(-2, 2);
  std::uniform_int_distribution<int> index(0, vertexCount - 1);
  std::vector<Vec3> vertices;
  for (int i = 0; i < vertexCount; ++i) {
    vertices.push_back({float(coordinate(random)), float(coordinate(random)) * 0.5f,
                        float(coordinate(random) == 0 ? -0.0f : coordinate(random))});
  }
  std::vector<Face> faces;
  for (int f = 0; f < faceCount; ++f) faces.push_back({index(random), index(random), index(random)});
  return MakeObject(vertices, faces);
}

// Faces drawn from a handful of positions, each held by several vertices: every way two faces
// can repeat positions occurs, and the edge list fills up.
SceneObject FewPositionsMesh(std::mt19937& random, int positions, int faceCount) {
  std::uniform_int_distribution<int> index(0, 3 * positions - 1);
  std::vector<Vec3> vertices;
  for (int i = 0; i < 3 * positions; ++i) vertices.push_back({float(i % positions), 0.0f, 1.0f});
  std::vector<Face> faces;
  for (int f = 0; f < faceCount; ++f) faces.push_back({index(random), index(random), index(random)});
  return MakeObject(vertices, faces);
}

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameEdges(const std::vector<EdgeRecord>& expected, const SceneObject& object) {
  ASSERT_EQ(object.edgeCount, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(object.edges[i].faceA, expected[i].faceA) << i;
    ASSERT_EQ(object.edges[i].faceB, expected[i].faceB) << i;
  }
}

constexpr float kF = kFallbackNormalComponent;

}  // namespace

TEST(ComputeNormals, DegenerateFaceGetsFallbackNormal) {
  SceneObject object = MakeObject({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, 1, 2}});
  ComputeNormals(object);
  // The face normal is the fallback normalised; the vertices sum it and normalise the same way.
  EXPECT_NEAR(object.faceNormals[0].x, kF, 1e-6f);
  EXPECT_NEAR(object.faceNormals[0].z, kF, 1e-6f);
  EXPECT_TRUE(SameBits(object.normals[1], object.faceNormals[0]));
}

TEST(ComputeNormals, FoldWithSplitVerticesIsSmooth) {
  // Two faces meeting at the fold x = 0, each with its own copies of the fold's corners.
  SceneObject object = MakeObject(
      {{0, 0, 0}, {0, 1, 0}, {-1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0}},
      {{0, 1, 2}, {3, 4, 5}});
  ComputeNormals(object);
  EXPECT_TRUE(SameBits(object.normals[0], object.normals[3]));
  EXPECT_TRUE(SameBits(object.normals[1], object.normals[5]));
  EXPECT_NEAR(object.normals[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(object.normals[0].z, 1.0f, 1e-6f);
  // The unshared corners keep their own face's normal.
  EXPECT_NEAR(object.normals[2].x, std::sqrt(0.5f), 1e-6f);
}

TEST(ComputeNormals, UnusedVertexGetsFallbackAndTinyMeshesWork) {
  SceneObject single = MakeObject({{1, 2, 3}}, {});
  ComputeNormals(single);
  EXPECT_EQ(single.normals[0], (Vec3{kF, kF, kF}));
  SceneObject empty = MakeObject({}, {});
  ComputeNormals(empty);
  EXPECT_TRUE(empty.normals.empty());
}

TEST(ComputeNormals, MatchesPairwiseReferenceBitForBit) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SceneObject fast = RandomMesh(random, 2 + round * 3, 1 + round * 4);
    SceneObject slow = fast;
    ComputeNormals(fast);
    ReferenceNormals(slow);
    for (int32_t i = 0; i < fast.vertexCount; ++i) {
      ASSERT_TRUE(SameBits(fast.normals[i], slow.normals[i])) << "round " << round << " vertex " << i;
    }
    for (int32_t f = 0; f < fast.faceCount; ++f) {
      ASSERT_TRUE(SameBits(fast.faceNormals[f], slow.faceNormals[f])) << round;
    }
  }
}

TEST(BoundingBox, CornerOrderAndEmptyObject) {
  SceneObject object = MakeObject({{1, -2, 3}, {-1, 2, 0}, {0, 0, 5}}, {});
  ComputeBoundingBox(object);
  const std::array<Vec3, 8> expected = {Vec3{-1, -2, 0}, Vec3{-1, -2, 5}, Vec3{1, -2, 0},
                                        Vec3{1, -2, 5},  Vec3{-1, 2, 0},  Vec3{-1, 2, 5},
                                        Vec3{1, 2, 0},   Vec3{1, 2, 5}};
  EXPECT_EQ(object.boxCorners, expected);
  SceneObject empty;
  ComputeBoundingBox(empty);
  EXPECT_EQ(empty.boxCorners[0].x, 10000000.0f);
  EXPECT_EQ(empty.boxCorners[7].z, -10000000.0f);
}

TEST(BuildEdgeList, QuadSharesOneEdge) {
  // Two triangles of a quad sharing the diagonal 0-2.
  SceneObject quad = MakeObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  BuildEdgeList(quad);
  // One shared record (0, 1) and none (1, 0). Face 0 shares its corners 0 and 2 and gets the two
  // open edges 0-1 and 1-2 as borders; face 1 shares corners 0 and 1, and the border walk then
  // records the shared edge 0-1 alone.
  ExpectSameEdges({{0, 1}, {0, 0xFFFD}, {0, 0xFFFE}, {1, 0xFFFD}}, quad);
}

TEST(BuildEdgeList, LoneTriangleAndClosedMesh) {
  SceneObject triangle = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  BuildEdgeList(triangle);
  ExpectSameEdges({{0, 0xFFFD}, {0, 0xFFFF}, {0, 0xFFFE}}, triangle);
  // A closed box with split vertices: every edge shared, matched by position; no borders.
  SceneObject box = FromWriter(MakeBox("B", {1, 1, 1}));
  BuildEdgeList(box);
  EXPECT_EQ(box.edgeCount, 18);
  for (const EdgeRecord& e : box.edges) EXPECT_LT(e.faceB, kBorderEdge);
  SceneObject dummy = box;
  dummy.dummy = 1;
  dummy.edges.clear();
  dummy.edgeCount = 0;
  BuildEdgeList(dummy);
  EXPECT_EQ(dummy.edgeCount, 0);
}

TEST(BuildEdgeList, MatchesPairwiseReference) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    SceneObject object = RandomMesh(random, 3 + round, 2 + round * 3);
    BuildEdgeList(object);
    ExpectSameEdges(ReferenceEdges(object), object);
  }
  for (const WriterMesh& mesh : {MakeSphere("S", 1, 12, 6), MakeTorus("T", 2, 0.5f, 10, 6),
                                 MakeCylinder("C", 1, 2, 9), MakeGrid("G", 4, 5, 1, 3)}) {
    SceneObject object = FromWriter(mesh);
    BuildEdgeList(object);
    ExpectSameEdges(ReferenceEdges(object), object);
  }
}

// Coincident faces pair up with each other; the list still keeps to three records per face.
TEST(BuildEdgeList, CoincidentFacesStayWithinRoom) {
  std::vector<Face> faces(20, Face{0, 1, 2});
  SceneObject object = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, faces);
  BuildEdgeList(object);
  EXPECT_EQ(object.edgeCount, 60);
  ExpectSameEdges(ReferenceEdges(object), object);
}

TEST(BuildTangentFrames, FrameIsPerpendicularToNormal) {
  displayConfig.glCapabilities.hasDot3 = false;
  SceneObject object = FromWriter(MakeSphere("S", 1, 8, 4));
  ComputeNormals(object);
  BuildTangentFrames(object);
  ASSERT_EQ(object.tangents.size(), object.normals.size());
  for (int32_t i = 0; i < object.vertexCount; ++i) {
    EXPECT_NEAR(Dot(object.tangents[i], object.normals[i]), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(object.binormals[i], object.tangents[i]), 0.0f, 1e-5f);
  }
  SceneObject skipped = FromWriter(MakeBox("B", {1, 1, 1}));
  skipped.dot3On = 1;  // DOT3 objects keep light colours in tangents instead
  BuildTangentFrames(skipped);
  EXPECT_TRUE(skipped.tangents.empty());
}

TEST(BuildMorphObject, FoldsObjectsIntoVertexFrames) {
  Scene scene;
  InitScene(scene, "M");
  for (float offset : {0.0f, 1.0f, 2.0f}) {
    SceneObject object = MakeObject({{offset, 0, 0}, {0, offset, 0}, {0, 0, 1}}, {{0, 1, 2}});
    object.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    object.pivot = {1, 0, 0};
    scene.objects.push_back(object);
  }
  BuildMorphObject(scene, {2, 1, 1}, 12);
  ASSERT_EQ(scene.objects.size(), 1u);
  const SceneObject& morph = scene.objects[0];
  EXPECT_EQ(morph.morphFrameTime, 12);
  ASSERT_EQ(morph.vertexFrameCount, 3);
  EXPECT_EQ(morph.vertexFrames[0][0], (Vec3{2, 0, 0}));  // (0 + 1) x 2
  EXPECT_EQ(morph.vertexFrames[2][0], (Vec3{6, 0, 0}));  // (2 + 1) x 2
  EXPECT_EQ(morph.vertexFrames[2][1], (Vec3{2, 2, 0}));
  EXPECT_EQ(morph.pivot, Vec3{});
  EXPECT_EQ(morph.faceCount, 1);
  EXPECT_EQ(morph.texCoords.size(), 3u);
  EXPECT_EQ(morph.boxCorners[7].x, 6.0f);  // the union of all key shapes
}

TEST(BuildMorphObject, ShorterKeyShapeAndTooManyFrames) {
  SetMessageBatchMode(true);
  Scene scene;
  scene.objects.push_back(MakeObject({{1, 1, 1}, {2, 2, 2}}, {}));
  scene.objects.push_back(MakeObject({{5, 5, 5}}, {}));
  BuildMorphObject(scene, {1, 1, 1}, 1);
  ASSERT_EQ(scene.objects[0].vertexFrameCount, 2);
  EXPECT_EQ(scene.objects[0].vertexFrames[1][0], (Vec3{5, 5, 5}));
  EXPECT_EQ(scene.objects[0].vertexFrames[1][1], (Vec3{2, 2, 2}));  // kept from the base mesh
  SceneObject& object = scene.objects[0];
  while (AppendVertexFrame(object, object.vertices)) {
  }
  EXPECT_EQ(object.vertexFrameCount, 50);
  EXPECT_EQ(object.vertexFrames.size(), 50u);
}

// Shapes where many faces meet at one position or coincide: both passes must give the pairwise
// procedures' results exactly.
TEST(MeshPreparation, CrowdedAndDegenerateMeshesMatchPairwiseReference) {
  struct Case {
    std::string name;
    SceneObject object;
  };
  std::vector<Case> cases = {{"open fan", FanMesh(300)},
                             {"closed fan", FanMesh(300)},
                             {"identical faces", IdenticalFacesMesh(40)},
                             {"identical faces wound both ways", IdenticalFacesMesh(40)},
                             {"fan with a centre copy per face", FanMesh(60)}};
  cases[1].object.faces.back()[2] = 1;
  for (size_t f = 1; f < 40; f += 2) {
    cases[3].object.faces[f] = f % 4 == 1 ? Face{0, 2, 1} : Face{2, 1, 0};
  }
  SceneObject& split = cases[4].object;
  for (Face& face : split.faces) {
    face[0] = split.vertexCount++;
    split.vertices.push_back({0, 0, 0});
  }
  // With positions y, x and z: (y, x, x) faces pair with faces holding x once unless y is there
  // twice, and (z, z, x) and (y, y, x) faces alternate among them.
  cases.push_back({"one position twice",
                   MakeObject({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                              {{0, 1, 4},
                               {2, 5, 1},
                               {0, 3, 1},
                               {2, 1, 5},
                               {3, 0, 4},
                               {0, 4, 1},
                               {1, 0, 3},
                               {4, 1, 0},
                               {0, 1, 2},
                               {4, 3, 2},
                               {1, 1, 1},
                               {0, 4, 4}})});
  const float nan = std::nanf("");
  cases.push_back({"NaN and signed zero positions",
                   MakeObject({{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {-0.0f, 0, -0.0f}, {1, 0, 0}},
                              {{0, 2, 4}, {1, 3, 4}, {0, 3, 4}, {2, 3, 4}, {0, 0, 4}, {1, 2, 3}})});
  std::mt19937 random(5);
  for (int positions : {2, 3, 4, 6}) {
    for (int faceCount : {12, 60, 150}) {
      cases.push_back(
          {"few positions " + std::to_string(positions) + "/" + std::to_string(faceCount),
           FewPositionsMesh(random, positions, faceCount)});
    }
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& object = c.object;
    object.faceCount = static_cast<int32_t>(object.faces.size());
    SceneObject reference = object;
    ComputeNormals(object);
    ReferenceNormals(reference);
    for (int32_t i = 0; i < object.vertexCount; ++i) {
      ASSERT_TRUE(SameBits(object.normals[i], reference.normals[i])) << "vertex " << i;
    }
    BuildEdgeList(object);
    ExpectSameEdges(ReferenceEdges(object), object);
  }
}
