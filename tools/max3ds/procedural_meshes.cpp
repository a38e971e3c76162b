#include "procedural_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr float kTwoPi = 2.0f * kPiFloat;

uint16_t AddVertex(WriterMesh& mesh, Vec3 position, float u, float v) {
  mesh.vertices.push_back(position);
  mesh.texCoords.push_back({u, v});
  return static_cast<uint16_t>(mesh.vertices.size() - 1);
}

// Triangles that collapse at a pole or tip are left out: they have no area and no normal.
void AddTriangle(WriterMesh& mesh, uint16_t a, uint16_t b, uint16_t c) {
  const auto& v = mesh.vertices;
  if (v[a] == v[b] || v[b] == v[c] || v[c] == v[a]) return;
  mesh.faces.push_back({a, b, c});
}

void AddQuad(WriterMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

// A (columns + 1) x (rows + 1) vertex lattice from a surface function; quads between neighbours.
template <typename Surface>
void AddLattice(WriterMesh& mesh, int columns, int rows, Surface surface) {
  const uint16_t base = static_cast<uint16_t>(mesh.vertices.size());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / columns;
      const float v = static_cast<float>(r) / rows;
      AddVertex(mesh, surface(u, v), u, v);
    }
  }
  const int stride = columns + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto at = [&](int rr, int cc) { return static_cast<uint16_t>(base + rr * stride + cc); };
      AddQuad(mesh, at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
    }
  }
}

// Flat disc cap at height y facing up (+1) or down (-1).
void AddCap(WriterMesh& mesh, float radius, float y, int segments, float facing) {
  const uint16_t centre = AddVertex(mesh, {0.0f, y, 0.0f}, 0.5f, 0.5f);
  const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = kTwoPi * s / segments;
    AddVertex(mesh, {radius * std::cos(a), y, -radius * std::sin(a)}, 0.5f + 0.5f * std::cos(a),
              0.5f + 0.5f * std::sin(a));
  }
  for (int s = 0; s < segments; ++s) {
    const uint16_t a = static_cast<uint16_t>(first + s);
    if (facing > 0) {
      mesh.faces.push_back({centre, a, static_cast<uint16_t>(a + 1)});
    } else {
      mesh.faces.push_back({centre, static_cast<uint16_t>(a + 1), a});
    }
  }
}

float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

WriterMesh MakeBox(const std::string& name, Vec3 size) {
  WriterMesh mesh;
  mesh.name = name;
  const Vec3 h = size * 0.5f;
  // Each side: a corner and two edge directions whose cross product points outward.
  const Vec3 sides[6][3] = {
      {{-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, size.y, 0}},   // +z
      {{h.x, -h.y, -h.z}, {-size.x, 0, 0}, {0, size.y, 0}},  // -z
      {{h.x, -h.y, h.z}, {0, 0, -size.z}, {0, size.y, 0}},   // +x
      {{-h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}},  // -x
      {{-h.x, h.y, h.z}, {size.x, 0, 0}, {0, 0, -size.z}},   // +y
      {{-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}},  // -y
  };
  for (const auto& side : sides) {
    const uint16_t a = AddVertex(mesh, side[0], 0, 0);
    const uint16_t b = AddVertex(mesh, side[0] + side[1], 1, 0);
    const uint16_t c = AddVertex(mesh, side[0] + side[1] + side[2], 1, 1);
    const uint16_t d = AddVertex(mesh, side[0] + side[2], 0, 1);
    AddQuad(mesh, a, b, c, d);
  }
  return mesh;
}

WriterMesh MakeSphere(const std::string& name, float radius, int segments, int rings) {
  WriterMesh mesh;
  mesh.name = name;
  AddLattice(mesh, segments, rings, [&](float u, float v) {
    const float theta = kTwoPi * u;
    const float phi = kPiFloat * (v - 0.5f);
    // The poles must be single points, or their slivers of triangles would tilt the normals.
    const float ring = (v == 0.0f || v == 1.0f) ? 0.0f : radius * std::cos(phi);
    const float y = v == 0.0f ? -radius : v == 1.0f ? radius : radius * std::sin(phi);
    return Vec3{ring * std::cos(theta), y, -ring * std::sin(theta)};
  });
  return mesh;
}

WriterMesh MakeTorus(const std::string& name, float radius, float tubeRadius, int segments,
                     int sides) {
  WriterMesh mesh;
  mesh.name = name;
  AddLattice(mesh, segments, sides, [&](float u, float v) {
    const float theta = kTwoPi * u;
    const float phi = kTwoPi * v;
    const float ring = radius + tubeRadius * std::cos(phi);
    return Vec3{ring * std::cos(theta), tubeRadius * std::sin(phi), -ring * std::sin(theta)};
  });
  return mesh;
}

