// Frames drawn ahead during loading (shell/warm_up.h): a frame played after them looks as it does
// without them, and the GL state they leave is the state they found, the contract included. The
// fixture's timeline seeds a particle system with random colours and spreads on its first frame, so
// any table, generator or GL state left changed shows in the pixels of the frames after.
#include <GL/gl.h>

#include <array>
#include <vector>

#include "data/random.h"
#include "render_fixture.h"
#include "scene/particle_system.h"
#include "sequence/player.h"
#include "sequence/sequence.h"
#include "shell/warm_up.h"
#include "textures/materials.h"

namespace {

const char* const kLitBoxScene =
    "scene OBJ/AHEAD.3DS\n"
    "ambient 0.2 0.2 0.2\n"
    "box Cube 2 2 2\n"
    "light Lamp 0 -10 2 1 1 1\n"
    "camera Cam 0 -14 0 0 0 0\n";

EffectParam TextParam(const char* name, const char* text) {
  EffectParam param;
  param.name = name;
  param.text = text;
  return param;
}

EffectParam NumberParam(const char* name, float value) {
  EffectParam param;
  param.name = name;
  param.value = value;
  param.minValue = -1e9f;
  param.maxValue = 1e9f;
  return param;
}

SequenceEffect Effect(const char* command, const char* subCommand, std::vector<EffectParam> params) {
  SequenceEffect effect;
  effect.command = command;
  effect.subCommand = subCommand;
  effect.paramCount = static_cast<int32_t>(params.size());
  effect.params = std::move(params);
  return effect;
}

// One layer from frame 0: the sparks seeded (random colours, spread and lives), then the scene.
Sequence SparksTimeline() {
  Sequence timeline;
  timeline.endFrame = 600;
  SequenceLayer& layer = timeline.layers.emplace_back();
  layer.length = 600;
  layer.depth = 1;
  layer.enabled = true;
  layer.effects.push_back(
      Effect("SCENE3D", "PARSYS",
             {TextParam("NAME", "AHEAD"), TextParam("PNAME", "SPARKS"), NumberParam("AMOUNT", 60),
              NumberParam("LIFETIME", 20), NumberParam("RLIFETIME", 10), NumberParam("RPOS", 1.5f),
              NumberParam("RVEC", 0.05f), NumberParam("ENABLE", 1), NumberParam("SIZE", 0.6f), NumberParam("R", -1),
              NumberParam("G", -1), NumberParam("B", 0.5f), NumberParam("YPOS", -3), NumberParam("BLENDFUNC", 2)}));
  layer.effects.push_back(Effect("SCENE3D", "RENDER", {TextParam("NAME", "AHEAD")}));
  layer.effectCount = static_cast<int32_t>(layer.effects.size());
  timeline.layerCount = 1;
  ResolveCommandHandlers(timeline);
  return timeline;
}

class FramesDrawnAhead : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    Scene& scene = LoadScene(kLitBoxScene, "AHEAD.3DS");
    Object(scene, "Cube").texture = StripeTexture({0xFF4080C0u});
    ParticleSetup setup;
    setup.particleCount = 1;
    setup.lifetime = 1;
    ParticleSystem& system = scene.particleSystems.emplace_back();
    CreateParticleSystem(system, setup);
    system.name = "SPARKS";
    system.texture = StripeTexture({0xFFFFFFFFu});
    sequence = SparksTimeline();
    playerState = {};
    SeedRandom(11);
    loaded = sceneTables;
  }

  // The tables, the generator and the player as loading leaves them.
  void BackToLoaded() {
    sceneTables = loaded;
    renderState = {};
    playerState = {};
    SeedRandom(11);
  }

  // Frames 1 to 4 as playback draws them, each read back whole.
  static std::vector<uint8_t> PlayFirstFrames() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kGlTestWidth) * kGlTestHeight * 4 * 4);
    for (int32_t frame = 1; frame <= 4; ++frame) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      PlaySequence(sequence, frame, frame - 1, PlayLevel::TopLevel, 0, kPlayerLastDepth);
      glReadPixels(0, 0, kGlTestWidth, kGlTestHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                   &pixels[static_cast<size_t>(frame - 1) * kGlTestWidth * kGlTestHeight * 4]);
    }
    return pixels;
  }

  SceneTables loaded;
};

