/*
 * Steps flexible objects: SimulateSoftBodies turns the frames passed into a step length and calls
 * SimulateSoftBody for each flexible object many times per frame. Each step saves the live state
 * in block 0 and runs a Runge-Kutta step that uses blocks 1 to 4 as scratch, with forces from
 * ComputeSpringForces. A result that is no longer bounded is thrown away. Otherwise FindContacts
 * tests the body against every object whose box overlaps. On any contact the state is restored,
 * ResolveContacts bounces the velocities and the step is tried again, up to kMaxStepTries times.
 * ComputeFlexBox must refresh the box before contacts are searched.
 */
#include "scene/soft_body.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/random.h"
#include "scene/flex_object.h"
#include "scene/mesh_view.h"

namespace {

constexpr float kContactReach = 1.666f;
constexpr int32_t kPrefilterPoints = 31;
constexpr int kPassesPerFrame = 20;
constexpr int kPassesWhenCulled = 6;
constexpr int32_t kMaxCatchUpFrames = 4;
constexpr float kStepPerFrame = 0.005f;

bool IsSoftBody(const SceneObject& object) {
  // A body needs its full set of blocks, because the step code reaches block 4.
  return object.flexOn && object.flexBlocks.size() == kFlexBlockCount;
}

// A set-up body whose arrays all hold one entry per node and per spring.
bool Simulatable(const SceneObject& object) {
  if (object.dummy || !IsSoftBody(object)) return false;
  const FlexBlock& s0 = object.flexBlocks[0];
  const size_t nodes = static_cast<size_t>(s0.controlVertexCount);
  // Every block is checked, not only block 0, because the stages write velocities and positions
  // into blocks 1 to 4 by node index.
  for (const FlexBlock& block : object.flexBlocks)
    if (block.particleState.size() != nodes || block.controlVertices.size() != nodes) return false;
  // The springs live only in block 0; ComputeSpringForces reads the edges and rest lengths from
  // there for every block.
  return s0.restLengths.size() == static_cast<size_t>(s0.controlEdgeCount) &&
         s0.controlEdges.size() == static_cast<size_t>(s0.controlEdgeCount);
}

// The stage increment of the state in block `from`, whose forces are current, into block `into`:
// velocity change in the velocity slots, position change in the position slots.
void StageIncrement(SceneObject& body, int from, int into, float dt) {
  const FlexBlock& x = body.flexBlocks[from];
  FlexBlock& k = body.flexBlocks[into];
  // Block `into` is scratch: its velocity slots hold a change of velocity and its controlVertices
  // hold a displacement, not a position.
  const float scale = body.flexBlocks[0].inverseMass * dt;
  for (size_t i = 0; i < x.particleState.size(); ++i) {
    k.particleState[i].velocity = x.particleState[i].force * scale;
    k.controlVertices[i] = x.particleState[i].velocity * dt;
  }
}

// Block 1 = S0 + increment x fraction.
void TrialState(SceneObject& body, int increment, float fraction) {
  const FlexBlock& s0 = body.flexBlocks[0];
  const FlexBlock& k = body.flexBlocks[increment];
  FlexBlock& w = body.flexBlocks[1];
  for (size_t i = 0; i < s0.particleState.size(); ++i) {
    w.particleState[i].velocity = s0.particleState[i].velocity + k.particleState[i].velocity * fraction;
    w.controlVertices[i] = s0.controlVertices[i] + k.controlVertices[i] * fraction;
  }
}

void RungeKuttaStep(SceneObject& body, float dt) {
  // Classic RK4: k1 from S0, k2 from S0 + k1/2, k3 from S0 + k2/2 and k4 from S0 + k3. Block 1 is
  // reused for each trial state, so its forces must be computed before the next TrialState
  // overwrites it.
  ComputeSpringForces(body, 0);
  StageIncrement(body, 0, 2, dt);
  TrialState(body, 2, 0.5f);
  ComputeSpringForces(body, 1);
  StageIncrement(body, 1, 3, dt);
  TrialState(body, 3, 0.5f);
  ComputeSpringForces(body, 1);
  StageIncrement(body, 1, 4, dt);
  TrialState(body, 4, 1.0f);
  ComputeSpringForces(body, 1);
  std::vector<FlexBlock>& b = body.flexBlocks;
  const float scale = b[0].inverseMass * dt;
  const float sixth = 1.0f / 6.0f;
  for (size_t i = 0; i < b[0].particleState.size(); ++i) {
    // k4 is never stored in a block; it is taken straight from block 1's forces and velocities.
    const Vec3 k4v = b[1].particleState[i].force * scale;
    const Vec3 k4x = b[1].particleState[i].velocity * dt;
    // S0 += (k1 + 2 k2 + 2 k3 + k4) / 6, for velocities and positions alike.
    b[0].particleState[i].velocity += (b[2].particleState[i].velocity + (b[3].particleState[i].velocity +
                                       b[4].particleState[i].velocity) * 2.0f + k4v) * sixth;
    b[0].controlVertices[i] +=
        (b[2].controlVertices[i] + (b[3].controlVertices[i] + b[4].controlVertices[i]) * 2.0f + k4x) * sixth;
  }
}

// Far beyond any scene (the far plane is at 50), and small enough that the display mesh's cross
// products of positions stay finite.
constexpr float kMaxMagnitude = 1e6f;

bool Bounded(Vec3 v) {
  // Written so that NaN fails too.
  return std::fabs(v.x) <= kMaxMagnitude && std::fabs(v.y) <= kMaxMagnitude && std::fabs(v.z) <= kMaxMagnitude;
}

bool StateBounded(const FlexBlock& s0) {
  for (size_t i = 0; i < s0.controlVertices.size(); ++i)
    if (!Bounded(s0.controlVertices[i]) || !Bounded(s0.particleState[i].velocity)) return false;
  return true;
}

// RandomReal() * 0.05 - 0.025 maps 0..1 onto -0.025..0.025, and Jitter maps it onto -0.5..0.5.
float Nudge() { return static_cast<float>(RandomReal() * 0.05 - 0.025); }
float Jitter() { return static_cast<float>(RandomReal() - 0.5); }

// A body that keeps colliding gets its velocities stirred so that the next frame tries otherwise.
void Perturb(FlexBlock& s0) {
  for (ParticleState& p : s0.particleState) {
    Vec3& v = p.velocity;
    // v.z uses the v.x already changed on this line, so the order of the three updates shapes the
    // result.
    v.x += v.y * Jitter();
    v.y += v.z * Jitter();
    v.z += v.x * Jitter();
  }
}

// The bounds are strict, so a point lying exactly on a widened face counts as outside.
bool Inside(float x, float lo, float hi) { return lo < x && x < hi; }

bool InWidenedBox(Vec3 p, const SceneObject& s, float r) {
  const Vec3 lo = s.boxCorners[0], hi = s.boxCorners[7];
  return Inside(p.x, lo.x - r, hi.x + r) && Inside(p.y, lo.y - r, hi.y + r) && Inside(p.z, lo.z - r, hi.z + r);
}

bool AxesOverlap(float aMin, float aMax, float bMin, float bMax) {
  // True when b's max or min lies strictly inside a, or when b encloses a. Identical intervals
  // such as a = b = [0, 1] fail every test.
  return Inside(bMax, aMin, aMax) || Inside(bMin, aMin, aMax) || (bMin < aMin && bMax > aMax);
}

float BoxNormal(float lo, float hi, float p, float r) {
  // Per axis: -1 when the node's reach passes below lo, +1 when it passes above hi, and a small
  // random value in between. Example: lo = 0, hi = 2, p = 1.9, r = 0.2 gives p + r = 2.1 > 2, so
  // the result is 1.
  if (lo > p - r) return -1.0f;
  return p + r <= hi ? Nudge() : 1.0f;
}

bool Add(ContactList& list, Contact contact) {
  // Callers stop as soon as this returns true, so count never goes past kMaxContacts.
  list.contacts[list.count++] = contact;
  return list.count >= kMaxContacts;
}

// Returns true once the list is full.
bool BoxContacts(const Scene& scene, int32_t a, int32_t s, ContactList& list) {
  const FlexBlock& body = scene.objects[a].flexBlocks[0];
  const SceneObject& box = scene.objects[s];
  const float r = body.thickness;
  const Vec3 lo = box.boxCorners[0], hi = box.boxCorners[7];
  for (int32_t p = 0; p < body.controlVertexCount; ++p) {
    const Vec3 v = body.controlVertices[p];
    if (!InWidenedBox(v, box, r)) continue;
    // The normal is not normalised; a node near a corner can get (1, 1, -1).
    const Vec3 n{BoxNormal(lo.x, hi.x, v.x, r), BoxNormal(lo.y, hi.y, v.y, r), BoxNormal(lo.z, hi.z, v.z, r)};
    if (Add(list, {p, -1, s, n})) return true;
  }
  return false;
}

// The points of s that nodes of a collide with, and the squared distance below which they do.
struct CollisionPoints {
  const std::vector<Vec3>* positions = nullptr;
  const std::vector<Vec3>* normals = nullptr;  // rigid meshes: points move inward along these
  int32_t count = 0;
  float inward = 0.0f;
  float limit = 0.0f;
  Vec3 At(int32_t j) const {
    // A node resting on the surface is about d from the shifted point, which is below the limit r
    // + d.
    return normals ? (*positions)[j] - (*normals)[j] * inward : (*positions)[j];
  }
};

CollisionPoints PointsOf(const SceneObject& s, float r) {
  CollisionPoints points;
  if (IsSoftBody(s)) {
    const FlexBlock& block = s.flexBlocks[0];
    points.positions = &block.controlVertices;
    // Clamped to the array's size so that a larger controlVertexCount cannot index past it.
    points.count = static_cast<int32_t>(std::min<size_t>(block.controlVertices.size(), block.controlVertexCount));
    const float reach = block.thickness + r;
    points.limit = reach * reach;
    return points;
  }
  const float d = kContactReach * r;
  points.positions = &s.vertices;
  points.normals = &s.normals;
  // Only vertices that have a normal are tested, since At shifts each one along its normal.
  points.count = static_cast<int32_t>(MeshView(s).normals);
  points.inward = d;
  points.limit = (r + d) * (r + d);
  return points;
}

bool PointContacts(const Scene& scene, int32_t a, int32_t s, ContactList& list) {
  const FlexBlock& body = scene.objects[a].flexBlocks[0];
  const SceneObject& other = scene.objects[s];
  const float r = body.thickness;
  const CollisionPoints points = PointsOf(other, r);
  const bool self = s == a;
  // The box test is used only for many points; it is never used for the body against itself.
  const bool prefilter = points.count > kPrefilterPoints && !self;
  // For self-contact only pairs with j > p are tried, so each pair is counted once and the last
  // node has no partner left.
  const int32_t last = self ? body.controlVertexCount - 1 : body.controlVertexCount;
  for (int32_t p = 0; p < last; ++p) {
    const Vec3 v = body.controlVertices[p];
    if (prefilter && !InWidenedBox(v, other, r)) continue;
    for (int32_t j = self ? p + 1 : 0; j < points.count; ++j) {
      const Vec3 delta = v - points.At(j);
      const float d2 = Dot(delta, delta);
      // d2 > 0 skips coincident points, which give no direction; a NaN distance fails as well.
      if (!(d2 > 0 && d2 < points.limit)) continue;
      // The normal points from the other point towards the node.
      if (Add(list, {p, j, s, delta * (1.0f / std::sqrt(d2))})) return true;
    }
  }
  return false;
}

void Bounce(Vec3& velocity, Vec3 n, float e) {
  // b < 0 means the node moves against the normal. Example: e = 0.1, b = -1 adds 0.22 n, so the
  // normal speed goes from -1 to -0.78. A node already leaving is pushed a further e(e + b).
  const float b = Dot(n, velocity);
  if (b < 0) {
    velocity = velocity - n * (2 * e * (b - e));
  } else {
    velocity += n * (e * (e + b));
  }
}

}  // namespace

