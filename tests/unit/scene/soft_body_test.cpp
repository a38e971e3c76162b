#include "scene/soft_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "data/random.h"
#include "procedural_meshes.h"
#include "unit/scene/flex_meshes.h"

namespace {

constexpr float kDt = 0.005f;

// A rigid box collider from lo to hi, with no mesh of its own.
SceneObject BoxCollider(Vec3 lo, Vec3 hi) {
  SceneObject box;
  box.name = "Table";
  box.boxCorners = BoxCorners(lo, hi);
  return box;
}

SceneObject FlexibleOctahedron(float radius, Vec3 centre, const FlexParameters& p) {
  SceneObject blob = Octahedron(radius, centre);
  MakeFlexible(blob, p);
  EXPECT_EQ(blob.flexOn, 1);
  return blob;
}

// A geosphere of 42 nodes, as the production's bodies are made.
SceneObject FlexibleGeosphere(float radius, Vec3 centre, const FlexParameters& p) {
  const WriterMesh mesh = MakeGeosphere("Blob", radius, 1);
  SceneObject blob;
  blob.name = mesh.name;
  for (Vec3 v : mesh.vertices) blob.vertices.push_back(v + centre);
  for (const auto& t : mesh.texCoords) blob.texCoords.push_back({t[0], t[1]});
  for (const auto& f : mesh.faces) blob.faces.push_back({f[0], f[1], f[2]});
  blob.vertexCount = static_cast<int32_t>(blob.vertices.size());
  blob.faceCount = static_cast<int32_t>(blob.faces.size());
  MakeFlexible(blob, p);
  EXPECT_EQ(blob.flexOn, 1);
  return blob;
}

float KineticEnergy(const SceneObject& body) {
  float sum = 0;
  for (const ParticleState& s : body.flexBlocks[0].particleState) sum += Dot(s.velocity, s.velocity);
  return 0.5f * body.flexBlocks[0].mass * sum;
}

float LowestNode(const SceneObject& body) {
  float lowest = INFINITY;
  for (const Vec3& v : body.flexBlocks[0].controlVertices) lowest = std::min(lowest, v.y);
  return lowest;
}

bool AllFinite(const SceneObject& body) {
  auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  const FlexBlock& s0 = body.flexBlocks[0];
  for (size_t i = 0; i < s0.controlVertices.size(); ++i)
    if (!finite(s0.controlVertices[i]) || !finite(s0.particleState[i].velocity)) return false;
  for (int32_t i = 0; i < body.vertexCount; ++i)
    if (!finite(body.vertices[i]) || !finite(body.normals[i])) return false;
  return true;
}

TEST(SoftBody, DroppedOnABoxItComesToRestOnTheTopFace) {
  SeedRandom(7);
  Scene scene;
  scene.objects.push_back(BoxCollider({-4, -1, -4}, {4, 0, 4}));
  FlexParameters p;
  // Springs stiff enough that the landing does not squash nodes into each other's reach, and a
  // response factor of 0.5 that turns any impact into a small hop within one retry.
  p.stiffness = 10000;
  p.damping = 20;
  p.collision = 1.5f;
  p.drag = 1;
  p.thickness = 0.08f;
  scene.objects.push_back(FlexibleGeosphere(0.6f, {0.3f, 2.5f, -0.2f}, p));
  const SceneObject& body = scene.objects[1];
  float peak = 0;
  float lowest = INFINITY;
  for (int step = 0; step < 3000; ++step) {
    SimulateSoftBody(scene, 1, 1, kDt);
    peak = std::max(peak, KineticEnergy(body));
    lowest = std::min(lowest, LowestNode(body));
  }
  float late = 0;
  for (int step = 0; step < 500; ++step) {
    SimulateSoftBody(scene, 1, 1, kDt);
    late = std::max(late, KineticEnergy(body));
    lowest = std::min(lowest, LowestNode(body));
  }
  EXPECT_GT(lowest, 0 - p.thickness);  // never sank into the box
  EXPECT_LT(LowestNode(body), 0 + 3 * p.thickness);  // and lies on it
  EXPECT_GT(peak, 10.0f);
  EXPECT_LT(late, 0.05f * peak);
  EXPECT_TRUE(AllFinite(body));
}

TEST(SoftBody, AtRestOrMasslessItStaysWhereItIs) {
  struct Case {
    const char* what;
    FlexParameters p;
    std::function<void(SceneObject&)> disturb;
  };
  FlexParameters weightless;
  weightless.gravity = {};
  FlexParameters massless;
  massless.mass = 0;
  const Case cases[] = {
      {"no gravity, springs at rest", weightless, [](SceneObject&) {}},
      {"mass 0 under gravity", massless, [](SceneObject&) {}},
      {"mass 0 with a stretched spring", massless,
       [](SceneObject& o) { o.flexBlocks[0].controlVertices[0].x += 0.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.objects.push_back(FlexibleOctahedron(1, {0, 5, 0}, c.p));
    c.disturb(scene.objects[0]);
    const std::vector<Vec3> before = scene.objects[0].flexBlocks[0].controlVertices;
    for (int step = 0; step < 200; ++step) SimulateSoftBody(scene, 0, 1, kDt);
    EXPECT_EQ(scene.objects[0].flexBlocks[0].controlVertices, before);
  }
}

TEST(SoftBody, BodiesInIdenticalBoxesDoNotCollide) {
  FlexParameters p;
  Scene scene;
  scene.objects.push_back(FlexibleOctahedron(1, {}, p));
  scene.objects.push_back(FlexibleOctahedron(0.95f, {}, p));  // each node 0.05 from its twin
  ContactList list;
  scene.objects[1].boxCorners = scene.objects[0].boxCorners;
  EXPECT_FALSE(BoxesOverlap(scene, 0, 1));
  FindContacts(scene, 0, list);
  EXPECT_EQ(list.count, 0);
  // The same bodies with boxes that differ slightly: every node meets its twin.
  scene.objects[1].boxCorners = BoxCorners(Vec3{-1.05f, -1.05f, -1.05f}, Vec3{1.05f, 1.05f, 1.05f});
  EXPECT_TRUE(BoxesOverlap(scene, 0, 1));
  FindContacts(scene, 0, list);
  ASSERT_EQ(list.count, 6);
  EXPECT_EQ(list.contacts[0].object, 1);
  EXPECT_NEAR(list.contacts[0].normal.x, 1, 1e-6f);  // from the twin at x = 0.95 out to x = 1
}

TEST(SoftBody, ANodeOnABoxTopGetsAnUpwardNormalWithSmallNudges) {
  SeedRandom(3);
  FlexParameters p;
  p.thickness = 0.2f;
  Scene scene;
  scene.objects.push_back(BoxCollider({-4, -1, -4}, {4, 0, 4}));
  scene.objects.push_back(FlexibleOctahedron(1, {0, 1.1f, 0}, p));  // lowest node 0.1 above the top
  ContactList list;
  FindContacts(scene, 1, list);
  ASSERT_EQ(list.count, 1);
  const Contact& c = list.contacts[0];
  EXPECT_EQ(c.other, -1);
  EXPECT_EQ(c.object, 0);
  EXPECT_EQ(c.normal.y, 1.0f);
  EXPECT_GE(c.normal.x, -0.025f);
  EXPECT_LT(c.normal.x, 0.025f);
  EXPECT_GE(c.normal.z, -0.025f);
  EXPECT_LT(c.normal.z, 0.025f);
  // A node inside the box near its bottom face is pushed down.
  scene.objects[1].flexBlocks[0].controlVertices[3].y = -0.9f;
  FindContacts(scene, 1, list);
  EXPECT_EQ(list.contacts[0].normal.y, -1.0f);
}

// Approaching nodes are turned back with 2e(e - b), receding ones pushed on by e(e + b); the other
// soft body's node gets the same rule along the opposite normal with its own factor.
TEST(SoftBody, ResolvedContactsBounceBothBodies) {
  FlexParameters p;
  p.collision = 1.5f;  // e = 0.49995
  FlexParameters q;
  q.collision = 0.3f;  // e = 0.09999
  Scene scene;
  scene.objects.push_back(FlexibleOctahedron(1, {}, p));
  scene.objects.push_back(FlexibleOctahedron(1, {3, 0, 0}, q));
  FlexBlock& a = scene.objects[0].flexBlocks[0];
  FlexBlock& b = scene.objects[1].flexBlocks[0];
  a.particleState[0].velocity = {-2, 0, 0};
  a.particleState[1].velocity = {0, 0, 0};
  b.particleState[4].velocity = {0, 0, 0};
  ContactList list;
  list.contacts[0] = {0, 4, 1, Vec3{1, 0, 0}};
  list.contacts[1] = {1, -1, 1, Vec3{0, 1, 0}};
  list.count = 2;
  ResolveContacts(scene, 0, list);
  const float e = a.collisionRange, f = b.collisionRange;
  EXPECT_FLOAT_EQ(a.particleState[0].velocity.x, -2 - 2 * e * (-2 - e));
  EXPECT_FLOAT_EQ(a.particleState[1].velocity.y, e * e);
  EXPECT_FLOAT_EQ(b.particleState[4].velocity.x, -(f * f));  // b = 0 along -n: pushed on
  EXPECT_EQ(b.particleState[1].velocity, Vec3{});            // a box contact names no node
}

// A rigid mesh that is not a box collider offers its vertices, moved inward along their normals.
TEST(SoftBody, VertexCollidersTouchThroughTheirInwardShiftedVertices) {
  FlexParameters p;
  p.thickness = 0.1f;
  Scene scene;
  SceneObject& rigid = scene.objects.emplace_back();
  rigid.name = "Rock";
  rigid.colliderBox = 0;
  rigid.vertices = {{0, 0, 0}};
  rigid.normals = {{0, 1, 0}};
  rigid.vertexCount = 1;
  rigid.boxCorners = BoxCorners({-1, -1, -1}, {1, 0.5f, 1});  // both positions below pass the box test
  // The lowest node 0.05 above the vertex: within r + d of the point d below it.
  scene.objects.push_back(FlexibleOctahedron(1, {0, 1.05f, 0}, p));
  ContactList list;
  FindContacts(scene, 1, list);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.contacts[0].node, 3);
  EXPECT_EQ(list.contacts[0].other, 0);
  EXPECT_EQ(list.contacts[0].normal, (Vec3{0, 1, 0}));
  // 0.15 above it the node is out of reach.
  for (Vec3& v : scene.objects[1].flexBlocks[0].controlVertices) v.y += 0.1f;
  FindContacts(scene, 1, list);
  EXPECT_EQ(list.count, 0);
}

TEST(SoftBody, ContactsStopAtTwentyFour) {
  FlexParameters p;
  Scene scene;
  scene.objects.push_back(BoxCollider({-5, -5, -5}, {5, 5, 5}));
  scene.objects.push_back(FlexibleGeosphere(1, {}, p));  // 42 nodes, all inside
  ContactList list;
  FindContacts(scene, 1, list);
  EXPECT_EQ(list.count, kMaxContacts);
  const std::vector<Vec3> before = scene.objects[1].flexBlocks[0].controlVertices;
  SimulateSoftBody(scene, 1, 1, kDt);  // every try collides: the step is not taken
  EXPECT_EQ(scene.objects[1].flexBlocks[0].controlVertices, before);
}

TEST(SoftBody, HostileValuesKeepEveryPositionFinite) {
  struct Case {
    const char* what;
    float dt;
    std::function<void(FlexParameters&)> values;
    std::function<void(SceneObject&)> shape;
  };
  auto none = [](auto&) {};
  const Case cases[] = {
      {"huge stiffness, stretched", kDt, [](FlexParameters& p) { p.stiffness = 1e30f; },
       [](SceneObject& o) { o.flexBlocks[0].controlVertices[0].x += 0.3f; }},
      {"huge step", 1e6f, none, none},
      {"huge gravity", kDt, [](FlexParameters& p) { p.gravity = {0, -3e38f, 0}; }, none},
      {"huge collision range", kDt, [](FlexParameters& p) { p.collision = 3e30f; }, none},
      {"all nodes coincident", kDt, [](FlexParameters& p) { p.stiffness = 1e20f; },
       [](SceneObject& o) {
         for (Vec3& v : o.flexBlocks[0].controlVertices) v = {0, 1, 0};
       }},
      {"zero rest lengths", kDt, [](FlexParameters& p) { p.stiffness = 1e6f; },
       [](SceneObject& o) {
         for (float& rest : o.flexBlocks[0].restLengths) rest = 0;
       }},
      {"negative mass and drag", kDt,
       [](FlexParameters& p) {
         p.mass = -1;
         p.drag = -1e30f;
       },
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeedRandom(11);
    FlexParameters p;
    c.values(p);
    Scene scene;
    scene.objects.push_back(BoxCollider({-4, -1, -4}, {4, 0, 4}));
    scene.objects.push_back(FlexibleOctahedron(1, {0, 1.05f, 0}, p));
    c.shape(scene.objects[1]);
    for (int step = 0; step < 300; ++step) SimulateSoftBody(scene, 1, 1, c.dt);
    RebuildFlexMesh(scene.objects[1]);
    EXPECT_TRUE(AllFinite(scene.objects[1]));
  }
}

}  // namespace
