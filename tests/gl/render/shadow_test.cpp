// Stencil shadows: a box over a white floor, seen from above, darkens the floor where its volume
// reaches it, by shadowStrength per light with ADDSHADOW; volumes of a closed mesh come only from
// its silhouette; hostile edge and face data stays inside the arrays; the pass leaves the GL
// state and an active stencil mask as it found them.
#include <GL/gl.h>

#include <cmath>
#include <string>

#include "base/report.h"
#include "render/render_scene.h"
#include "render/shadow_volumes.h"
#include "render/transforms.h"
#include "render_fixture.h"
#include "scene/mesh_preparation.h"

namespace {

constexpr int kCx = kGlTestWidth / 2;
constexpr int kCy = kGlTestHeight / 2;

// The floor lies in the plane y = 0 facing +y; the camera looks straight down on it from y = 14.
// The box spans y 2 to 4, so a light at height 6 throws the rim of its top three times as far out
// on the floor: half-width 3 around a light straight above.
std::string FloorScene(const std::string& lights, const std::string& boxAt = "0 3 0") {
  return "scene OBJ/SHADOW.3DS\n"
         "grid Floor 24 8 0 0\n"
         "box Box 2 2 2\n"
         "at Box " + boxAt + "\nkey Box position 0 " + boxAt + "\n" + lights +
         "camera Cam 0 14 0 0 0 0\n";
}

// As the definition parser leaves an object with SHADOW.
void MakeCaster(SceneObject& object) {
  object.castsShadow = 1;
  BuildEdgeList(object);
}

class Shadows : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    reportState = {};
  }

  Scene& WhiteShadowScene(const std::string& description) {
    Scene& scene = LoadScene(description);
    scene.lightingEnabled = 0;
    scene.shadows = 1;
    scene.shadowStrength = 0.5f;
    const GLuint white = StripeTexture({0xFFFFFFFFu});
    for (SceneObject& object : scene.objects) object.texture = white;
    for (SceneLight& light : scene.lights) light.size = 0;  // no flares over the floor
    MakeCaster(Object(scene, "Box"));
    return scene;
  }

  // The floor pixel at world (x, 0, z), with the camera RenderScene left on the modelview.
  static std::array<int, 2> FloorPixel(float x, float z) {
    const WindowProjection view = ReadWindowProjection();
    GLdouble wx = 0, wy = 0, wz = 0;
    EXPECT_TRUE(ProjectToWindow(view, {x, 0, z}, wx, wy, wz));
    return {static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(wy))};
  }
  static int FloorBrightness(float x, float z) {
    const auto p = FloorPixel(x, z);
    return Brightness(p[0], p[1]);
  }
};

constexpr int kWhite = 3 * 255;

TEST_F(Shadows, BoxDarkensExactlyTheFloorUnderItByTheStrength) {
  Scene& scene = WhiteShadowScene(FloorScene("light Lamp 0 6 0 1 1 1\n"));
  RenderScene(scene, 0, 0);
  // Along the screen's middle row: the box top (white) covers floor offsets up to 1.4, its
  // shadow reaches 3; two pixels either side of each border are left out.
  const float pixelsPerUnit = static_cast<float>(FloorPixel(1, 0)[0] - kCx);
  for (int d = -110; d <= 110; ++d) {
    const float offset = std::fabs(static_cast<float>(d) / pixelsPerUnit);
    if (std::fabs(offset - 1.4f) * std::fabs(pixelsPerUnit) < 2.5f) continue;
    if (std::fabs(offset - 3.0f) * std::fabs(pixelsPerUnit) < 2.5f) continue;
    const bool shadowed = offset > 1.4f && offset < 3.0f;
    EXPECT_NEAR(Brightness(kCx + d, kCy), shadowed ? kWhite / 2 : kWhite, 6) << d;
  }
}

TEST_F(Shadows, VolumesRunningOutOfTheViewLeaveTheSkyAlone) {
  Scene& scene = WhiteShadowScene(FloorScene("light Lamp 0 6 0 1 1 1\n"));
  Object(scene, "Floor").dummy = 1;  // nothing under the box: its volume runs out of the view
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  RenderScene(scene, 0, 0);
  EXPECT_EQ(FloorBrightness(2.2f, 0), kWhite);
}

TEST_F(Shadows, TwoLightsWithAddShadowDarkenTheOverlapTwice) {
  // Lights at x = +-0.5 throw shadows over floor x -4 .. 2 and -2 .. 4.
  Scene& scene = WhiteShadowScene(FloorScene("light A 0.5 6 0 1 1 1\nlight B -0.5 6 0 1 1 1\n"));
  scene.additiveShadows = 1;
  RenderScene(scene, 0, 0);
  for (float x : {-1.7f, 1.7f}) EXPECT_NEAR(FloorBrightness(x, 0), kWhite / 4, 8) << x;
  for (float x : {-3.0f, 3.0f}) EXPECT_NEAR(FloorBrightness(x, 0), kWhite / 2, 6) << x;
  EXPECT_EQ(FloorBrightness(5, 0), kWhite);

  // One pass for both lights: one darkening wherever either volume reaches.
  scene.additiveShadows = 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  RenderScene(scene, 0, 0);
  for (float x : {-1.7f, 1.7f, -3.0f, 3.0f}) EXPECT_NEAR(FloorBrightness(x, 0), kWhite / 2, 6) << x;
}