void ComputeSpringForces(SceneObject& body, int block) {
  const FlexBlock& s0 = body.flexBlocks[0];
  FlexBlock& x = body.flexBlocks[block];
  // Forces start afresh on each call: gravity times mass minus drag times velocity.
  for (ParticleState& p : x.particleState) p.force = s0.gravity * s0.mass - p.velocity * s0.drag;
  for (int32_t g = 0; g < s0.controlEdgeCount; ++g) {
    int32_t t = 0, v = 0;
    // t and v come back as the edge's node indices and index the positions and velocities below.
    FlexEdgeEnds(s0, g, x.controlVertices, t, v);
    const Vec3 d = x.controlVertices[t] - x.controlVertices[v];
    const float length = Length(d);
    // Coincident ends give no direction to push along.
    if (!(length > 0)) continue;
    const Vec3 w = x.particleState[t].velocity - x.particleState[v].velocity;
    // Dividing by length makes d * s carry the whole spring force. Example: rest 1, length 2,
    // stiffness 10, no damping gives s = -5 and a force of size 10 that pulls t towards v.
    const float s = -(Dot(d, w) * s0.springDamping + (length - s0.restLengths[g]) * s0.springStiffness) / length;
    const Vec3 force = d * s;
    x.particleState[t].force += force;
    // Equal and opposite force on the other end.
    x.particleState[v].force = x.particleState[v].force - force;
  }
}

