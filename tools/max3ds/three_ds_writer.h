// Writes scenes in the chunked 3DS mesh format: triangle meshes with texture coordinates and mesh
// matrices, omni lights with float colours, cameras, the ambient light, and a keyframer with
// hierarchy, pivots, dummy nodes and position, rotation, scale, field-of-view and roll tracks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/vec_math.h"

struct WriterMesh {
  std::string name;
  std::vector<Vec3> vertices;  // in file (world) space
  std::vector<std::array<float, 2>> texCoords;  // (u, v) as stored; empty for none
  std::vector<std::array<uint16_t, 3>> faces;
  Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // mesh matrix
  Vec3 origin;
};

struct WriterLight {
  std::string name;
  Vec3 position;
  std::array<float, 3> color{1, 1, 1};
};

struct WriterCamera {
  std::string name;
  Vec3 eye;
  Vec3 target;
  float bank = 0.0f;   // degrees
  float lens = 50.0f;  // millimetres
};

struct WriterKey {
  int32_t frame = 0;
  bool hasTension = false;
  float tension = 0.0f;
  std::array<float, 4> value{};  // 3 used for position and scale, 4 for rotation, 1 for fov/roll
};

enum class TrackKind : uint16_t {
  kPosition = 0xB020,
  kRotation = 0xB021,
  kScale = 0xB022,
  kFov = 0xB023,
  kRoll = 0xB024,
};

struct WriterTrack {
  TrackKind kind = TrackKind::kPosition;
  std::vector<WriterKey> keys;
};

enum class NodeKind : uint16_t { kObject = 0xB002, kCamera = 0xB003, kTarget = 0xB004, kLight = 0xB005 };

struct WriterNode {
  NodeKind kind = NodeKind::kObject;
  std::string name;          // mesh, camera or light name; "$$$DUMMY" for a dummy
  std::string instanceName;  // empty for none; a dummy's own name
  uint16_t parentId = 65535; // node id of the parent: the parent's index in the node list
  bool hasPivot = false;
  Vec3 pivot;
  std::vector<WriterTrack> tracks;
};

struct WriterScene {
  std::vector<WriterMesh> meshes;
  std::vector<WriterLight> lights;
  std::vector<WriterCamera> cameras;
  bool hasAmbient = false;
  std::array<float, 3> ambient{};
  int32_t firstFrame = 0;
  int32_t lastFrame = 100;
  std::vector<WriterNode> nodes;  // written in order; empty: no keyframer
};

std::vector<uint8_t> Write3ds(const WriterScene& scene);
// Returns false when the file cannot be written.
bool Write3dsFile(const WriterScene& scene, const std::string& path);
