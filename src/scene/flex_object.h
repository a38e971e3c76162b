// Flexible objects: an object whose own mesh becomes the control mesh of a soft body (vertices are
// point masses, edges springs) and whose drawn mesh is rebuilt every frame from it: a curve per
// control edge bulging along the vertex normals, a curved patch per control triangle stitched
// between its three edge curves. Owns the set-up at load time, the display-mesh rebuild and the
// body's bounding box; the simulation that moves the control vertices lives in the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_records.h"

// Only closed control meshes with curves of at least three points are defined. Returns an empty
// text when the values are usable, otherwise why not.
std::string FlexValuesProblem(const std::array<float, 11>& values);

// Points per edge curve for FLEX value 11: rounded to nearest (halves to even), raised by one when
// even.
int32_t FlexEdgePoints(float value11);

// Turns the object into a soft body from FLEX values 1 to 11. Runs after the edge list was built;
// a mesh the soft body cannot use (no edges, open or non-manifold, bad values) is named on stderr
// and keeps flexOn = 0.
void SetUpFlexibleObject(SceneObject& object, const std::array<float, 11>& values);

// The two end vertices of a control edge: the corners of faceA that coincide in position (on the
// given positions) with corners of faceB, the first before the second.
void FlexEdgeEnds(const FlexBlock& block, int32_t edge, const std::vector<Vec3>& positions, int32_t& first,
                  int32_t& second);

// Box of the control vertices, widened by the thickness.
void ComputeFlexBox(SceneObject& object);
// Display mesh (vertices, normals, face normals) from the current control vertices.
void RebuildFlexMesh(SceneObject& object);