TEST_F(FramesDrawnAhead, TheFramesAfterThemLookAsWithout) {
  const std::vector<uint8_t> played = PlayFirstFrames();
  size_t lit = 0;
  for (size_t i = 0; i < played.size(); i += 4) lit += played[i] + played[i + 1] > 0 ? 1 : 0;
  ASSERT_GT(lit, 1000u) << "the fixture draws something";
  ASSERT_EQ(sceneTables.sceneTable[0].particleSystems[0].particleCount, 60);

  BackToLoaded();
  DrawFramesAhead(FramesToDrawAhead(sequence, 1));
  EXPECT_EQ(sceneTables.sceneTable[0].particleSystems[0].particleCount, 1) << "the tables are put back";
  EXPECT_TRUE(PlayFirstFrames() == played) << "a frame after those drawn ahead differs from playback without them";
}

// A grab's texture keeps its picture until playback grabs into it, so the frames drawn ahead copy
// nothing into it: a layer reading it earlier would otherwise show them.
TEST_F(FramesDrawnAhead, LeaveGrabTexturesAsTheyFoundThem) {
  ClearMaterials();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<uint8_t> grey(64 * 64 * 4, 128);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
  AddMaterial("SHOT", false, texture);
  SequenceLayer& layer = sequence.layers[0];
  for (const float timePos : {-1.0f, 0.5f})
    layer.effects.push_back(Effect("GL", "GRAB",
                                   {TextParam("NAME", "SHOT"), NumberParam("X", 64), NumberParam("Y", 64),
                                    NumberParam("TIMEPOS", timePos)}));
  layer.effectCount = static_cast<int32_t>(layer.effects.size());
  ResolveCommandHandlers(sequence);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  DrawFramesAhead(FramesToDrawAhead(sequence, 1));

  std::vector<uint8_t> texels(grey.size());
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_TRUE(texels == grey) << "a frame drawn ahead copied the screen into a grab's texture";
  EXPECT_TRUE(playerState.grabSnapshotsTaken.empty());
  ClearMaterials();
  glDeleteTextures(1, &texture);
}

TEST_F(FramesDrawnAhead, LeaveTheGlStateTheyFound) {
  // The contract, and state outside it that a frame changes: the matrices of both units, the
  // viewport, the scissor, the colour, the lights, the clear colour.
  glViewport(3, 4, 100, 80);
  glScissor(5, 6, 7, 8);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 3, -4, 5, -6, 7);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  if (displayConfig.glCapabilities.hasMultitexture) {
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE1);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2, 3, 4);
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
  }
  glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
  glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);

  auto floats = [](GLenum name, int count) {
    std::vector<GLfloat> values(16);
    glGetFloatv(name, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
  };
  auto unit1TextureMatrix = [&] {
    if (!displayConfig.glCapabilities.hasMultitexture) return std::vector<GLfloat>{};
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE1);
    std::vector<GLfloat> matrix = floats(GL_TEXTURE_MATRIX, 16);
    displayConfig.glEntryPoints.activeTexture(GL_TEXTURE0);
    return matrix;
  };
  struct Read {
    const char* what;
    std::vector<GLfloat> before;
    std::function<std::vector<GLfloat>()> read;
  };
  std::vector<Read> reads = {
      {"projection", {}, [&] { return floats(GL_PROJECTION_MATRIX, 16); }},
      {"modelview", {}, [&] { return floats(GL_MODELVIEW_MATRIX, 16); }},
      {"texture unit 0", {}, [&] { return floats(GL_TEXTURE_MATRIX, 16); }},
      {"texture unit 1", {}, unit1TextureMatrix},
      {"viewport", {}, [&] { return floats(GL_VIEWPORT, 4); }},
      {"scissor box", {}, [&] { return floats(GL_SCISSOR_BOX, 4); }},
      {"colour", {}, [&] { return floats(GL_CURRENT_COLOR, 4); }},
      {"clear colour", {}, [&] { return floats(GL_COLOR_CLEAR_VALUE, 4); }},
      {"enables",
       {},
       [] {
         std::vector<GLfloat> on;
         for (GLenum cap : {GL_SCISSOR_TEST, GL_LIGHTING, GL_LIGHT0, GL_FOG, GL_BLEND})
           on.push_back(glIsEnabled(cap) ? 1.0f : 0.0f);
         return on;
       }},
  };
  for (Read& read : reads) read.before = read.read();

  DrawFramesAhead(FramesToDrawAhead(sequence, 1));

  ExpectGlContract();
  for (const Read& read : reads) EXPECT_EQ(read.read(), read.before) << read.what;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