WriterMesh MakeCylinder(const std::string& name, float radius, float height, int segments) {
  WriterMesh mesh;
  mesh.name = name;
  AddLattice(mesh, segments, 1, [&](float u, float v) {
    const float a = kTwoPi * u;
    return Vec3{radius * std::cos(a), height * (v - 0.5f), -radius * std::sin(a)};
  });
  AddCap(mesh, radius, 0.5f * height, segments, 1.0f);
  AddCap(mesh, radius, -0.5f * height, segments, -1.0f);
  return mesh;
}

WriterMesh MakeCone(const std::string& name, float radius, float height, int segments) {
  WriterMesh mesh;
  mesh.name = name;
  AddLattice(mesh, segments, 1, [&](float u, float v) {
    const float a = kTwoPi * u;
    const float r = radius * (1.0f - v);
    return Vec3{r * std::cos(a), height * v, -r * std::sin(a)};
  });
  AddCap(mesh, radius, 0.0f, segments, -1.0f);
  return mesh;
}

WriterMesh MakeGrid(const std::string& name, float size, int cells, float height, uint32_t seed) {
  WriterMesh mesh;
  mesh.name = name;
  const float phase = Hash01(seed) * kTwoPi;
  const float tilt = 1.0f + 2.0f * Hash01(seed + 1);
  AddLattice(mesh, cells, cells, [&](float u, float v) {
    const float hills = std::sin(kTwoPi * u * 2.0f + phase) * std::cos(kTwoPi * v * tilt);
    const float ripple = 0.25f * std::sin(kTwoPi * (u + v) * 5.0f + phase);
    return Vec3{size * (u - 0.5f), height * (hills + ripple), -size * (v - 0.5f)};
  });
  return mesh;
}

WriterMesh MakeCrystal(const std::string& name, float radius, float height) {
  WriterMesh mesh;
  mesh.name = name;
  const Vec3 top{0.0f, 0.5f * height, 0.0f};
  const Vec3 bottom{0.0f, -0.5f * height, 0.0f};
  for (int s = 0; s < 4; ++s) {
    const float a0 = kTwoPi * s / 4;
    const float a1 = kTwoPi * (s + 1) / 4;
    const Vec3 p0{radius * std::cos(a0), 0.0f, -radius * std::sin(a0)};
    const Vec3 p1{radius * std::cos(a1), 0.0f, -radius * std::sin(a1)};
    const uint16_t a = AddVertex(mesh, p0, 0.0f, 0.5f);
    const uint16_t b = AddVertex(mesh, p1, 1.0f, 0.5f);
    const uint16_t t = AddVertex(mesh, top, 0.5f, 1.0f);
    mesh.faces.push_back({a, b, t});
    const uint16_t c = AddVertex(mesh, p0, 0.0f, 0.5f);
    const uint16_t d = AddVertex(mesh, p1, 1.0f, 0.5f);
    const uint16_t e = AddVertex(mesh, bottom, 0.5f, 0.0f);
    mesh.faces.push_back({c, e, d});
  }
  return mesh;
}

namespace {

// The vertex on the sphere halfway between a and b, made once per edge.
uint16_t Midpoint(WriterMesh& mesh, std::map<std::pair<uint16_t, uint16_t>, uint16_t>& made, uint16_t a,
                  uint16_t b, float radius) {
  const auto key = std::minmax(a, b);
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  Vec3 p = mesh.vertices[a] + mesh.vertices[b];
  Normalize(p);
  const uint16_t index = AddVertex(mesh, p * radius, 0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y);
  made[key] = index;
  return index;
}

}  // namespace

WriterMesh MakeGeosphere(const std::string& name, float radius, int subdivisions) {
  WriterMesh mesh;
  mesh.name = name;
  const float g = 0.5f * (1.0f + std::sqrt(5.0f));
  const float corners[12][3] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
  for (const auto& c : corners) {
    Vec3 p{c[0], c[1], c[2]};
    Normalize(p);
    AddVertex(mesh, p * radius, 0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y);
  }
  mesh.faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int level = 0; level < subdivisions; ++level) {
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> made;
    std::vector<std::array<uint16_t, 3>> faces;
    for (const auto& f : mesh.faces) {
      const uint16_t ab = Midpoint(mesh, made, f[0], f[1], radius);
      const uint16_t bc = Midpoint(mesh, made, f[1], f[2], radius);
      const uint16_t ca = Midpoint(mesh, made, f[2], f[0], radius);
      faces.push_back({f[0], ab, ca});
      faces.push_back({f[1], bc, ab});
      faces.push_back({f[2], ca, bc});
      faces.push_back({ab, bc, ca});
    }
    mesh.faces = faces;
  }
  return mesh;
}

void PlaceMesh(WriterMesh& mesh, Vec3 offset) {
  for (Vec3& v : mesh.vertices) v += offset;
  mesh.origin += offset;
}
