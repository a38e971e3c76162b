// The GL state contract (gl/gl_state.h): SetDefaultGlState gives it from any state, and every pass
// leaves it; inside a scene every pass also puts back what it found. Every material mode drawn
// through RenderScene leaves the GL state as it found it, for each set of capabilities that
// selects different passes. The sets are written into the probed record:
// this Mesa refuses to hide the texture-environment extensions it always has (its override then
// drops unrelated ones instead), so MESA_EXTENSION_OVERRIDE cannot produce them.
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

#include "base/display_config.h"
#include "gl/gl_state.h"
#include "gl/unit_view.h"
#include "render/draw_object.h"
#include "render/fur_shells.h"
#include "render/light_flares.h"
#include "render/particle_drawing.h"
#include "render/render_scene.h"
#include "render/shadow_volumes.h"
#include "render_fixture.h"
#include "scene/particle_system.h"
#include "shell/text.h"
#include "sprites/sprite_drawing.h"

namespace {

GLuint Texture1d() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  const uint32_t ramp[4] = {0xFF202020u, 0xFF606060u, 0xFFA0A0A0u, 0xFFFFFFFFu};
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp);
  return name;
}

GLuint SquareTexture(int size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size, 0x80A0C0E0u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return name;
}

struct Mode {
  const char* name;
  std::function<void(SceneObject&)> set;
};

class MaterialState : public RenderFixture {
 protected:
  void DrawEveryMode();
  // The contract, and what the fixture set before the scene outside it.
  void ExpectStateRestored(const char* mode) {
    SCOPED_TRACE(mode);
    ExpectGlContract();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLint value[4] = {};
    glGetIntegerv(GL_BLEND_SRC, value);
    EXPECT_EQ(value[0], GL_ONE);
    glGetIntegerv(GL_BLEND_DST, value);
    EXPECT_EQ(value[0], GL_ZERO);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.5f);
    EXPECT_FLOAT_EQ(color[3], 0.25f);
    GLfloat fog[4];
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(fog[0], 0.4f);
  }
};

struct CapabilitySet {
  const char* name;
  void (*change)(GlCapabilities&);
};

const CapabilitySet kCapabilitySets[] = {
    {"all present", [](GlCapabilities&) {}},
    {"no dot3", [](GlCapabilities& c) { c.hasDot3 = false; }},
    {"no combine", [](GlCapabilities& c) { c.hasCombine = false; c.hasDot3 = false; }},
    {"no combine, no add", [](GlCapabilities& c) { c.hasCombine = c.hasEnvAdd = c.hasDot3 = false; }},
    {"no multitexture", [](GlCapabilities& c) { c.hasMultitexture = false; }},
    {"no lock arrays", [](GlCapabilities& c) { c.hasLockArrays = false; }},
};

TEST_F(MaterialState, EveryModeRestoresWhatItChangesWithEveryCapabilitySet) {
  const GlCapabilities probed = displayConfig.glCapabilities;
  for (const CapabilitySet& set : kCapabilitySets) {
    SCOPED_TRACE(set.name);
    displayConfig.glCapabilities = probed;
    set.change(displayConfig.glCapabilities);
    DrawEveryMode();
  }
  displayConfig.glCapabilities = probed;
}

// Every mode, each with the flags that choose its passes.
const std::vector<Mode>& EveryMode() {
  static const std::vector<Mode> modes = {
      {"texture", [](SceneObject&) {}},
      {"texture replace", [](SceneObject& o) { o.textureEnv = GL_REPLACE; }},
      {"texture + environment", [](SceneObject& o) { o.envMapOn = 1; }},
      {"environment", [](SceneObject& o) { o.textureMapOn = 0; o.envMapOn = 1; }},
      {"linear environment", [](SceneObject& o) { o.textureMapOn = 0; o.envMapOn = 1; o.envLinear = 1; o.envPlaneS = {1, 0, 0, 0}; }},
      {"gloss over environment", [](SceneObject& o) { o.textureMapOn = 0; o.envMapOn = 1; o.glossMapOn = 1; }},
      {"gloss over environment, default texture kept", [](SceneObject& o) { o.envMapOn = 1; o.glossMapOn = 1; }},
      {"bump", [](SceneObject& o) { o.bumpMapOn = 1; }},
      {"bump + environment", [](SceneObject& o) { o.bumpMapOn = 1; o.envMapOn = 1; }},
      {"bump + refraction", [](SceneObject& o) { o.bumpMapOn = 1; o.refractMapOn = 1; o.refractAmount = 0.05f; }},
      {"toon", [](SceneObject& o) { o.textureMapOn = 0; o.toonOn = 1; }},
      {"toon + environment", [](SceneObject& o) { o.textureMapOn = 0; o.toonOn = 1; o.envMapOn = 1; }},
      {"silhouette", [](SceneObject& o) { o.silhouetteWidth = 3; o.silhouetteFlag = 1; }},
      {"blended", [](SceneObject& o) { o.blended = 1; o.blendSrc = GL_SRC_ALPHA; o.blendDst = GL_ONE; }},
      {"bump + gloss, default texture kept", [](SceneObject& o) { o.bumpMapOn = 1; o.glossMapOn = 1; }},
      {"bump + gloss + environment", [](SceneObject& o) { o.bumpMapOn = 1; o.glossMapOn = 1; o.envMapOn = 1; }},
      {"gloss, default texture kept", [](SceneObject& o) { o.glossMapOn = 1; }},
  };
  return modes;
}

