// Damaged and hostile 3DS files: everything is bounded by the bytes present, nothing stalls.
#include <gtest/gtest.h>

#include <functional>

#include "load_helpers.h"
#include "procedural_meshes.h"
#include "scene/mesh_view.h"

namespace {

void Vec(ChunkWriter& out, float x, float y, float z) {
  out.F32(x);
  out.F32(y);
  out.F32(z);
}

// Main and editor chunks around one named object whose mesh the caller fills.
std::vector<uint8_t> MeshFile(const std::function<void(ChunkWriter&)>& meshBody) {
  ChunkWriter out;
  out.Begin(0x4D4D);
  out.Begin(0x3D3D);
  out.Begin(0x4000);
  out.String("M");
  out.Begin(0x4100);
  meshBody(out);
  while (!out.open.empty()) out.End();
  return out.bytes;
}

void Vertices(ChunkWriter& out, uint16_t declared, int present) {
  out.Begin(0x4110);
  out.U16(declared);
  for (int i = 0; i < present; ++i) Vec(out, float(i), float(i * i), 1.0f);
  out.End();
}

void Faces(ChunkWriter& out, std::vector<std::array<uint16_t, 3>> faces) {
  out.Begin(0x4120);
  out.U16(static_cast<uint16_t>(faces.size()));
  for (const auto& f : faces) {
    for (uint16_t i : f) out.U16(i);
    out.U16(0);
  }
  out.End();
}

void TexCoords(ChunkWriter& out, int count) {
  out.Begin(0x4140);
  out.U16(static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i) {
    out.F32(0.5f);
    out.F32(0.5f);
  }
  out.End();
}

struct MeshCase {
  const char* name;
  std::function<void(ChunkWriter&)> body;
  int vertices;
  int faces;
};

}  // namespace

TEST(Load3dsHostile, MeshChunksAreBoundedByTheirData) {
  const MeshCase cases[] = {
      {"vertex count beyond the data", [](ChunkWriter& o) { Vertices(o, 1000, 3); }, 3, 0},
      {"face count beyond the data",
       [](ChunkWriter& o) {
         Vertices(o, 3, 3);
         o.Begin(0x4120);
         o.U16(500);
         for (int i : {0, 1, 2, 0}) o.U16(static_cast<uint16_t>(i));
         o.End();
       },
       3, 1},
      {"face indices beyond the vertices",
       [](ChunkWriter& o) {
         Vertices(o, 3, 3);
         Faces(o, {{0, 1, 2}, {0, 1, 3}, {65535, 0, 1}});
       },
       3, 1},
      {"faces before vertices",
       [](ChunkWriter& o) {
         Faces(o, {{0, 1, 2}});
         Vertices(o, 3, 3);
       },
       3, 1},
      {"texture coordinates before the vertices",
       [](ChunkWriter& o) {
         TexCoords(o, 3);
         Vertices(o, 3, 3);
       },
       3, 0},
      {"more texture coordinates than vertices",
       [](ChunkWriter& o) {
         Vertices(o, 3, 3);
         TexCoords(o, 50);
       },
       3, 0},
      {"vertex chunk longer than the file",
       [](ChunkWriter& o) {
         o.RawHeader(0x4110, 0x7FFFFFFF);
         o.U16(10);
         Vec(o, 1, 2, 3);
       },
       1, 0},
      {"vertex chunk shorter than its header",
       [](ChunkWriter& o) {
         o.RawHeader(0x4110, 3);
         o.U16(10);
       },
       0, 0},
      {"zero-length chunk before the vertices",
       [](ChunkWriter& o) {
         o.RawHeader(0x4150, 0);
         Vertices(o, 3, 3);
       },
       0, 0},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene scene = LoadBytes(MeshFile(c.body));
    ASSERT_EQ(scene.objects.size(), 1u);
    const SceneObject& object = scene.objects[0];
    EXPECT_EQ(object.vertexCount, c.vertices);
    EXPECT_EQ(object.faceCount, c.faces);
    EXPECT_EQ(object.vertices.size(), size_t(c.vertices));
    EXPECT_GE(object.texCoords.size(), size_t(c.vertices));
    EXPECT_GE(object.normals.size(), size_t(c.vertices));
    EXPECT_TRUE(MeshWhole(object));
  }
}

