// RenderScene and its transforms on small scenes from the 3DS writer, checked by pixels and by
// the GL state they leave.
#include <GL/gl.h>

#include <cmath>

#include "base/constants.h"
#include "render/render_scene.h"
#include "render/scene_commands.h"
#include "render/transforms.h"
#include "render_fixture.h"
#include "base/spline_track.h"

namespace {

constexpr int kCx = kGlTestWidth / 2;
constexpr int kCy = kGlTestHeight / 2;

const char* const kCubeScene =
    "scene OBJ/TEST.3DS\n"
    "ambient 0.2 0.2 0.2\n"
    "box Cube 2 2 2\n"
    "light Lamp 0 -10 2 1 1 1\n"
    "camera Cam 0 -14 0 0 0 0\n";

// The lamp's glow and six streaks, two triangles each.
constexpr int32_t kLampFlarePolygons = 7 * 2;

class RenderScenes : public RenderFixture {};

TEST_F(RenderScenes, LitTexturedBoxLandsWhereTheCameraPutsIt) {
  Scene& scene = LoadScene(kCubeScene);
  Object(scene, "Cube").texture = StripeTexture({0xFFFFFFFFu});
  RenderScene(scene, 0, 0);
  EXPECT_GT(Brightness(kCx, kCy), 200);
  EXPECT_EQ(Brightness(5, 5), 0);
  EXPECT_EQ(Brightness(kGlTestWidth - 5, kCy), 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 1);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, 12 + kLampFlarePolygons);
}