bool BoxesOverlap(const Scene& scene, int32_t a, int32_t b) {
  const SceneObject& A = scene.objects[a];
  const SceneObject& B = scene.objects[b];
  // Dummies and objects without a collider never take part, not even against themselves.
  if (A.colliderNone || B.colliderNone || A.dummy || B.dummy) return false;
  // An object always overlaps itself, so the body's own nodes are tested for self-contact.
  if (a == b) return true;
  const Vec3 aMin = A.boxCorners[0], aMax = A.boxCorners[7], bMin = B.boxCorners[0], bMax = B.boxCorners[7];
  return AxesOverlap(aMin.x, aMax.x, bMin.x, bMax.x) && AxesOverlap(aMin.y, aMax.y, bMin.y, bMax.y) &&
         AxesOverlap(aMin.z, aMax.z, bMin.z, bMax.z);
}

void FindContacts(const Scene& scene, int32_t body, ContactList& list) {
  // The list is rebuilt on each call. Objects are scanned in index order and the scan stops once
  // the list is full, so later objects get no contacts.
  list.count = 0;
  for (int32_t s = 0; s < static_cast<int32_t>(scene.objects.size()); ++s) {
    if (!BoxesOverlap(scene, body, s)) continue;
    const SceneObject& other = scene.objects[s];
    // A soft body marked as a box collider is still tested by its nodes.
    const bool full = !IsSoftBody(other) && other.colliderBox ? BoxContacts(scene, body, s, list)
                                                              : PointContacts(scene, body, s, list);
    if (full) return;
  }
}

