#include "sequence/gl_commands.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "base/display_config.h"
#include "sequence/player.h"
#include "support/gl_test_window.h"
#include "textures/materials.h"
#include "timeline_test_support.h"

namespace {

using Pixel = std::array<int, 3>;

Pixel ReadPixel(int x, int y) {
  uint8_t rgb[3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

class GlCommands : public testing::Test {
 protected:
  void SetUp() override {
    displayConfig.textureSettings.maxTextureSize = 2048;
    glViewport(0, 0, kGlTestWidth, kGlTestHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    playerState = {};
  }

  // Plays frame 1 of a one-layer timeline whose effects are given as text.
  void Play(const std::string& effects) {
    timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + effects);
    PlaySequence(timeline, 1, 0, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  }

  Sequence timeline;
};

std::string Poly(float r, float g, float b, float a = 1) {
  return "  effect GL FULLSCREENPOLY\n    R = " + std::to_string(r) + "\n    G = " + std::to_string(g) +
         "\n    B = " + std::to_string(b) + "\n    A = " + std::to_string(a) + "\n";
}

std::string State(const std::string& name, float value) {
  return "  effect GL STATE\n    NAME = \"" + name + "\"\n    VALUE = " + std::to_string(value) + "\n";
}

std::string Viewport(float x, float y, float dx, float dy) {
  return "  effect GL VIEWPORT\n    X = " + std::to_string(x) + "\n    Y = " + std::to_string(y) +
         "\n    DX = " + std::to_string(dx) + "\n    DY = " + std::to_string(dy) + "\n";
}

}  // namespace

TEST_F(GlCommands, FullScreenPolyCoversTheViewportAndKeepsTheColour) {
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + Poly(1, 0.5f, 0));
  SequenceLayer& layer = timeline.layers[0];
  PlayState state;
  GlFullScreenPoly(CommandContext{timeline, layer, layer.effects[0], 1, 1, 0, false, state});
  for (auto [x, y] : {std::pair{0, 0}, {kGlTestWidth - 1, kGlTestHeight - 1}, {160, 120}})
    EXPECT_EQ(ReadPixel(x, y), (Pixel{255, 128, 0})) << x << "," << y;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GlCommands, StateTable) {
  const struct {
    const char* name;
    float value;
    GLenum query;
    GLint expected;
  } cases[] = {
      {"DEPTHFUNC", -1, GL_DEPTH_FUNC, GL_LEQUAL},      {"DEPTHFUNC", 0, GL_DEPTH_FUNC, GL_ALWAYS},
      {"DEPTHFUNC", 1, GL_DEPTH_FUNC, GL_GEQUAL},       {"BLENDFUNC", 0, GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
      {"BLENDFUNC", 1, GL_BLEND_DST, GL_ONE},           {"BLENDFUNC", 2.5f, GL_BLEND_SRC, GL_ONE},
      {"BLENDFUNC", 3, GL_BLEND_SRC, GL_DST_COLOR},     {"BLENDFUNC", 3.5f, GL_BLEND_DST, GL_SRC_COLOR},
      {"STENCIL", 0, GL_STENCIL_FUNC, GL_ALWAYS},       {"STENCIL", 1, GL_STENCIL_FUNC, GL_NOTEQUAL},
  };
  for (const auto& c : cases) {
    timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + State(c.name, c.value));
    SequenceLayer& layer = timeline.layers[0];
    PlayState state;
    GlState(CommandContext{timeline, layer, layer.effects[0], 1, 1, 0, false, state});
    GLint value = 0;
    glGetIntegerv(c.query, &value);
    EXPECT_EQ(value, c.expected) << c.name << " " << c.value;
  }
  // DEPTHFUNC 2 is not in the table and changes nothing.
  glDepthFunc(GL_LESS);
  timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + State("DEPTHFUNC", 2));
  PlayState state;
  GlState(CommandContext{timeline, timeline.layers[0], timeline.layers[0].effects[0], 1, 1, 0, false, state});
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LESS);
}