void MaterialState::DrawEveryMode() {
  const GLuint texture = SquareTexture(8);
  const GLuint toon = Texture1d();
  const GLuint screen = SquareTexture(512);
  for (const Mode& mode : EveryMode()) {
    sceneTables = {};
    Scene& scene = LoadScene(
        "scene OBJ/STATE.3DS\nsphere Ball 2 16 8\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n");
    scene.fogEnabled = 1;
    scene.fogColor = {0.4f, 0.4f, 0.4f};
    SceneObject& ball = scene.objects.at(0);
    ball.texture = ball.envTexture = ball.glossTexture = ball.bumpTexture = ball.bumpTexture2 = texture;
    ball.toonTexture = toon;
    ball.refractTexture = screen;
    ball.bumpImage.assign(8 * 8, 0x80808080u);
    ball.bumpImageWidth = ball.bumpImageHeight = 8;
    mode.set(ball);
    if (ball.bumpMapOn && ball.bumpTexCoords.empty()) ball.bumpTexCoords = ball.texCoords;
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(0.5f, 0.5f, 0.5f, 0.25f);
    const GLfloat fog[4] = {0.4f, 0.4f, 0.4f, 1};
    glFogfv(GL_FOG_COLOR, fog);
    renderState.statistics.objectsDrawn = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    RenderScene(scene, 12, 11);
    EXPECT_EQ(renderState.statistics.objectsDrawn, 1) << mode.name;
    ExpectStateRestored(mode.name);
  }
}