void ResolveContacts(Scene& scene, int32_t body, const ContactList& list) {
  FlexBlock& a = scene.objects[body].flexBlocks[0];
  for (int32_t c = 0; c < list.count; ++c) {
    const Contact& contact = list.contacts[c];
    // Every contact bounces the simulated node, self and box contacts included.
    Bounce(a.particleState[contact.node].velocity, contact.normal, a.collisionRange);
    SceneObject& other = scene.objects[contact.object];
    if (contact.object == body || !IsSoftBody(other)) continue;
    FlexBlock& s = other.flexBlocks[0];
    if (contact.other < 0 || static_cast<size_t>(contact.other) >= s.particleState.size()) continue;
    // The other soft body is pushed the opposite way, using its own collision range.
    Bounce(s.particleState[contact.other].velocity, contact.normal * -1.0f, s.collisionRange);
  }
}

void SimulateSoftBody(Scene& scene, int32_t objectIndex, int32_t iterations, float dt) {
  if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= scene.objects.size()) return;
  SceneObject& body = scene.objects[objectIndex];
  if (!Simulatable(body)) return;
  FlexBlock& s0 = body.flexBlocks[0];
  std::vector<ParticleState> savedState;
  std::vector<Vec3> savedPositions;
  ContactList list;
  for (int32_t iteration = 0; iteration < iterations; ++iteration) {
    for (int tries = 0;;) {
      // The state is saved before each try so that a diverging or colliding step can be undone.
      savedState = s0.particleState;
      savedPositions = s0.controlVertices;
      RungeKuttaStep(body, dt);
      if (!StateBounded(s0)) {
        // Stiffness or step values too large for the step diverge; the body keeps its last
        // sound shape and loses its motion instead of spreading NaN through the mesh.
        s0.particleState = savedState;
        s0.controlVertices = savedPositions;
        for (ParticleState& p : s0.particleState) p = ParticleState{};
        // The box is rebuilt from the restored shape so that other bodies' contact tests see it.
        ComputeFlexBox(body);
        return;
      }
      // Contacts are searched at the stepped positions, so the box must match them first.
      ComputeFlexBox(body);
      FindContacts(scene, objectIndex, list);
      if (list.count == 0) break;
      // The step is undone: the positions go back, and only the bounced velocities carry into the
      // next try.
      s0.particleState = savedState;
      s0.controlVertices = savedPositions;
      ResolveContacts(scene, objectIndex, list);
      // After kMaxStepTries the rest of this call's iterations are dropped.
      if (++tries >= kMaxStepTries) {
        Perturb(s0);
        return;
      }
    }
  }
}

void SimulateSoftBodies(Scene& scene, int32_t time, int32_t previousTime) {
  // The difference is taken in 64 bits so that distant times cannot overflow.
  const int64_t passed = static_cast<int64_t>(time) - previousTime;
  if (passed < 1) return;
  // Example: 10 frames passed gives steps = 4 and dt = 0.02; 2 frames gives dt = 0.01.
  const int32_t steps = passed > kMaxCatchUpFrames ? kMaxCatchUpFrames : static_cast<int32_t>(passed);
  const float dt = static_cast<float>(steps) * kStepPerFrame;
  // Each pass steps every body once before the next pass, so the bodies meet one another's latest
  // state.
  for (int pass = 1; pass <= kPassesPerFrame; ++pass) {
    for (size_t i = 0; i < scene.objects.size(); ++i) {
      const SceneObject& object = scene.objects[i];
      if (object.dummy || !object.flexOn) continue;
      // Objects culled in the previous frame get fewer passes.
      if (object.visible || pass <= kPassesWhenCulled) SimulateSoftBody(scene, static_cast<int32_t>(i), 1, dt);
    }
  }
}