TEST_F(GlCommands, ClearMaskBits) {
  const struct {
    float value;
    Pixel colour;
    float depth;
  } cases[] = {{3, {0, 0, 0}, 1}, {5, {0, 0, 0}, 0.5f}, {2, {255, 0, 0}, 1}, {0, {255, 0, 0}, 0.5f}};
  for (const auto& c : cases) {
    glClearColor(1, 0, 0, 1);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + State("CLEAR", c.value));
    PlayState state;
    GlState(CommandContext{timeline, timeline.layers[0], timeline.layers[0].effects[0], 1, 1, 0, false, state});
    EXPECT_EQ(ReadPixel(5, 5), c.colour) << c.value;
    float depth = 0;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, c.depth, 1e-3) << c.value;
  }
}

TEST_F(GlCommands, StencilMaskShowsLaterDrawingOnlyInside) {
  // Write the mask through a sub-viewport, return to the full window, then draw green inside it.
  Play(State("STENCIL", 0) + Viewport(80, 60, 160, 120) + Poly(1, 1, 1) + Viewport(0, 0, 0, 0) +
       State("STENCIL", 1) + Poly(0, 1, 0) + State("STENCIL", -1));
  EXPECT_EQ(ReadPixel(160, 120), (Pixel{0, 255, 0}));
  EXPECT_EQ(ReadPixel(10, 10), (Pixel{0, 0, 0}));
  EXPECT_EQ(ReadPixel(300, 230), (Pixel{0, 0, 0}));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// What a drawing command found: the player scissors drawing inside a mask whose extent it knows.
struct ScissorSeen {
  bool on = false;
  std::array<GLint, 4> box{};
} scissorSeen;

void RecordScissor(const CommandContext&) {
  scissorSeen.on = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, scissorSeen.box.data());
}

TEST_F(GlCommands, DrawingInsideAKnownMaskIsScissoredToIt) {
  displayConfig.glCapabilities.stencilBits = 8;
  const std::array<GLint, 4> band{80, 60, 160, 120};
  const struct {
    const char* what;
    bool cleared;                               // the stencil is cleared before the mask is written
    std::optional<std::array<GLint, 4>> outer;  // a scissor in force already (the letterbox)
    std::optional<std::array<GLint, 4>> seen;
  } cases[] = {
      {"mask on a cleared stencil", true, std::nullopt, band},
      {"within the letterbox", true, std::array<GLint, 4>{0, 100, 320, 40}, std::array<GLint, 4>{80, 100, 160, 40}},
      {"mask over the frame before's stencil", false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SetUp();
    // The stencil holds 1 in a corner outside the band: only a clear makes the band the mask.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 20, 20);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    glDisable(GL_SCISSOR_TEST);
    if (c.outer) {
      glEnable(GL_SCISSOR_TEST);
      glScissor((*c.outer)[0], (*c.outer)[1], (*c.outer)[2], (*c.outer)[3]);
    }
    timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + (c.cleared ? State("CLEAR", 4) : "") + State("STENCIL", 0) +
                           Viewport(80, 60, 160, 120) + Poly(1, 1, 1) + Viewport(0, 0, 0, 0) + State("STENCIL", 1) +
                           "  effect GL CLEARCOLOR\n" + Poly(0, 1, 0) + State("STENCIL", -1));
    SequenceEffect& probe = timeline.layers[0].effects[c.cleared ? 6 : 5];
    probe.handler = RecordScissor;
    probe.drawing = CommandDrawing::Overlay;
    scissorSeen = {};
    PlaySequence(timeline, 1, 0, PlayLevel::TopLevel, 0, kPlayerLastDepth);
    EXPECT_EQ(scissorSeen.on, c.seen.has_value()) << c.what;
    if (c.seen && scissorSeen.on) {
      EXPECT_EQ(scissorSeen.box, *c.seen) << c.what;
    }
    // The scissor is as it was before the frame.
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), c.outer.has_value()) << c.what;
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    if (c.outer) {
      EXPECT_EQ(box, *c.outer) << c.what;
    }
    glDisable(GL_SCISSOR_TEST);
    // The pixels are the stencil test's alone: green in the band (within the letterbox), and in
    // the corner the frame before left set.
    const Pixel green{0, 255, 0}, black{0, 0, 0};
    EXPECT_EQ(ReadPixel(160, 110), green) << c.what;
    EXPECT_EQ(ReadPixel(160, 70), c.outer ? black : green) << c.what;
    EXPECT_EQ(ReadPixel(300, 230), black) << c.what;
    EXPECT_EQ(ReadPixel(5, 5), c.cleared || c.outer ? black : green) << c.what;
  }
}

