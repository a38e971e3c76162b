// Derived mesh data for the renderer: face and smoothed vertex normals, the bounding box, the
// face-adjacency edge list (stencil shadows, flexible objects), bump-mapping tangent frames, and
// morph objects built from the other objects of a scene.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene_records.h"

// Stands in wherever a computed normal is exactly zero.
constexpr float kFallbackNormalComponent = 0.57735f;

// True when i equals j or the two positions are equal in all three components.
bool SameVertex(const std::vector<Vec3>& vertices, int32_t i, int32_t j);

// Area-weighted vertex normals, summed over all vertices at the same position so that seams of
// split vertices stay smooth; unit face normals.
void ComputeNormals(SceneObject& object);
// The same on bare arrays (the control mesh of a flexible object); faces naming a vertex outside
// the first vertexCount are skipped.
void ComputeMeshNormals(const std::vector<Vec3>& vertices, int32_t vertexCount, const std::vector<Face>& faces,
                        int32_t faceCount, std::vector<Vec3>& normals, std::vector<Vec3>& faceNormals);
void ComputeBoundingBox(SceneObject& object);
// One record per pair of faces sharing an edge, and border records for unshared edges.
void BuildEdgeList(SceneObject& object);
// Skipped when the dot3 combiner is there: the renderer then builds its own data.
void BuildTangentFrames(SceneObject& object);
// Folds the scene's objects into object 0 as its vertex frames.
void BuildMorphObject(Scene& scene, Vec3 scale, int32_t frameTime);

// Appends one vertex frame (and, when given, the matching normal frame). Refuses with a warning
// once the object has kMaxVertexFrames frames; returns whether the frame was added.
bool AppendVertexFrame(SceneObject& object, const std::vector<Vec3>& frame,
                       const std::vector<Vec3>* normalFrame = nullptr);

// Corners in the fixed order the renderer and the culling code expect.
std::array<Vec3, 8> BoxCorners(Vec3 minimum, Vec3 maximum);
