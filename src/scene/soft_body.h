// Soft-body simulation: the control vertices of a flexible object are mass nodes joined by damped
// springs along the control edges; they fall under gravity, feel drag and bounce off the nodes of
// other soft bodies, the inward-shifted vertices of rigid objects and the boxes of box colliders.
// Each step is a fourth-order Runge-Kutta step; a step that ends in contact is undone, the
// velocities bounced, and tried again. Depends on the flexible-object records and box of
// scene/flex_object.h and on the general random generator (data/random.h).
#pragma once

#include <array>
#include <cstdint>

#include "scene/scene_records.h"

constexpr int kMaxContacts = 24;
constexpr int kMaxStepTries = 5;

struct Contact {
  int32_t node = 0;   // node of the body being simulated
  int32_t other = 0;  // node or vertex of the other object, -1 for a box contact
  int32_t object = 0;
  Vec3 normal;
};

struct ContactList {
  std::array<Contact, kMaxContacts> contacts{};
  int32_t count = 0;
};

// RenderScene's soft-body step: up to 20 passes per displayed frame over the flexible objects,
// the step length set by the frames passed (at most 4 counted).
void SimulateSoftBodies(Scene& scene, int32_t time, int32_t previousTime);
void SimulateSoftBody(Scene& scene, int32_t objectIndex, int32_t iterations, float dt);

// Forces of the state in the given block (0 to 4), from gravity, drag and the springs.
void ComputeSpringForces(SceneObject& body, int block);
void FindContacts(const Scene& scene, int32_t body, ContactList& list);
void ResolveContacts(Scene& scene, int32_t body, const ContactList& list);
// Broad phase on the stored boxes; identical boxes do not count as overlapping.
bool BoxesOverlap(const Scene& scene, int32_t a, int32_t b);
