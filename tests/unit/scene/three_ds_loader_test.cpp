#include <gtest/gtest.h>

#include <cmath>

#include "base/spline_track.h"
#include "load_helpers.h"
#include "procedural_meshes.h"
#include "scene/rotation_track.h"
#include "scene/scene_tables.h"
#include "scene_description.h"

namespace {

Scene LoadDescription(const std::string& text) {
  std::vector<DescribedScene> scenes;
  std::string error;
  EXPECT_TRUE(ParseSceneDescription(text, scenes, error)) << error;
  return scenes.empty() ? Scene{} : LoadWritten(scenes[0].scene);
}

const SceneObject& ObjectNamed(const Scene& scene, const std::string& name) {
  for (const SceneObject& object : scene.objects) {
    if (object.name == name) return object;
  }
  ADD_FAILURE() << "no object " << name;
  static const SceneObject none;
  return none;
}

}  // namespace

TEST(Load3ds, FileWithoutMainChunkLeavesSceneEmptyWithDefaults) {
  WriterScene written;
  written.meshes.push_back(MakeBox("BOX", {1, 1, 1}));
  std::vector<uint8_t> bytes = Write3ds(written);
  bytes[0] = 0x4C;  // 0x4D4C
  const Scene scene = LoadBytes(bytes, "OBJ\\BOX.3DS");
  EXPECT_EQ(scene.name, "OBJ\\BOX.3DS");
  EXPECT_TRUE(scene.objects.empty() && scene.lights.empty() && scene.cameras.empty());
  EXPECT_EQ(scene.fogEnd, 50.0f);
  EXPECT_EQ(scene.fogStart, 10.0f);
  EXPECT_EQ(scene.terrainIndex, -1);
  EXPECT_EQ(scene.lightingEnabled, 1);
}

TEST(Load3ds, MeshGeometryTexCoordsAndMatrix) {
  WriterScene written;
  WriterMesh box = MakeBox("Box01", {2, 4, 6});
  box.texCoords[0] = {0.25f, 0.75f};
  box.axes[0] = {0, 2, 0};  // a scaled, rotated frame
  box.axes[1] = {-2, 0, 0};
  box.axes[2] = {0, 0, 2};
  box.origin = {1, 2, 3};
  written.meshes.push_back(box);
  const Scene scene = LoadWritten(written);
  ASSERT_EQ(scene.objects.size(), 1u);
  const SceneObject& object = scene.objects[0];
  EXPECT_EQ(object.name, "Box01");  // names from 3DS files keep their case
  EXPECT_EQ(object.vertexCount, 24);
  EXPECT_EQ(object.faceCount, 12);
  EXPECT_EQ(object.faceFlags[0], 7);
  EXPECT_EQ(object.texCoords[0].u, 0.25f);
  EXPECT_EQ(object.texCoords[0].v, -0.75f);
  EXPECT_EQ(object.pivot, (Vec3{-1, -2, -3}));
  // Rows are the axes divided by their squared length.
  EXPECT_FLOAT_EQ(object.worldToLocal[4], 0.5f);   // row 0, column 1
  EXPECT_FLOAT_EQ(object.worldToLocal[1], -0.5f);  // row 1, column 0
  EXPECT_FLOAT_EQ(object.localToWorld[4], -2.0f);
  EXPECT_EQ(object.boxCorners[0], (Vec3{-1, -2, -3}));
  EXPECT_EQ(object.boxCorners[7], (Vec3{1, 2, 3}));
  EXPECT_EQ(object.faceNormals[0], (Vec3{0, 0, 1}));  // first side faces +z
  // The corner's normal is smoothed over the three sides that meet there.
  EXPECT_LT(object.normals[0].x, 0.0f);
  EXPECT_LT(object.normals[0].y, 0.0f);
  EXPECT_GT(object.normals[0].z, 0.0f);
  EXPECT_FLOAT_EQ(Length(object.normals[0]), 1.0f);
}