// The texture matrix is scaled by copyFit / (2 count + 1) and moved by whole units per clone, so
// copyFit 1 spreads the texture once over the row of three clones.
TEST_F(RenderScenes, CopyClonesTouchAndEachShowsItsThirdOfTheTexture) {
  Scene& scene = LoadScene(kCubeScene);
  scene.lightingEnabled = 0;
  SceneObject& cube = Object(scene, "Cube");
  cube.texture = StripeTexture({0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u});  // red, green, blue
  cube.copyCount = {1, 0, 0};
  cube.copySpacing = {1, 1, 1};
  cube.copyFit = 1;
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 3);
  // Box width 2 at distance 13 (front face): 2 / (2 x 13 x tan 22.5 deg x 4/3) of the width.
  const int step = static_cast<int>(std::lround(2.0 / (2 * 13 * std::tan(kPiFloat / 8) * 4.0 / 3.0) * kGlTestWidth));
  const auto left = Pixel(kCx - step, kCy);
  const auto middle = Pixel(kCx, kCy);
  const auto right = Pixel(kCx + step, kCy);
  EXPECT_EQ(left, (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(middle, (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(right, (std::array<uint8_t, 4>{0, 0, 255, 255}));
  // Touching: no background between the clones.
  for (int x = kCx - step * 3 / 2 + 2; x <= kCx + step * 3 / 2 - 2; ++x) EXPECT_GT(Brightness(x, kCy), 0) << x;
}

// Counts from the timeline or a definition file may be any float: those that are not numbers or
// lie below the integer range draw no clone (and once negated the least integer); those above it
// draw the most clones an axis allows.
TEST_F(RenderScenes, CloneCountsOfAnyFloatAreBounded) {
  const struct {
    float count;
    int32_t objects;
  } cases[] = {{NAN, 0}, {-INFINITY, 0}, {-1e10f, 0}, {-2147483904.0f, 0}, {-0.6f, 0}, {-0.5f, 1},
               {0, 1},   {1.5f, 5},      {INFINITY, 2 * kMaxCopyCount + 1}, {1e10f, 2 * kMaxCopyCount + 1}};
  // Small enough that every clone stays in view.
  Scene& scene = HideGlows(
      LoadScene("scene OBJ/COPY.3DS\nbox Cube 0.1 0.1 0.1\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n"));
  SceneObject& cube = Object(scene, "Cube");
  cube.copySpacing = {1, 1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    cube.copyCount = {c.count, 0, 0};
    renderState.statistics.objectsDrawn = 0;
    RenderScene(scene, 0, 0);
    EXPECT_EQ(renderState.statistics.objectsDrawn, c.objects);
  }
}

TEST_F(RenderScenes, ObjectOutsideTheViewIsCulledAndNotCounted) {
  Scene& scene = LoadScene(std::string(kCubeScene) + "key Cube position 0 -100 0 0\n");
  RenderScene(scene, 0, 0);
  EXPECT_EQ(Object(scene, "Cube").visible, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 0);
  EXPECT_EQ(renderState.statistics.polygonsDrawn, kLampFlarePolygons);
}

TEST_F(RenderScenes, FogDarkensDistantObjects) {
  Scene& scene = LoadScene(
      "scene OBJ/FOG.3DS\nbox Near 1 1 1\nbox Far 1 1 1\nkey Near position 0 -2 -4 0\n"
      "key Far position 0 2 20 0\ncamera Cam 0 -14 0 0 0 0\n");
  scene.lightingEnabled = 0;
  const GLuint white = StripeTexture({0xFFFFFFFFu});
  for (SceneObject& object : scene.objects) object.texture = white;
  const auto brightnessWithFog = [&](bool fog) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.fogEnabled = fog;
    scene.fogColor = {0, 0, 0};
    scene.fogStart = 5;
    scene.fogEnd = 40;
    RenderScene(scene, 0, 0);
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::array<int, 2> result{};
    const Vec3 centres[2] = {{-2, -4, 0}, {2, 20, 0}};
    for (int i = 0; i < 2; ++i) {
      GLdouble x = 0, y = 0, z = 0;
      gluProject(centres[i].x, centres[i].y, centres[i].z, modelview, projection, viewport, &x, &y, &z);
      result[i] = Brightness(static_cast<int>(x), static_cast<int>(y));
    }
    return result;
  };
  const auto clear = brightnessWithFog(false);
  const auto foggy = brightnessWithFog(true);
  EXPECT_EQ(clear[0], clear[1]);
  EXPECT_GT(foggy[0], foggy[1] + 100);
  GLboolean fogOn = GL_TRUE;
  glGetBooleanv(GL_FOG, &fogOn);
  EXPECT_FALSE(fogOn);
}

TEST_F(RenderScenes, PulsingLightShowsItsColourOrSaturates) {
  Scene& scene = LoadScene(kCubeScene);
  SceneLight& lamp = scene.lights.at(0);
  lamp.color = {0.25f, 0.5f, 0.75f};
  lamp.pulseFrequency = 0.01f;
  RenderScene(scene, 30, 29);
  GLfloat diffuse[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_EQ(diffuse[0], 0.25f);
  EXPECT_EQ(diffuse[2], 0.75f);
  for (float amplitude : {100.0f, -100.0f}) {
    lamp.pulseAmplitude = amplitude;
    RenderScene(scene, 30, 29);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(diffuse[c], amplitude > 0 ? 1.0f : 0.0f);
  }
}

TEST_F(RenderScenes, CameraWhoseEyeMeetsItsTargetIsEvaluatedAtTheNextFrame) {
  Scene& scene = LoadScene(kCubeScene);
  SceneCamera& camera = scene.cameras.at(0);
  InitTrack(camera.eyeTrack, 2);
  AddKey(camera.eyeTrack, 10, 0, 0, 0, 0);
  AddKey(camera.eyeTrack, 20, 0, 0, -14, 0);
  ComputeTangents(camera.eyeTrack);
  InitTrack(camera.targetTrack, 1);
  AddKey(camera.targetTrack, 0, 0, 0, 0, 0);
  glLoadIdentity();
  ASSERT_TRUE(SetupCamera(scene, 10));
  float x = 0, y = 0, z = 0;
  EvaluateTrack(camera.eyeTrack, 11, x, y, z);
  EXPECT_EQ(camera.eye, (Vec3{x, y, z}));
  EXPECT_LT(y, 0.0f);

  // Tracks that never give a direction: bounded retries, the view stays as it was.
  InitTrack(camera.eyeTrack, 1);
  AddKey(camera.eyeTrack, 0, 0, 0, 0, 0);
  glLoadIdentity();
  EXPECT_FALSE(SetupCamera(scene, 0));
  Matrix4 m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  EXPECT_EQ(m, IdentityMatrix());
}

Vec3 Transformed(const Matrix4& m, Vec3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST_F(RenderScenes, ChildFollowsItsRotatedParentWithoutTheParentsPivot) {
  // A quarter turn about z of the parent carries the child at (3, 0, 0) to (0, 3, 0); the
  // parent's pivot (5, 0, 0) would move it elsewhere.
  Scene& scene = LoadScene(
      "scene OBJ/KIN.3DS\nbox Parent 1 1 1\nbox Child 1 1 1\nat Child 3 0 0\nparent Child Parent\n"
      "pivot Parent 5 0 0\nkey Parent rotation 0 1.5707963 0 0 1\nkey Child position 0 3 0 0\n");
  const int32_t child = 1;
  ASSERT_EQ(scene.objects[child].name, "Child");
  glLoadIdentity();
  ApplyObjectTransform(scene, child, 0, PivotUse::WithPivot, TransformDirection::ObjectToScene);
  Matrix4 forward{};
  glGetFloatv(GL_MODELVIEW_MATRIX, forward.data());
  const Vec3 centre = Transformed(forward, {3, 0, 0});  // the child's mesh centre, in file space
  EXPECT_NEAR(centre.x, 0, 1e-4f);
  EXPECT_NEAR(std::fabs(centre.y), 3, 1e-4f);
  EXPECT_NEAR(centre.z, 0, 1e-4f);

  // The inverse undoes it; a cycle of parents ends.
  glLoadIdentity();
  ApplyObjectTransform(scene, child, 0, PivotUse::WithPivot, TransformDirection::SceneToObject);
  Matrix4 inverse{};
  glGetFloatv(GL_MODELVIEW_MATRIX, inverse.data());
  const Vec3 back = Transformed(inverse, centre);
  EXPECT_NEAR(back.x, 3, 1e-4f);
  EXPECT_NEAR(back.y, 0, 1e-4f);
  scene.objects[0].parentName = "Child";
  ResolveObjectParents(scene);
  ASSERT_EQ(scene.objects[0].parentIndex, child);
  glLoadIdentity();
  ApplyObjectTransform(scene, child, 0, PivotUse::WithPivot, TransformDirection::ObjectToScene);
}

TEST_F(RenderScenes, ZeroScaleGivesFiniteObjectSpaceLights) {
  Scene& scene = LoadScene(std::string(kCubeScene) + "key Cube scale 0 0 1 1\n");
  ObjectLights lights{};
  ComputeObjectSpaceLights(scene, 0, 0, {}, lights);
  EXPECT_TRUE(std::isfinite(lights[0].x) && std::isfinite(lights[0].y) && std::isfinite(lights[0].z));
}

TEST_F(RenderScenes, RenderDrawsEverySceneContainingTheNameButNoTerrainScene) {
  for (const char* name : {"CITY.3DS", "CITY2.3DS", "TOWN.3DS", "CITYLAND.3DS"}) LoadScene(kCubeScene, name);
  sceneTables.terrainTable.emplace_back().sceneIndex = 3;
  SceneRender(FindDrawnScenes("CITY"), 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 2);
  SceneRender(FindDrawnScenes(""), 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 2);
}

}  // namespace

namespace {

// A record edited after loading so that its arrays no longer hold what its counts say is skipped,
// never handed to GL to read past them; made whole again it draws.
TEST_F(RenderScenes, AnObjectThatBreaksTheMeshContractIsNotDrawn) {
  Scene& scene = LoadScene(kCubeScene);
  SceneObject& cube = scene.objects.at(0);
  const std::vector<Vec3> normals = cube.normals;
  cube.normals.resize(2);
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 0);
  cube.normals = normals;
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 1);
}

}  // namespace