TEST_F(Shadows, CasterOutsideTheViewStillShadowsTheVisibleFloor) {
  // The box at x = -9 is out of view; the light far to its left throws its shadow over the
  // floor from x -7 to 8, at most 3 units either side of z = 0.
  Scene& scene = WhiteShadowScene(FloorScene("light Lamp -16 6 0 1 1 1\n", "-9 3 0"));
  RenderScene(scene, 0, 0);
  EXPECT_EQ(renderState.statistics.objectsDrawn, 1);  // the floor only
  EXPECT_EQ(Object(scene, "Box").visible, 1);
  EXPECT_NEAR(FloorBrightness(5, 0), kWhite / 2, 6);
  EXPECT_EQ(FloorBrightness(5, 5), kWhite);

  // A light on screen casts nothing from a caster out of view.
  scene.lights[0].positionTrack = {};
  scene.lights[0].position = {-4, 6, 0};
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  RenderScene(scene, 0, 0);
  EXPECT_EQ(Object(scene, "Box").visible, 0);
  EXPECT_EQ(FloorBrightness(5, 0), kWhite);
}

TEST_F(Shadows, WithoutStencilBitsThePassIsSkippedWithOneMessage) {
  Scene& scene = WhiteShadowScene(FloorScene("light Lamp 0 6 0 1 1 1\n"));
  const GlCapabilities probed = displayConfig.glCapabilities;
  displayConfig.glCapabilities.stencilBits = 0;
  testing::internal::CaptureStderr();
  RenderScene(scene, 0, 0);
  RenderScene(scene, 1, 0);
  const std::string messages = testing::internal::GetCapturedStderr();
  displayConfig.glCapabilities = probed;
  EXPECT_EQ(FloorBrightness(2.2f, 0), kWhite);
  const std::string text = "no stencil buffer";
  const size_t first = messages.find(text);
  EXPECT_NE(first, std::string::npos) << messages;
  EXPECT_EQ(messages.find(text, first + 1), std::string::npos) << messages;
}

struct GlStateSnapshot {
  GLboolean stencil, blend, lighting, texture, depthTest, depthMask, colorMask[4];
  GLint frontFace, stencilFunc, stencilRef, stencilPass, blendSrc, blendDst;
  GLfloat color[4];
  bool operator==(const GlStateSnapshot&) const = default;
};

GlStateSnapshot Snapshot() {
  GlStateSnapshot s{};
  s.stencil = glIsEnabled(GL_STENCIL_TEST);
  s.blend = glIsEnabled(GL_BLEND);
  s.lighting = glIsEnabled(GL_LIGHTING);
  s.texture = glIsEnabled(GL_TEXTURE_2D);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
  glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
  glGetIntegerv(GL_STENCIL_REF, &s.stencilRef);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.stencilPass);
  glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
  glGetIntegerv(GL_BLEND_DST, &s.blendDst);
  glGetFloatv(GL_CURRENT_COLOR, s.color);
  return s;
}

TEST_F(Shadows, PassRestoresTheGlStateAndKeepsAStencilMask) {
  Scene& scene = WhiteShadowScene(FloorScene("light A 0.5 6 0 1 1 1\nlight B -0.5 6 0 1 1 1\n"));
  scene.additiveShadows = 1;
  RenderScene(scene, 0, 0);
  glLoadIdentity();
  const GlStateSnapshot before = Snapshot();
  glGetError();
  DrawShadowPass(scene, 0);
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A mask over the left half of the window, as the timeline's stencil states draw it.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kCx, kGlTestHeight);
  glClearStencil(1);
  glClear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  const GlStateSnapshot masked = Snapshot();
  RenderScene(scene, 0, 0);
  EXPECT_TRUE(Snapshot() == masked);
  // Inside the mask the shadows are as without it; outside nothing is drawn or counted.
  const int left = kCx - 35;
  const int right = kCx + 35;
  EXPECT_NEAR(Brightness(left, kCy), kWhite / 4, 8);
  EXPECT_EQ(Brightness(right, kCy), 0);
  GLubyte stencil[2] = {9, 9};
  glReadPixels(left, kCy, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil[0]);
  glReadPixels(right, kCy, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil[1]);
  EXPECT_GE(stencil[0], 1);
  EXPECT_EQ(stencil[1], 0);
  glDisable(GL_STENCIL_TEST);
}

