// The mesh contract, and the one view through which the renderer reads a mesh.
//
// Whole mesh: vertices, normals and texCoords hold at least vertexCount entries; faces, faceNormals
// and faceFlags at least faceCount; bumpTexCoords and tangents at least vertexCount when bumpMapOn;
// every face names one of the first vertexCount vertices; no count is negative. Every builder
// leaves its meshes whole (the 3DS loader drops faces that name missing vertices, morph key shapes
// are padded to the base's count, the soft-body display mesh sizes every array to its counts, the
// terrain mesh grows every array with its capacity, the scene's finish sizes the bump arrays) and
// nothing after them changes a face or a count. So the passes give a whole mesh's arrays to GL as
// they are, and nothing walks the faces at draw time.
//
// A record can still break the contract (edited by hand in a test or a tool, a build refused half
// way). MeshView holds, once per use, how far each array may be read; every loop over a mesh runs
// to these counts, and `Drawable` says whether the arrays may be handed to GL at all.
#pragma once

#include <algorithm>
#include <cstddef>

#include "scene/scene_records.h"

struct MeshView {
  const SceneObject& object;
  size_t vertices;     // positions that exist: min(vertexCount, vertices.size())
  size_t normals;      // of those, how many have a normal
  size_t texCoords;    // ... a texture coordinate
  size_t faces;        // faces that exist: min(faceCount, faces.size())
  size_t faceNormals;  // of those, how many have a face normal
  size_t faceFlags;    // ... a flag word
  size_t edges;        // edge records that exist: min(edgeCount, edges.size())

  explicit MeshView(const SceneObject& o)
      : object(o),
        vertices(Bounded(o.vertexCount, o.vertices.size())),
        normals(std::min(vertices, o.normals.size())),
        texCoords(std::min(vertices, o.texCoords.size())),
        faces(Bounded(o.faceCount, o.faces.size())),
        faceNormals(std::min(faces, o.faceNormals.size())),
        faceFlags(std::min(faces, o.faceFlags.size())),
        edges(Bounded(o.edgeCount, o.edges.size())) {}

  // The counts describe the arrays every pass hands to GL: positions, normals and texture
  // coordinates of vertexCount entries and faceCount faces. Face indices are the builders' promise
  // and are not walked here.
  bool Drawable() const {
    const size_t n = vertices;
    return object.vertexCount >= 0 && object.faceCount >= 0 && n == static_cast<size_t>(object.vertexCount) &&
           normals == n && texCoords == n && faces == static_cast<size_t>(object.faceCount);
  }
  // The bump passes also hand GL the second coordinate set and the tangents.
  bool BumpArraysHold() const {
    return !object.bumpMapOn || (object.bumpTexCoords.size() >= vertices && object.tangents.size() >= vertices);
  }

  // Face f exists and each of its corners names one of the vertices.
  bool FaceInside(size_t f) const {
    if (f >= faces) return false;
    for (int32_t v : object.faces[f])
      if (v < 0 || static_cast<size_t>(v) >= vertices) return false;
    return true;
  }
  // Corner slot of a face that FaceInside accepted.
  Vec3 Corner(size_t f, int slot) const { return object.vertices[object.faces[f][slot]]; }

 private:
  static size_t Bounded(int32_t count, size_t size) {
    return count <= 0 ? 0 : std::min(static_cast<size_t>(count), size);
  }
};

// The whole contract, face by face: what the builders' tests hold every builder to.
bool MeshWhole(const SceneObject& object);