// An object that keeps its default TEXTUREMAP and adds GLOSSMAP and ENVMAP has no unit 1 prepared
// by its base layer; it once switched off unit 0's coordinate array instead, and every textured
// object drawn after it showed one texel.
TEST_F(MaterialState, GlossWithDefaultTextureLeavesLaterObjectsTheirCoordinates) {
  const char* const cube = "scene OBJ/A.3DS\nbox Cube 2 2 2\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  Scene& glossy = HideGlows(LoadScene(cube));
  SceneObject& shiny = glossy.objects.at(0);
  shiny.envMapOn = shiny.glossMapOn = 1;
  shiny.texture = shiny.envTexture = shiny.glossTexture = SquareTexture(8);
  Scene& striped = HideGlows(LoadScene(cube, "B.3DS"));
  striped.lightingEnabled = 0;
  striped.objects.at(0).texture = StripeTexture({0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u});  // red, green, blue
  // The tables may have moved while the second scene was added.
  RenderScene(sceneTables.sceneTable.at(0), 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderScene(sceneTables.sceneTable.at(1), 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  const int cx = kGlTestWidth / 2, cy = kGlTestHeight / 2, third = kGlTestWidth / 24;
  EXPECT_EQ(Pixel(cx - third, cy), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(cx, cy), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(cx + third, cy), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

// A lit, textured object drawn after any other object looks as it does drawn alone: no texture
// unit, texture environment, colour or array state of another object's passes reaches it.
TEST_F(MaterialState, EveryModeLeavesALaterObjectItsOwnPicture) {
  const GlCapabilities probed = displayConfig.glCapabilities;
  const char* const ball = "scene OBJ/A.3DS\nsphere Ball 2 16 8\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  const char* const plate = "scene OBJ/B.3DS\nbox Plate 6 0.2 3\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  for (const CapabilitySet& set : kCapabilitySets) {
    SCOPED_TRACE(set.name);
    displayConfig.glCapabilities = probed;
    set.change(displayConfig.glCapabilities);
    for (const Mode& mode : EveryMode()) {
      SCOPED_TRACE(mode.name);
      sceneTables = {};
      HideGlows(LoadScene(ball));
      HideGlows(LoadScene(plate, "B.3DS"));
      SceneObject& other = sceneTables.sceneTable.at(0).objects.at(0);
      other.texture = other.envTexture = other.glossTexture = other.bumpTexture = other.bumpTexture2 =
          SquareTexture(8);
      other.toonTexture = Texture1d();
      other.refractTexture = SquareTexture(512);
      other.bumpImage.assign(8 * 8, 0x80C04020u);
      other.bumpImageWidth = other.bumpImageHeight = 8;
      mode.set(other);
      if (other.bumpMapOn && other.bumpTexCoords.empty()) other.bumpTexCoords = other.texCoords;
      sceneTables.sceneTable.at(1).objects.at(0).texture =
          StripeTexture({0xFF2060A0u, 0xFFC0C0C0u, 0xFF4080FFu});
      auto drawPlate = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderScene(sceneTables.sceneTable.at(1), 5, 4);
        return std::array{Pixel(kGlTestWidth / 2 - kGlTestWidth / 12, kGlTestHeight / 2),
                          Pixel(kGlTestWidth / 2, kGlTestHeight / 2),
                          Pixel(kGlTestWidth / 2 + kGlTestWidth / 12, kGlTestHeight / 2)};
      };
      const auto alone = drawPlate();
      for (int frame = 0; frame < 2; ++frame) RenderScene(sceneTables.sceneTable.at(0), 6 + frame, 5 + frame);
      EXPECT_EQ(drawPlate(), alone);
    }
  }
  displayConfig.glCapabilities = probed;
}

// GLOSSMAP blends its picture over the environment map; on an object without ENVMAP the object
// draws as it would without it (it was once not drawn at all).
TEST_F(MaterialState, GlossWithoutEnvironmentDrawsTheTexture) {
  const GlCapabilities probed = displayConfig.glCapabilities;
  const char* const cube = "scene OBJ/A.3DS\nbox Cube 2 2 2\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  for (const CapabilitySet& set : kCapabilitySets) {
    SCOPED_TRACE(set.name);
    displayConfig.glCapabilities = probed;
    set.change(displayConfig.glCapabilities);
    sceneTables = {};
    Scene& scene = HideGlows(LoadScene(cube));
    scene.lightingEnabled = 0;
    SceneObject& cubeObject = scene.objects.at(0);
    cubeObject.glossMapOn = 1;
    cubeObject.texture = StripeTexture({0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u});  // red, green, blue
    cubeObject.glossTexture = SquareTexture(8);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene(scene, 0, 0);
    const int cx = kGlTestWidth / 2, cy = kGlTestHeight / 2, third = kGlTestWidth / 24;
    EXPECT_EQ(Pixel(cx - third, cy), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(cx, cy), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(cx + third, cy), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  }
  displayConfig.glCapabilities = probed;
}

// Each way the contract state can be left behind, all at once: SetDefaultGlState alone gives the
// whole contract back (a state it forgot to set would stay as left here).
TEST_F(MaterialState, DefaultStateGivesTheContractFromAnyState) {
  const std::function<void()> changes[] = {
      [] { glDisable(GL_DEPTH_TEST); },
      [] { glDepthMask(GL_FALSE); },
      [] { glDepthFunc(GL_ALWAYS); },
      [] { glDisable(GL_CULL_FACE); },
      [] { glCullFace(GL_FRONT); },
      [] { glFrontFace(GL_CW); },
      [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
      [] { glLineWidth(3); },
      [] { glDisable(GL_TEXTURE_2D); },
      [] { glEnable(GL_TEXTURE_1D); },
      [] { glEnable(GL_TEXTURE_GEN_S); },
      [] { glEnable(GL_TEXTURE_GEN_T); },
      [] { glDisableClientState(GL_VERTEX_ARRAY); },
      [] { glDisableClientState(GL_NORMAL_ARRAY); },
      [] { glDisableClientState(GL_TEXTURE_COORD_ARRAY); },
      [] { glEnableClientState(GL_COLOR_ARRAY); },
      [] { glEnable(GL_BLEND); },
      [] { glEnable(GL_STENCIL_TEST); },
      [] { glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE); },
      [] { glDisable(GL_NORMALIZE); },
      [] { glFogi(GL_FOG_MODE, GL_EXP); },
      [] { glMatrixMode(GL_TEXTURE); },
      // Last, so that the changes above land on unit 0; unit 1 stays selected.
      [] {
        displayConfig.glEntryPoints.activeTexture(GL_TEXTURE1);
        displayConfig.glEntryPoints.clientActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_GEN_S);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      },
  };
  ASSERT_TRUE(displayConfig.glCapabilities.hasMultitexture);
  for (const auto& change : changes) change();
  SetDefaultGlState();
  ExpectGlContract();
}

// What the timeline's GL-state commands change stays until the frame ends; the player's reset then
// gives the contract back.
TEST_F(MaterialState, TimelineResetGivesTheContractBack) {
  const std::function<void()> changes[] = {
      [] { glEnable(GL_BLEND); },
      [] { glEnable(GL_STENCIL_TEST); },
      [] { glDisable(GL_TEXTURE_2D); },
      [] { glDepthMask(GL_FALSE); },
      [] { glDisable(GL_DEPTH_TEST); },
      [] { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
      [] { glColor4f(0.5f, 0.5f, 0.5f, 0.25f); },
  };
  for (const auto& change : changes) change();
  RestoreTimelineGlState();
  ExpectGlContract();
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_EQ(color[3], 1.0f);
}

// Every kind of pass, started from the contract, leaves it.
TEST_F(MaterialState, EveryPassLeavesTheContract) {
  const char* const lit = "scene OBJ/A.3DS\nbox Cube 2 2 2\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  const struct {
    const char* name;
    std::function<void()> draw;
  } passes[] = {
      {"scene with shadows",
       [&] {
         Scene& scene = LoadScene(lit);
         scene.shadows = 1;
         scene.objects.at(0).castsShadow = 1;
         RenderScene(scene, 3, 2);
       }},
      {"scene with fur",
       [&] {
         Scene& scene = LoadScene(lit);
         SceneObject& cube = scene.objects.at(0);
         cube.furOn = 1;
         cube.furTexture = StripeTexture({0xFFFFFFFFu});
         cube.furLayers = 4;
         cube.furLength = 0.5f;
         RenderScene(scene, 3, 2);
       }},
      {"particles",
       [&] {
         Scene& scene = LoadScene(lit);
         ParticleSetup setup;
         setup.particleCount = 5;
         setup.lifetime = 10;
         setup.size = 1;
         CreateParticleSystem(scene.particleSystems.emplace_back(), setup);
         RenderScene(scene, 3, 2);
         DrawParticleSystems(scene);
       }},
      {"flares",
       [&] {
         Scene& scene = LoadScene(lit);
         RenderScene(scene, 3, 2);
         DrawLightFlares(scene, 4, 1);
       }},
      {"stroke text", [] { DrawText("AB", 0.1f, 0.1f, 0.001f, 0.001f, 1, 0, 0, true); }},
      {"bitmap text", [] { DrawText("AB", 0.1f, 0.1f, 1, 1, 1, 0, 0, false); }},
      {"sprite without depth", [] { DrawSpriteQuad(Sprite{}, 0, false); }},
      {"sprite with depth", [] { DrawSpriteQuad(Sprite{}, 0, true); }},
      {"unit quad", [] { DrawUnitQuad(); }},
  };
  for (const auto& pass : passes) {
    SCOPED_TRACE(pass.name);
    sceneTables = {};
    SetDefaultGlState();
    while (glGetError() != GL_NO_ERROR) {
    }
    pass.draw();
    ExpectGlContract();
  }
}

// Inside a scene the rule is stricter: the passes that are not covered with the particles and the
// fur also give back the state outside the contract as they found it.
TEST_F(MaterialState, ScenePassesPutBackWhatTheyFound) {
  const char* const lit = "scene OBJ/A.3DS\nbox Cube 2 2 2\nlight Lamp 0 -10 2 1 1 1\ncamera Cam 0 -14 0 0 0 0\n";
  Scene& scene = LoadScene(lit);
  scene.shadows = 1;
  SceneObject& cube = scene.objects.at(0);
  cube.castsShadow = 1;
  cube.texture = SquareTexture(8);
  RenderScene(scene, 3, 2);
  ExpectStateKept([&] { DrawLightFlares(scene, 4, 1); });
  ExpectStateKept([&] { DrawShadowPass(scene, 4); });
  ExpectStateKept([&] {
    glPushMatrix();
    DrawObject(cube, scene, 4, ObjectLights{});
    glPopMatrix();
  });
}

}  // namespace
