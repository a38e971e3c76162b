// Per-frame changes of an object's mesh shared by the drawing and distortion code.
#pragma once

#include <cstdint>

#include "scene/scene_records.h"

// Unnormalised cross(b - a, c - a) of each face; faces naming a vertex outside the mesh keep theirs.
void RecomputeFaceNormals(SceneObject& object);
// Blends the key shapes for the time (morphFrameTime frames per shape, looping); key shapes with
// fewer vertices than the mesh and negative times are handled without reading outside the arrays.
void MorphKeyShapes(SceneObject& object, int32_t time);