TEST_F(Shadows, AScissorBandInForceBoundsTheCountsAndIsKept) {
  Scene& scene = WhiteShadowScene(FloorScene("light A 0.5 6 0 1 1 1\nlight B -0.5 6 0 1 1 1\n"));
  scene.additiveShadows = 1;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kCx, kGlTestHeight);
  RenderScene(scene, 0, 0);
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(box[2], kCx);
  EXPECT_EQ(box[3], kGlTestHeight);
  glDisable(GL_SCISSOR_TEST);
  // Both lights' shadows overlap left of the box; right of the band nothing is drawn or counted.
  const int left = kCx - 35;
  const int right = kCx + 35;
  EXPECT_NEAR(Brightness(left, kCy), kWhite / 4, 8);
  EXPECT_EQ(Brightness(right, kCy), 0);
  GLubyte stencil = 9;
  glReadPixels(right, kCy, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 0);
}

// Light far out along +x: only the four edges around the +x side of the box part lit from
// unlit faces, each extruded 100 units straight away from the light.
TEST_F(Shadows, ClosedMeshExtrudesOnlyItsSilhouette) {
  Scene& scene = LoadScene("scene OBJ/BOX.3DS\nbox Box 2 2 2\nlight Lamp 1000 0 0 1 1 1\n");
  SceneObject& box = Object(scene, "Box");
  MakeCaster(box);
  ObjectLights lights{};
  lights[0] = {1000, 0, 0};
  box.lightFlags = {1};
  ComputeFaceLightMasks(box, scene, lights);
  std::vector<Vec3> triangles;
  AppendShadowVolume(scene, 0, lights, 0, triangles);
  ASSERT_EQ(triangles.size(), 4u * 6u);
  for (size_t q = 0; q < triangles.size(); q += 6) {
    EXPECT_FLOAT_EQ(triangles[q].x, 1);  // the edge lies on the lit side
    EXPECT_NEAR(triangles[q + 1].x - triangles[q].x, -kShadowExtrusion, 1e-3f);
    // Wound so that the volume's sides face outwards.
    const Vec3 n = Cross(triangles[q + 1] - triangles[q], triangles[q + 2] - triangles[q]);
    const Vec3 middle = (triangles[q] + triangles[q + 2]) * 0.5f;
    EXPECT_GT(Dot(n, middle - Vec3{1, 0, 0}), 0);
  }
  // No light flag, no volume; an object index outside the scene draws nothing.
  box.lightFlags = {};
  triangles.clear();
  AppendShadowVolume(scene, 0, lights, -1, triangles);
  AppendShadowVolume(scene, 7, lights, -1, triangles);
  EXPECT_TRUE(triangles.empty());
}

TEST_F(Shadows, EdgeAndFaceDataThatDoNotMatchTheMeshAreNotReadOutside) {
  Scene& scene = LoadScene("scene OBJ/BOX.3DS\nbox Box 2 2 2\nlight Lamp 1000 0 0 1 1 1\n");
  SceneObject& box = Object(scene, "Box");
  MakeCaster(box);
  box.lightFlags = {1};
  ObjectLights lights{};
  lights[0] = {1000, 0, 0};
  box.edges.push_back({0, 40});       // a neighbour beyond the faces
  box.edges.push_back({50, kBorderEdge});  // a face beyond them
  box.edgeCount = static_cast<int32_t>(box.edges.size()) + 10;  // more than there are
  box.faces[3] = {0, 1, 999};          // a corner beyond the vertices
  box.faceNormals.resize(5);           // fewer normals and flags than faces
  box.faceFlags.resize(4);
  ComputeFaceLightMasks(box, scene, lights);
  EXPECT_EQ(box.faceFlags.size(), box.faces.size());
  std::vector<Vec3> triangles;
  AppendShadowVolume(scene, 0, lights, -1, triangles);
  box.faceFlags.resize(2);
  AppendShadowVolume(scene, 0, lights, -1, triangles);
  SUCCEED();
}

TEST(SegmentHitsTriangle, HitsWithinTheSegmentAndHonoursCulling) {
  const Vec3 a{-1, -1, 5}, b{1, -1, 5}, c{0, 1, 5};
  struct Case {
    Vec3 p, d;
    bool cull;
    bool hit;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 10}, false, true},   // through the middle
      {{0, 0, 0}, {0, 0, 4}, false, false},   // stops short
      {{3, 0, 0}, {0, 0, 10}, false, false},  // passes beside
      {{0, 0, 0}, {0, 0, 10}, true, false},   // the triangle faces along d (normal +z)
      {{0, 0, 10}, {0, 0, -10}, true, true},  // from the front
      {{0, 0, 0}, {10, 0, 0}, false, false},  // parallel to the plane
  };
  for (const Case& k : cases) EXPECT_EQ(SegmentHitsTriangle(k.p, k.d, a, b, c, k.cull).has_value(), k.hit);
  EXPECT_FLOAT_EQ(*SegmentHitsTriangle({0, 0, 0}, {0, 0, 10}, a, b, c, false), 0.5f);
}

}  // namespace