TEST_F(GlCommands, AClearInsideAMaskReachesTheWholeWindow) {
  displayConfig.glCapabilities.stencilBits = 8;
  Play(State("CLEAR", 4) + State("STENCIL", 0) + Viewport(80, 60, 160, 120) + Poly(1, 1, 1) + Viewport(0, 0, 0, 0) +
       State("STENCIL", 1) + Poly(0, 1, 0) + "  effect GL CLEARCOLOR\n    R = 1\n    A = 1\n" + State("CLEAR", 1) +
       State("STENCIL", -1));
  for (auto [x, y] : {std::pair{160, 120}, {5, 5}, {300, 230}}) EXPECT_EQ(ReadPixel(x, y), (Pixel{255, 0, 0})) << x;
}

TEST_F(GlCommands, ViewportFractionsAndRestore) {
  Play(Viewport(-0.25f, -0.25f, -0.5f, -0.5f) + Poly(0, 0, 1));
  EXPECT_EQ(ReadPixel(80, 60), (Pixel{0, 0, 255}));
  EXPECT_EQ(ReadPixel(239, 179), (Pixel{0, 0, 255}));
  EXPECT_EQ(ReadPixel(79, 60), (Pixel{0, 0, 0}));
  EXPECT_EQ(ReadPixel(240, 180), (Pixel{0, 0, 0}));
  // The top-level reset puts the full window back.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kGlTestWidth);
  EXPECT_EQ(viewport[3], kGlTestHeight);
  // A sub-viewport larger than the texture limit is cut to it, and to the window.
  displayConfig.textureSettings.maxTextureSize = 64;
  timeline = ParseOrFail("end 10\nlayer\n  length 5\n" + Viewport(300, 10, 200, 200));
  PlayState state;
  GlViewport(CommandContext{timeline, timeline.layers[0], timeline.layers[0].effects[0], 1, 1, 0, true, state});
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
            (std::array<GLint, 4>{300, 10, 20, 64}));
  glViewport(0, 0, kGlTestWidth, kGlTestHeight);
  // Nested calls ignore VIEWPORT.
  PlayState nested;
  GlViewport(CommandContext{timeline, timeline.layers[0], timeline.layers[0].effects[0], 1, 1, 0, false, nested});
  EXPECT_FALSE(nested.viewportSet);
}

TEST_F(GlCommands, StipplePatternMasksPolygons) {
  Play(State("STIPPLE", 1) + Poly(1, 1, 1) + State("STIPPLE", 0));
  // The bottom two rows of the pattern are empty; row 3 has bits in its second and third bytes.
  EXPECT_EQ(ReadPixel(0, 0), (Pixel{0, 0, 0}));
  EXPECT_EQ(ReadPixel(6, 2), (Pixel{255, 255, 255}));  // 0x03 in the first byte: bits 6 and 7
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  const std::array<uint8_t, 4> before{playerState.stipplePattern[8], playerState.stipplePattern[9], playerState.stipplePattern[10], playerState.stipplePattern[11]};
  Play(State("STIPPLE", -1));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  int changed = 0;
  for (int i = 0; i < 4; ++i) changed += playerState.stipplePattern[8 + i] != before[i];
  EXPECT_GT(changed, 0);
  glDisable(GL_POLYGON_STIPPLE);
}