TEST(Load3dsHostile, DegenerateMeshMatrixKeepsIdentityFrame) {
  const Scene scene = LoadBytes(MeshFile([](ChunkWriter& o) {
    Vertices(o, 3, 3);
    o.Begin(0x4160);
    Vec(o, 0, 0, 0);
    Vec(o, 0, 1, 0);
    Vec(o, 0, 0, 1);
    Vec(o, 5, 5, 5);
    o.End();
  }));
  EXPECT_EQ(scene.objects[0].worldToLocal, IdentityMatrix());
  EXPECT_EQ(scene.objects[0].localToWorld, IdentityMatrix());
}

TEST(Load3dsHostile, TrackKeyCountBeyondTheData) {
  ChunkWriter out;
  WriterScene written;
  written.meshes.push_back(MakeBox("B", {1, 1, 1}));
  std::vector<uint8_t> bytes = Write3ds(written);
  out.bytes = bytes;
  out.Begin(0xB000);
  out.Begin(0xB002);
  out.Begin(0xB010);
  out.String("B");
  out.U16(0);
  out.U16(0);
  out.U16(65535);
  out.End();
  out.Begin(0xB020);
  out.U16(0);
  for (int i = 0; i < 8; ++i) out.U8(0);
  out.U32(0xFFFFFFFF);
  out.I32(0);
  out.U16(0);
  Vec(out, 1, 2, 3);
  out.I32(10);  // a second key cut short
  out.End();
  out.End();
  out.End();
  // The keyframer follows the editor chunk, inside the main chunk.
  const uint32_t mainLength = static_cast<uint32_t>(out.bytes.size());
  for (int i = 0; i < 4; ++i) out.bytes[2 + i] = static_cast<uint8_t>(mainLength >> (8 * i));
  const Scene scene = LoadBytes(out.bytes);
  ASSERT_EQ(scene.objects.size(), 1u);
  EXPECT_EQ(scene.objects[0].positionTrack.count, 1);
  EXPECT_LE(scene.objects[0].positionTrack.capacity, 2u);
}

TEST(Load3dsHostile, NameWithoutTerminatingZero) {
  ChunkWriter out;
  out.Begin(0x4D4D);
  out.Begin(0x3D3D);
  out.Begin(0x4000);
  for (int i = 0; i < 400; ++i) out.U8('N');
  const Scene scene = LoadBytes(out.bytes);
  EXPECT_TRUE(scene.objects.empty());
}

// Two nodes of one object make its parent chain a loop; a later climb through it must end.
TEST(Load3dsHostile, CyclicHierarchyClimbEnds) {
  WriterScene written;
  for (const char* name : {"X", "A", "B", "C"}) written.meshes.push_back(MakeBox(name, {1, 1, 1}));
  auto node = [](const char* name, uint16_t parent) {
    WriterNode n;
    n.name = name;
    n.parentId = parent;
    return n;
  };
  written.nodes = {node("X", 65535), node("A", 3), node("B", 4), node("A", 9), node("C", 1)};
  const Scene scene = LoadWritten(written);
  ASSERT_EQ(scene.objects.size(), 4u);
  EXPECT_EQ(scene.objects[1].parentName, "B");
  EXPECT_EQ(scene.objects[2].parentName, "A");
  EXPECT_EQ(scene.objects[3].parentName, "");
}

// Every prefix of a full file loads without reading past it, and never yields more than the whole.
TEST(Load3dsHostile, EveryTruncationLoads) {
  WriterScene written;
  written.hasAmbient = true;
  written.meshes.push_back(MakeSphere("S", 1, 6, 4));
  written.lights.push_back({"L", {1, 2, 3}, {1, 1, 1}});
  written.cameras.push_back({"C", {0, 0, -5}, {0, 0, 0}, 0, 35});
  WriterNode node;
  node.name = "S";
  node.tracks.push_back({TrackKind::kRotation, {Key(0, {1, 0, 0, 1}), Key(5, {1, 0, 1, 0})}});
  written.nodes.push_back(node);
  const std::vector<uint8_t> bytes = Write3ds(written);
  const Scene whole = LoadBytes(bytes);
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + size);
    const Scene scene = LoadBytes(prefix);
    ASSERT_LE(scene.objects.size(), whole.objects.size()) << size;
    for (const SceneObject& object : scene.objects) {
      ASSERT_LE(object.vertexCount, whole.objects[0].vertexCount) << size;
      for (const Face& face : object.faces) {
        for (int32_t index : face) ASSERT_LT(index, object.vertexCount) << size;
      }
    }
  }
}
