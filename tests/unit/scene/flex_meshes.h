// Small closed control meshes for flexible-object and soft-body tests, set up the way the scene
// loader does it (normals, edge list, flexible set-up).
#pragma once

#include <array>
#include <vector>

#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_records.h"

// FLEX values 1 to 11 by name.
struct FlexParameters {
  float stiffness = 50;
  float damping = 1;
  float collision = 0.9f;  // stored times 0.3333
  float mass = 1;
  float drag = 0.1f;
  Vec3 gravity{0, -10, 0};
  float thickness = 0.1f;
  float curvature = 0.5f;
  float edgePoints = 5;

  std::array<float, 11> Values() const {
    return {stiffness, damping,   collision, mass,      drag,      gravity.x,
            gravity.y, gravity.z, thickness, curvature, edgePoints};
  }
};

// An octahedron of the given radius around centre, faces wound outward, vertices shared.
inline SceneObject Octahedron(float radius = 1, Vec3 centre = {}) {
  SceneObject object;
  object.name = "Blob";
  object.vertices = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3& v : object.vertices) v = centre + v * radius;
  object.texCoords = {{1, 0.5f}, {0, 0.5f}, {0.5f, 1}, {0.5f, 0}, {0.25f, 0.25f}, {0.75f, 0.75f}};
  for (int sx : {0, 1})
    for (int sy : {2, 3})
      for (int sz : {4, 5}) {
        const bool outward = ((sx == 0) + (sy == 2) + (sz == 4)) % 2 == 1;
        object.faces.push_back(outward ? Face{sx, sy, sz} : Face{sx, sz, sy});
      }
  object.vertexCount = 6;
  object.faceCount = 8;
  object.faceFlags.assign(8, 0);
  return object;
}

// Runs what the scene loader runs for an object with the long form of FLEX.
inline void MakeFlexible(SceneObject& object, const FlexParameters& parameters) {
  object.flexOn = 1;
  ComputeNormals(object);
  ComputeBoundingBox(object);
  BuildEdgeList(object);
  SetUpFlexibleObject(object, parameters.Values());
}