TEST_F(GlCommands, OnlyTheFirstLayerOfADepthPlays) {
  timeline = ParseOrFail("end 100\nlayer\n  start 0\n  length 1\n  depth 3\n" + Poly(1, 0, 0) +
                         "layer\n  start 0\n  length 1\n  depth 3\n" + Poly(0, 1, 0) +
                         "layer\n  start 0\n  length 1\n  depth 4\n  enabled no\n" + Poly(0, 0, 1));
  PlaySequence(timeline, 60, 59, PlayLevel::TopLevel, 0, kPlayerLastDepth);  // frame 60 = start + length: covered
  EXPECT_EQ(ReadPixel(5, 5), (Pixel{255, 0, 0}));
  glClear(GL_COLOR_BUFFER_BIT);
  PlaySequence(timeline, 61, 60, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  EXPECT_EQ(ReadPixel(5, 5), (Pixel{0, 0, 0}));
  PlaySequence(timeline, 101, 100, PlayLevel::TopLevel, 0, kPlayerLastDepth);  // past the end: nothing at all
  EXPECT_EQ(ReadPixel(5, 5), (Pixel{0, 0, 0}));
}

namespace {

// A 64 x 64 material texture filled with grey, as a blank canvas would be.
GLuint GreyMaterial(const std::string& name) {
  ClearMaterials();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  std::vector<uint8_t> grey(64 * 64 * 4, 128);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
  AddMaterial(name, false, texture);
  return texture;
}

Pixel Texel(GLuint texture, int x, int y) {
  std::vector<uint8_t> rgba(64 * 64 * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const uint8_t* p = &rgba[(y * 64 + x) * 4];
  return {p[0], p[1], p[2]};
}

std::string Grab(float timePos, int range1 = 0, int range2 = 0) {
  return "  effect GL GRAB\n    NAME = \"SHOT\"\n    X = 32\n    Y = 16\n    TIMEPOS = " +
         std::to_string(timePos) + "\n    RANGE1 = " + std::to_string(range1) +
         "\n    RANGE2 = " + std::to_string(range2) + "\n";
}

}  // namespace

TEST_F(GlCommands, GrabCopiesTheScreenCornerIntoTheMaterial) {
  const GLuint texture = GreyMaterial("SHOT");
  Play(Poly(1, 0, 0) + Grab(-1));
  EXPECT_EQ(Texel(texture, 0, 0), (Pixel{255, 0, 0}));
  EXPECT_EQ(Texel(texture, 31, 15), (Pixel{255, 0, 0}));
  EXPECT_EQ(Texel(texture, 32, 15), (Pixel{128, 128, 128}));  // only X x Y pixels are copied
  EXPECT_EQ(Texel(texture, 31, 16), (Pixel{128, 128, 128}));
  // A VIEWPORT ... GRAB pair returns to the full window.
  Play(Viewport(10, 10, 40, 40) + Grab(-1));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kGlTestWidth);
  // Without a material of that name nothing is copied and nothing breaks.
  ClearMaterials();
  Play(Poly(0, 1, 0) + Grab(-1));
  EXPECT_EQ(Texel(texture, 0, 0), (Pixel{255, 0, 0}));
}

TEST_F(GlCommands, GrabSnapshotRendersAnotherMomentOnce) {
  const GLuint texture = GreyMaterial("SHOT");
  // Depth 5 is blue at 1 s and green from 2 s on; the grab at depth 9 snapshots depth 5 at 1 s.
  timeline = ParseOrFail("end 100\n"
                         "layer\n  start 1\n  length 0.5\n  depth 5\n" + Poly(0, 0, 1) +
                         "layer\n  start 2\n  length 10\n  depth 5\n" + Poly(0, 1, 0) +
                         "layer\n  start 2\n  length 10\n  depth 9\n" + Grab(1, 5, 5));
  PlaySequence(timeline, 180, 179, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  EXPECT_EQ(Texel(texture, 5, 5), (Pixel{0, 0, 255}));
  const EffectParam* timePos = nullptr;
  for (const EffectParam& p : timeline.layers[2].effects[0].params)
    if (p.name == "TIMEPOS") timePos = &p;
  ASSERT_NE(timePos, nullptr);
  // Taken once: the command does nothing from now on, and the timeline keeps its value.
  EXPECT_EQ(timePos->value, 1);
  EXPECT_TRUE(playerState.grabSnapshotsTaken.contains(&timeline.layers[2].effects[0]));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  PlaySequence(timeline, 181, 180, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  EXPECT_EQ(Texel(texture, 5, 5), (Pixel{0, 0, 255}));
  EXPECT_EQ(ReadPixel(5, 5), (Pixel{0, 255, 0}));  // the frame itself shows the current moment
  // A timeline parsed again is new: its snapshot is taken again, now of the green moment.
  const std::string text = "end 100\n"
                           "layer\n  start 1\n  length 0.5\n  depth 5\n" + Poly(0, 1, 0) +
                           "layer\n  start 2\n  length 10\n  depth 9\n" + Grab(1, 5, 5);
  timeline = ParseOrFail(text);
  EXPECT_TRUE(playerState.grabSnapshotsTaken.empty());
  PlaySequence(timeline, 182, 181, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  EXPECT_EQ(Texel(texture, 5, 5), (Pixel{0, 255, 0}));
}