TEST(Load3ds, LightsCamerasAmbientAndSegment) {
  WriterScene written;
  written.hasAmbient = true;
  written.ambient = {0.1f, 0.2f, 0.3f};
  written.firstFrame = 5;
  written.lastFrame = 250;
  for (int i = 0; i < 9; ++i) {
    written.lights.push_back({"Omni" + std::to_string(i), {float(i), 0, 0}, {0.5f, 0.25f, float(i) / 8}});
  }
  written.cameras.push_back({"Cam", {1, 2, 3}, {4, 5, 6}, 15.0f, 35.0f});
  written.nodes.push_back({NodeKind::kCamera, "Cam", "", 65535, false, {}, {}});
  const Scene scene = LoadWritten(written);
  EXPECT_EQ(scene.ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  ASSERT_EQ(scene.lights.size(), 8u);  // the ninth light is not kept
  EXPECT_EQ(scene.lights[7].name, "Omni7");
  EXPECT_EQ(scene.lights[7].color[2], 7.0f / 8);
  EXPECT_EQ(scene.lights[3].position, (Vec3{3, 0, 0}));
  EXPECT_EQ(scene.lights[0].size, 1.0f);
  ASSERT_EQ(scene.cameras.size(), 1u);
  const SceneCamera& camera = scene.cameras[0];
  EXPECT_EQ(camera.eye, (Vec3{1, 2, 3}));
  EXPECT_EQ(camera.target, (Vec3{4, 5, 6}));
  EXPECT_EQ(camera.roll, 15.0f);
  EXPECT_EQ(camera.lens, 35.0f);
  EXPECT_EQ(scene.firstFrame, 5);
  EXPECT_EQ(scene.lastFrame, 250);
}

// A 24-bit colour is not read: the light takes the last float colour of the file.
TEST(Load3ds, LightWithByteColourTakesPreviousFloatColour) {
  ChunkWriter out;
  out.Begin(0x4D4D);
  out.Begin(0x3D3D);
  for (int i = 0; i < 2; ++i) {
    out.Begin(0x4000);
    out.String(i == 0 ? "A" : "B");
    out.Begin(0x4600);
    out.F32(0);
    out.F32(0);
    out.F32(0);
    if (i == 0) {
      out.Begin(0x0010);
      out.F32(0.5f);
      out.F32(0.6f);
      out.F32(0.7f);
    } else {
      out.Begin(0x0011);
      out.U8(255);
      out.U8(0);
      out.U8(0);
    }
    out.End();
    out.End();
    out.End();
  }
  out.End();
  out.End();
  const Scene scene = LoadBytes(out.bytes);
  ASSERT_EQ(scene.lights.size(), 2u);
  EXPECT_EQ(scene.lights[1].color, (std::array<float, 3>{0.5f, 0.6f, 0.7f}));
}

TEST(Load3ds, TracksOfObjectsCamerasAndLights) {
  const Scene scene = LoadDescription(R"(
scene T.3DS
box BOX 1 1 1
light LAMP 0 5 0 1 1 1
camera CAM 0 0 -10 0 0 0
key BOX rotation 0 0.5 0 0 1
key BOX rotation 10 0.5 0 0 1
key BOX position 0 0 0 0
key BOX position 10 10 0 0
key BOX position 20 20 0 0 0
key BOX position 30 30 0 0
key BOX scale 0 1 2 3
key LAMP position 0 1 2 3
key CAM fov 0 45
key CAM roll 0 10
key CAM target 0 7 8 9
key CAM position 0 1 1 1
)");
  ASSERT_EQ(scene.objects.size(), 1u);
  const SceneObject& box = scene.objects[0];
  // Rotation keys accumulate: 0.5 then 0.5 more about z.
  ASSERT_EQ(box.rotationTrack.count, 2);
  EXPECT_FLOAT_EQ(box.rotationTrack.keys[0].rotation.w, std::cos(0.25f));
  EXPECT_FLOAT_EQ(box.rotationTrack.keys[1].rotation.w, std::cos(0.5f));
  EXPECT_FLOAT_EQ(box.rotationTrack.keys[1].rotation.z, std::sin(0.5f));
  // Keys without the tension bit get 0.5; key 2 has tension 0 stored, so its tangent is zero.
  ASSERT_EQ(box.positionTrack.count, 4);
  EXPECT_EQ(box.positionTrack.keys[1].tension, 0.5f);
  EXPECT_EQ(box.positionTrack.keys[1].tangent[0], 10.0f);
  EXPECT_EQ(box.positionTrack.keys[2].tension, 0.0f);
  EXPECT_EQ(box.positionTrack.keys[2].tangent[0], 0.0f);
  EXPECT_EQ(box.scaleTrack.keys[0].value[2], 3.0f);
  ASSERT_EQ(scene.lights[0].positionTrack.count, 1);
  EXPECT_EQ(scene.lights[0].positionTrack.keys[0].value[1], 2.0f);
  const SceneCamera& camera = scene.cameras[0];
  EXPECT_EQ(camera.fovTrack.keys[0].value[0], 45.0f);
  EXPECT_EQ(camera.rollTrack.keys[0].value[0], 10.0f);
  EXPECT_EQ(camera.targetTrack.keys[0].value[2], 9.0f);
  EXPECT_EQ(camera.eyeTrack.keys[0].value[0], 1.0f);
}

TEST(Load3ds, RotationControlsForThreeKeys) {
  RotationTrack track;
  InitRotationTrack(track, 3);
  AddRotationKey(track, 0, QuatFromAxisAngle(0.0f, 0, 0, 1));
  AddRotationKey(track, 10, QuatFromAxisAngle(0.6f, 0, 0, 1));
  AddRotationKey(track, 20, QuatFromAxisAngle(1.2f, 0, 0, 1));
  AddRotationKey(track, 30, Quat{});  // beyond capacity: dropped
  ComputeRotationControls(track);
  EXPECT_EQ(track.count, 3);
  // Evenly spaced rotations about one axis: the controls lie on the same great circle, a third
  // of the way to the neighbours.
  EXPECT_NEAR(track.keys[0].outControl.z, std::sin(0.1f), 1e-5f);
  EXPECT_NEAR(track.keys[1].outControl.z, std::sin(0.4f), 1e-5f);
  EXPECT_NEAR(track.keys[1].inControl.z, std::sin(0.2f), 1e-5f);
  EXPECT_NEAR(track.keys[2].inControl.z, std::sin(0.5f), 1e-5f);
}

TEST(Load3ds, DummiesHierarchyAndPivots) {
  // ROOT
  //   GRIP (dummy)
  //     ARM
  //       HAND
  //   LEG      <- a sibling of GRIP found by climbing from HAND
  // TOP
  const Scene scene = LoadDescription(R"(
scene H.3DS
box ROOT 1 1 1
dummy GRIP
box ARM 1 1 1
box HAND 1 1 1
box LEG 1 1 1
box TOP 1 1 1
parent GRIP ROOT
parent ARM GRIP
parent HAND ARM
parent LEG ROOT
pivot ARM 1 2 3
)");
  ASSERT_EQ(scene.objects.size(), 6u);
  const SceneObject& grip = ObjectNamed(scene, "GRIP");
  EXPECT_EQ(grip.dummy, 1);
  EXPECT_EQ(grip.vertexCount, 0);
  EXPECT_EQ(grip.visible, 0);
  EXPECT_EQ(ObjectNamed(scene, "ROOT").parentName, "");
  EXPECT_EQ(ObjectNamed(scene, "ROOT").parentId, 65535);
  EXPECT_EQ(grip.parentName, "ROOT");
  EXPECT_EQ(ObjectNamed(scene, "ARM").parentName, "GRIP");
  EXPECT_EQ(ObjectNamed(scene, "HAND").parentName, "ARM");
  EXPECT_EQ(ObjectNamed(scene, "LEG").parentName, "ROOT");
  EXPECT_EQ(ObjectNamed(scene, "TOP").parentName, "");
  const SceneObject& arm = ObjectNamed(scene, "ARM");
  EXPECT_EQ(arm.worldToLocal[12], -1.0f);
  EXPECT_EQ(arm.worldToLocal[14], -3.0f);
  EXPECT_EQ(arm.localToWorld[13], 2.0f);
}

// The renderer places a mesh by its position track alone (its pivot takes the mesh back to its
// own origin), so a mesh moved with "at" must carry that place in the track, relative to its parent.
TEST(Load3ds, MeshPlacedWithoutPositionKeysStaysWhereItWasPut) {
  const struct {
    const char* description;
    const char* mesh;
    Vec3 expectedPosition;
  } cases[] = {
      {"box B 2 2 2\nat B 4 -3 1\n", "B", {4, -3, 1}},
      {"box B 2 2 2\nat B 4 -3 1\nkey B position 0 1 1 1\n", "B", {1, 1, 1}},
      {"dummy D\nkey D position 0 1 2 3\nbox B 2 2 2\nat B 4 -3 1\nparent B D\n", "B", {3, -5, -2}},
      {"box P 1 1 1\nat P 1 0 0\nbox C 1 1 1\nat C 2 5 0\nparent C P\n", "C", {1, 5, 0}},
      {"box B 2 2 2\n", "B", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Scene scene = LoadDescription(std::string("scene A.3DS\n") + c.description);
    const SceneObject& object = ObjectNamed(scene, c.mesh);
    Vec3 position;
    EvaluateTrack(object.positionTrack, 0, position.x, position.y, position.z);
    EXPECT_NEAR(position.x, c.expectedPosition.x, 1e-5) << c.description;
    EXPECT_NEAR(position.y, c.expectedPosition.y, 1e-5) << c.description;
    EXPECT_NEAR(position.z, c.expectedPosition.z, 1e-5) << c.description;
  }
}

TEST(SceneDescriptionPlacement, MeshPlacedUnderATurnedParentNeedsItsOwnKey) {
  std::vector<DescribedScene> scenes;
  std::string error;
  EXPECT_FALSE(ParseSceneDescription("scene A.3DS\ndummy D\nkey D rotation 0 1 0 0 1\nbox B 1 1 1\n"
                                     "at B 1 0 0\nparent B D\n",
                                     scenes, error));
  EXPECT_EQ(error, "A.3DS: B is placed with at under a parent turned at the first frame; give it a position key");
  EXPECT_TRUE(ParseSceneDescription("scene A.3DS\ndummy D\nkey D rotation 0 1 0 0 1\nbox B 1 1 1\nparent B D\n",
                                    scenes, error)) << error;
}
