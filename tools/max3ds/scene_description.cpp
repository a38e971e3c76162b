#include "scene_description.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "procedural_meshes.h"

namespace {

struct Line {
  std::vector<std::string> words;
  size_t next = 1;

  const std::string& Word() {
    if (next >= words.size()) throw std::runtime_error("missing value after " + words[0]);
    return words[next++];
  }
  float Float() {
    const std::string& w = Word();
    size_t used = 0;
    float value = 0.0f;
    try {
      value = std::stof(w, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != w.size()) throw std::runtime_error("not a number: " + w);
    return value;
  }
  int Int() { return static_cast<int>(Float()); }
  // Segment, ring and cell counts: a mesh must stay within 16-bit vertex indices anyway.
  int Count(int minimum) {
    const int value = Int();
    if (value < minimum || value > 1024) {
      throw std::runtime_error("count out of range " + std::to_string(minimum) + "-1024: " +
                               std::to_string(value));
    }
    return value;
  }
  Vec3 Vector() {
    const float x = Float();
    const float y = Float();
    return {x, y, Float()};
  }
  bool More() const { return next < words.size(); }
};

// What one scene collects before its nodes are laid out.
struct Builder {
  DescribedScene described;
  std::vector<std::string> objectOrder;       // meshes and dummies in declaration order
  std::map<std::string, std::string> parent;  // child -> parent
  std::map<std::string, WriterNode> nodes;    // object, camera and light nodes by name
  std::map<std::string, WriterNode> targets;  // camera target nodes by camera name
};

WriterNode& NodeFor(Builder& b, const std::string& name) {
  auto found = b.nodes.find(name);
  if (found == b.nodes.end()) throw std::runtime_error("unknown object: " + name);
  return found->second;
}

void AddTrackKey(WriterNode& node, TrackKind kind, const WriterKey& key) {
  for (WriterTrack& track : node.tracks) {
    if (track.kind == kind) {
      track.keys.push_back(key);
      return;
    }
  }
  node.tracks.push_back({kind, {key}});
}

void ParseKey(Builder& b, Line& line) {
  const std::string name = line.Word();
  const std::string kind = line.Word();
  WriterKey key;
  key.frame = line.Int();
  if (kind == "target") {
    auto found = b.targets.find(name);
    if (found == b.targets.end()) throw std::runtime_error("unknown camera: " + name);
    const Vec3 v = line.Vector();
    key.value = {v.x, v.y, v.z, 0};
    AddTrackKey(found->second, TrackKind::kPosition, key);
    return;
  }
  static const std::map<std::string, std::pair<TrackKind, int>> kinds = {
      {"position", {TrackKind::kPosition, 3}}, {"rotation", {TrackKind::kRotation, 4}},
      {"scale", {TrackKind::kScale, 3}},       {"fov", {TrackKind::kFov, 1}},
      {"roll", {TrackKind::kRoll, 1}}};
  auto found = kinds.find(kind);
  if (found == kinds.end()) throw std::runtime_error("unknown track: " + kind);
  for (int i = 0; i < found->second.second; ++i) key.value[i] = line.Float();
  if (line.More()) {
    key.hasTension = true;
    key.tension = line.Float();
  }
  AddTrackKey(NodeFor(b, name), found->second.first, key);
}

void AddMesh(Builder& b, WriterMesh mesh) {
  WriterNode node;
  node.name = mesh.name;
  b.nodes[mesh.name] = node;
  b.objectOrder.push_back(mesh.name);
  b.described.scene.meshes.push_back(std::move(mesh));
}

WriterMesh ParseMesh(const std::string& kind, Line& line) {
  const std::string name = line.Word();
  if (kind == "box") return MakeBox(name, line.Vector());
  if (kind == "sphere") {
    const float r = line.Float();
    const int segments = line.Count(3);
    return MakeSphere(name, r, segments, line.Count(2));
  }
  if (kind == "torus") {
    const float r = line.Float();
    const float tube = line.Float();
    const int segments = line.Count(3);
    return MakeTorus(name, r, tube, segments, line.Count(3));
  }
  if (kind == "cylinder" || kind == "cone") {
    const float r = line.Float();
    const float h = line.Float();
    const int segments = line.Count(3);
    return kind == "cone" ? MakeCone(name, r, h, segments) : MakeCylinder(name, r, h, segments);
  }
  if (kind == "grid") {
    const float size = line.Float();
    const int cells = line.Count(1);
    const float height = line.Float();
    return MakeGrid(name, size, cells, height, static_cast<uint32_t>(line.Int()));
  }
  const float r = line.Float();
  if (kind == "geosphere") return MakeGeosphere(name, r, std::min(line.Count(0), 5));
  return MakeCrystal(name, r, line.Float());
}

void AddLight(Builder& b, Line& line) {
  WriterLight light;
  light.name = line.Word();
  light.position = line.Vector();
  const Vec3 c = line.Vector();
  light.color = {c.x, c.y, c.z};
  WriterNode node;
  node.kind = NodeKind::kLight;
  node.name = light.name;
  b.nodes[light.name] = node;
  b.described.scene.lights.push_back(light);
}

// A camera has two nodes: its own (eye, field of view, roll) and its target's.
void AddCamera(Builder& b, Line& line) {
  WriterCamera camera;
  camera.name = line.Word();
  camera.eye = line.Vector();
  camera.target = line.Vector();
  if (line.More()) camera.bank = line.Float();
  if (line.More()) camera.lens = line.Float();
  WriterNode node;
  node.kind = NodeKind::kCamera;
  node.name = camera.name;
  b.nodes[camera.name] = node;
  node.kind = NodeKind::kTarget;
  b.targets[camera.name] = node;
  b.described.scene.cameras.push_back(camera);
}

void ParseLine(Builder& b, Line& line) {
  WriterScene& scene = b.described.scene;
  const std::string& verb = line.words[0];
  if (verb == "ambient") {
    scene.hasAmbient = true;
    const Vec3 c = line.Vector();
    scene.ambient = {c.x, c.y, c.z};
  } else if (verb == "frames") {
    scene.firstFrame = line.Int();
    scene.lastFrame = line.Int();
  } else if (verb == "box" || verb == "sphere" || verb == "torus" || verb == "cylinder" ||
             verb == "cone" || verb == "grid" || verb == "crystal" || verb == "geosphere") {
    WriterMesh mesh = ParseMesh(verb, line);
    if (mesh.vertices.size() > 65535 || mesh.faces.size() > 65535) {
      throw std::runtime_error("mesh too large for 16-bit indices: " + mesh.name);
    }
    AddMesh(b, std::move(mesh));
  } else if (verb == "at") {
    const std::string name = line.Word();
    const Vec3 offset = line.Vector();
    for (WriterMesh& mesh : scene.meshes) {
      if (mesh.name == name) PlaceMesh(mesh, offset);
    }
  } else if (verb == "light") {
    AddLight(b, line);
  } else if (verb == "camera") {
    AddCamera(b, line);
  } else if (verb == "dummy") {
    WriterNode node;
    node.name = "$$$DUMMY";
    node.instanceName = line.Word();
    b.nodes[node.instanceName] = node;
    b.objectOrder.push_back(node.instanceName);
  } else if (verb == "parent") {
    const std::string child = line.Word();
    const std::string parent = line.Word();
    NodeFor(b, child);
    NodeFor(b, parent);
    b.parent[child] = parent;
  } else if (verb == "pivot") {
    WriterNode& node = NodeFor(b, line.Word());
    node.hasPivot = true;
    node.pivot = line.Vector();
  } else if (verb == "key") {
    ParseKey(b, line);
  } else {
    throw std::runtime_error("unknown statement: " + verb);
  }
}

const WriterTrack* TrackOf(const WriterNode& node, TrackKind kind) {
  for (const WriterTrack& track : node.tracks)
    if (track.kind == kind && !track.keys.empty()) return &track;
  return nullptr;
}

// Where an object node stands at the first frame, in the file's space. Parents come before
// their children in the laid-out list, so the climb ends.
Vec3 RestPosition(const WriterScene& scene, size_t index) {
  const WriterNode& node = scene.nodes[index];
  const bool hasParent = node.parentId < index;
  if (const WriterTrack* track = TrackOf(node, TrackKind::kPosition)) {
    const auto& value = track->keys.front().value;
    const Vec3 position{value[0], value[1], value[2]};
    return hasParent ? position + RestPosition(scene, node.parentId) : position;
  }
  for (const WriterMesh& mesh : scene.meshes)
    if (node.instanceName.empty() && mesh.name == node.name) return mesh.origin;
  return {};
}

bool TurnedAtRest(const WriterScene& scene, size_t index) {
  const WriterNode& node = scene.nodes[index];
  const WriterTrack* track = TrackOf(node, TrackKind::kRotation);
  if (track && track->keys.front().value[0] != 0.0f) return true;
  return node.parentId < index && TurnedAtRest(scene, node.parentId);
}

// A reader places a mesh by its node's position track, as the modeller writes one for every
// object: a mesh without position keys gets one at the first frame that keeps it where "at" put
// it (relative to its parent, as keys are); without it the mesh would be drawn at the origin.
void KeepMeshesInPlace(WriterScene& scene) {
  std::vector<std::pair<size_t, WriterKey>> rest;
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const WriterNode& node = scene.nodes[i];
    if (node.kind != NodeKind::kObject || !node.instanceName.empty()) continue;  // dummies
    if (TrackOf(node, TrackKind::kPosition)) continue;
    Vec3 offset = RestPosition(scene, i);
    if (node.parentId < i) {
      if (TurnedAtRest(scene, node.parentId) && (offset.x != 0 || offset.y != 0 || offset.z != 0))
        throw std::runtime_error(node.name +
                                 " is placed with at under a parent turned at the first frame; give it a position key");
      offset = offset - RestPosition(scene, node.parentId);
    }
    WriterKey key;
    key.frame = scene.firstFrame;
    key.value = {offset.x, offset.y, offset.z, 0};
    rest.emplace_back(i, key);
  }
  for (const auto& [i, key] : rest) AddTrackKey(scene.nodes[i], TrackKind::kPosition, key);
}

// Object nodes depth first (a parent before its children, siblings in declaration order), so
// that each node's parent id refers to an earlier node; then cameras with their targets, lights.
bool LayOutNodes(Builder& b) {
  std::vector<WriterNode>& out = b.described.scene.nodes;
  std::map<std::string, uint16_t> ids;
  std::function<void(const std::string&, uint16_t)> visit = [&](const std::string& name,
                                                                 uint16_t parentId) {
    if (ids.count(name)) return;
    ids[name] = static_cast<uint16_t>(out.size());
    out.push_back(b.nodes[name]);
    out.back().parentId = parentId;
    for (const std::string& child : b.objectOrder) {
      auto p = b.parent.find(child);
      if (p != b.parent.end() && p->second == name) visit(child, ids[name]);
    }
  };
  for (const std::string& name : b.objectOrder) {
    if (!b.parent.count(name)) visit(name, 65535);
  }
  for (const WriterCamera& camera : b.described.scene.cameras) {
    out.push_back(b.nodes[camera.name]);
    out.push_back(b.targets[camera.name]);
  }
  for (const WriterLight& light : b.described.scene.lights) out.push_back(b.nodes[light.name]);
  return ids.size() == b.objectOrder.size();  // the rest hang in a cycle of parents
}

}  // namespace

bool ParseSceneDescription(const std::string& text, std::vector<DescribedScene>& scenes,
                           std::string& error) {
  std::istringstream input(text);
  std::string raw;
  int lineNumber = 0;
  std::vector<Builder> builders;
  try {
    while (std::getline(input, raw)) {
      ++lineNumber;
      Line line;
      std::istringstream words(raw.substr(0, raw.find('#')));
      for (std::string w; words >> w;) line.words.push_back(w);
      if (line.words.empty()) continue;
      if (line.words[0] == "scene") {
        builders.emplace_back().described.fileName = line.Word();
        continue;
      }
      if (builders.empty()) throw std::runtime_error("statement before the first scene line");
      ParseLine(builders.back(), line);
    }
  } catch (const std::exception& e) {
    error = "line " + std::to_string(lineNumber) + ": " + e.what();
    return false;
  }
  for (Builder& b : builders) {
    if (!LayOutNodes(b)) {
      error = b.described.fileName + ": the parent statements form a cycle";
      return false;
    }
    try {
      KeepMeshesInPlace(b.described.scene);
    } catch (const std::exception& e) {
      error = b.described.fileName + ": " + e.what();
      return false;
    }
    scenes.push_back(std::move(b.described));
  }
  return true;
}
