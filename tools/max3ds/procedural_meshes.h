// Procedural meshes for test fixtures and the sample production, centred on the origin, faces
// wound counter-clockwise seen from outside, with texture coordinates. Seams repeat their
// vertices (same position, different texture coordinates), as modelling programs export them.
#pragma once

#include <cstdint>
#include <string>

#include "three_ds_writer.h"

WriterMesh MakeBox(const std::string& name, Vec3 size);
WriterMesh MakeSphere(const std::string& name, float radius, int segments, int rings);
WriterMesh MakeTorus(const std::string& name, float radius, float tubeRadius, int segments,
                     int sides);
WriterMesh MakeCylinder(const std::string& name, float radius, float height, int segments);
WriterMesh MakeCone(const std::string& name, float radius, float height, int segments);
// A square landscape patch of cells x cells quads with smooth pseudo-random hills.
WriterMesh MakeGrid(const std::string& name, float size, int cells, float height, uint32_t seed);
// An eight-faced crystal with separate vertices per face (flat shaded).
WriterMesh MakeCrystal(const std::string& name, float radius, float height);

// A subdivided icosahedron in which neighbouring faces share their vertices (no seams), the closed
// control mesh a soft body needs; texture coordinates are a projection along z.
WriterMesh MakeGeosphere(const std::string& name, float radius, int subdivisions);

// Moves the mesh to offset: the vertices move, and the mesh matrix origin with them.
void PlaceMesh(WriterMesh& mesh, Vec3 offset);
