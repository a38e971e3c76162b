/*
 * Drives the sprite drawing functions against a real GL context of the 320 x 240 test window and
 * checks the pixels they leave there, or the grid values they compute. Each test adds sprites to
 * the global sprite table through the fixture's Add, which gives them a white 2 x 2 texture and a
 * centred position, then draws them straight through DrawSpriteQuad or DrawSpriteGrid, or through
 * the command entry points SpriteRender, SpriteExtended, SpriteMaterial and a parsed timeline.
 * Results are read back with ReadAt in sprite-screen units. SetUp and TearDown reset the shared
 * spriteState, so no test sees another's sprites.
 */
#include "sprites/sprite_drawing.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "base/display_config.h"
#include "sequence/player.h"
#include "sprites/picture.h"
#include "sprites/sprite_commands.h"
#include "support/gl_test_window.h"
#include "textures/materials.h"
#include "gl/screen_copy.h"
#include "timeline_test_support.h"

namespace {

using Rgb = std::array<int, 3>;

// The sprite screen is 1.3333 x 1 over the 320 x 240 window.
Rgb ReadAt(float sx, float sy) {
  uint8_t rgb[3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Converts sprite-screen units to window pixels: x is scaled by 320 / 1.3333 and y by 240, so
  // the screen centre (0.66665, 0.5) reads pixel (160, 120); the alignment of 1 lets a single
  // 3-byte pixel be read.
  glReadPixels(int(sx / 1.3333f * kGlTestWidth), int(sy * kGlTestHeight), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// A texture of 2 x 2 texels given bottom row first (texture row 0 is t = 0).
GLuint Texture2x2(std::array<uint32_t, 4> texels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Each uint32_t is uploaded as four RGBA bytes in memory order, and the unpack alignment of 1
  // keeps the two rows adjacent.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Nearest filtering with clamping makes each texel fill one whole quarter of the sprite, so a
  // test can name the quarter a colour must appear in.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr Rgb kBlack{0, 0, 0};

class SpriteDrawing : public testing::Test {
 protected:
  void SetUp() override {
    // spriteState is global, so sprites left by an earlier test would otherwise be drawn or found
    // by name here.
    spriteState = {};
    glViewport(0, 0, kGlTestWidth, kGlTestHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // White current colour and cleared culling give every test the same starting state, which
    // DrawingRestoresTheStateItChanges also restores at its end.
    glColor4f(1, 1, 1, 1);
    white_ = Texture2x2({kWhite, kWhite, kWhite, kWhite});
  }
  void TearDown() override {
    spriteState = {};
    glDeleteTextures(1, &white_);
  }
  // A sprite of the given size whose centre is at (x, y) of the sprite screen.
  Sprite& Add(const std::string& name, float width, float height, int32_t columns = 0, int32_t rows = 0,
              float x = 0.66665f, float y = 0.5f) {
    // The reference comes from back() after the push, so it stays valid only until the next
    // push_back onto spriteTable.
    spriteState.spriteTable.push_back(MakeSprite(name, width, height, columns, rows));
    Sprite& sprite = spriteState.spriteTable.back();
    sprite.texture = white_;
    // Position key 0 holds the centre; the default x of 0.66665 is half the 1.3333 screen width.
    sprite.positionTrack.keys[0].value[0] = x;
    sprite.positionTrack.keys[0].value[1] = y;
    return sprite;
  }
  GLuint white_ = 0;
};

void SetCorners(Sprite& sprite) {
  // Red, green, blue and yellow go to corner tracks 0 to 3, in the test's order of lower left,
  // lower right, upper right, upper left.
  const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) sprite.cornerColorTracks[k].keys[0].value[c] = colours[k][c];
}

TEST_F(SpriteDrawing, QuadCornersTakeTheirTrackColoursAndFlipsMirrorThem) {
  // Corner order: lower left, lower right, upper right, upper left; a mirror moves the colours.
  struct Case { bool flipX, flipY; Rgb lowerLeft, lowerRight, upperRight, upperLeft; };
  const Case cases[] = {
      {false, false, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}},
      {true, false, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}},
      {false, true, {255, 255, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
      {true, true, {0, 0, 255}, {255, 255, 0}, {255, 0, 0}, {0, 255, 0}},
  };
  // The quad covers x 0.26665 to 1.06665 and y 0.2 to 0.8, so the samples at 0.287 / 1.046 and
  // 0.22 / 0.78 fall just inside its corners.
  Sprite& sprite = Add("QUAD", 0.8f, 0.6f);
  SetCorners(sprite);
  glEnable(GL_CULL_FACE);  // a single mirror must not make the quad a back face
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    sprite.flipX = c.flipX;
    sprite.flipY = c.flipY;
    DrawSpriteQuad(sprite, 0, false);
    // Colours are blended across the quad, and the samples sit a little inside the corners, so
    // each channel may be up to 40 away from the pure corner colour.
    const auto near = [](Rgb got, Rgb want) {
      for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 40) return false;
      return true;
    };
    EXPECT_TRUE(near(ReadAt(0.287f, 0.22f), c.lowerLeft)) << c.flipX << c.flipY;
    EXPECT_TRUE(near(ReadAt(1.046f, 0.22f), c.lowerRight)) << c.flipX << c.flipY;
    EXPECT_TRUE(near(ReadAt(1.046f, 0.78f), c.upperRight)) << c.flipX << c.flipY;
    EXPECT_TRUE(near(ReadAt(0.287f, 0.78f), c.upperLeft)) << c.flipX << c.flipY;
    EXPECT_EQ(ReadAt(0.2f, 0.5f), kBlack);  // outside the 0.8 wide quad
    GLint frontFace = 0;
    // Drawing a mirrored quad must leave the winding back at GL_CCW for whatever is drawn next.
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CCW);
  }
}

TEST_F(SpriteDrawing, DrawingRestoresTheStateItChanges) {
  // An exploded, flipped 3 x 3 grid takes the grid, explosion and mirroring paths, so each of them
  // must put back what it changes.
  Sprite& sprite = Add("GRID", 0.5f, 0.5f, 3, 3);
  sprite.flipX = true;
  sprite.exploded = true;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  glMatrixMode(GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  sprite.textureEnvMode = GL_REPLACE;
  // Styles 0 to 4 are each drawn once over the same non-default state set above; each query below
  // must still read that state afterwards.
  for (int style = 0; style <= 4; ++style) SpriteRender(FindSprites("GRID"), {false, style, 2, 0.1f, 0.1f}, 5);
  GLint matrixMode = 0, env = 0, frontFace = 0, bound = -1;
  GLboolean depthWrites = GL_FALSE;
  GLfloat colour[4];
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(matrixMode, GL_TEXTURE);
  EXPECT_EQ(env, GL_DECAL);
  EXPECT_EQ(frontFace, GL_CCW);
  EXPECT_EQ(bound, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(depthWrites, GL_TRUE);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[3], 0.5f);
  // Sets back the fixture's defaults so later tests do not start with lighting, depth testing or
  // culling on.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  // Checked last, so any invalid GL call made by any of the five draws shows here.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SpriteDrawing, TilingMirrorsTheMiddleColumnAndRow) {
  // Texture: the texel at s = 0, t = 1 red, the rest black; t = 1 is the quad's bottom edge, so red
  // fills the lower-left quarter of a tile that is not mirrored.
  const GLuint texture = Texture2x2({0xFF000000u, 0xFF000000u, 0xFF0000FFu, 0xFF000000u});
  Sprite& sprite = Add("TILES", 0.9f, 0.9f);
  sprite.texture = texture;
  sprite.textureEnvMode = GL_REPLACE;
  // Style 2 with 3 gives 3 x 3 tiles over the 0.9 sprite, each 0.3 square.
  SpriteRender(FindSprites("TILES"), {false, 2, 3, 0, 0}, 0);
  // Each tile is 0.3 square.
  const float left = 0.66665f - 0.45f, bottom = 0.05f;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      const bool mirroredX = column == 1, mirroredY = row == 1;
      // 0.075 is the centre of a tile's left or lower quarter and 0.225 of its right or upper one;
      // column 1 row 0, for example, samples red at x 0.74165, y 0.125.
      const float x = left + 0.3f * column + (mirroredX ? 0.225f : 0.075f);
      const float y = bottom + 0.3f * row + (mirroredY ? 0.225f : 0.075f);
      EXPECT_EQ(ReadAt(x, y), (Rgb{255, 0, 0})) << column << "," << row;
      const float other = left + 0.3f * column + (mirroredX ? 0.075f : 0.225f);
      EXPECT_EQ(ReadAt(other, y), kBlack) << column << "," << row;
    }
  }
  // Tiling may not leave its per-tile size, mirroring or position on the sprite; all three must
  // read as they were set.
  EXPECT_FLOAT_EQ(sprite.width, 0.9f);
  EXPECT_FALSE(sprite.flipX || sprite.flipY);
  EXPECT_FLOAT_EQ(sprite.positionTrack.keys[0].value[0], 0.66665f);
  glDeleteTextures(1, &texture);
}

TEST_F(SpriteDrawing, GridBeforeAnyShapingShowsTheFirstTexelEverywhere) {
  const GLuint texture = Texture2x2({0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu});
  Sprite& sprite = Add("GRID", 1.0f, 0.8f, 4, 4);
  sprite.texture = texture;
  // No SpriteExtended call has set grid texture coordinates yet, and every point reads the colour
  // of the first texel.
  SpriteRender(FindSprites("GRID"), {false, 1, 0, 0, 0}, 0);
  for (const auto& [x, y] : {std::pair{0.3f, 0.2f}, {1.0f, 0.2f}, {0.66f, 0.5f}, {1.1f, 0.85f}})
    EXPECT_EQ(ReadAt(x, y), (Rgb{0, 255, 0})) << x << "," << y;
  glDeleteTextures(1, &texture);
}

TEST_F(SpriteDrawing, ExplodedGridDrawsADisplacedCell) {
  Sprite& sprite = Add("GRID", 0.6f, 0.6f, 3, 3);
  // Cell (0, 0) is the upper-left one: 0.3 square from x 0.36665, y 0.5 to 0.8.
  for (auto& colour : sprite.gridColors) colour = {0, 0, 1, 1};
  sprite.exploded = true;
  // The cell moves from x 0.36665 to 0.96665, so 1.05 now falls inside it and its old place at
  // 0.45 is empty.
  sprite.cellOffsets[0] = {1.0f, 0.0f, 0.0f};  // one whole sprite width to the right
  // gridColors tint the white texture, so each drawn cell reads as pure blue.
  DrawSpriteGrid(sprite, 0, false);
  EXPECT_EQ(ReadAt(0.45f, 0.7f), kBlack);
  EXPECT_EQ(ReadAt(1.05f, 0.7f), (Rgb{0, 0, 255}));
  EXPECT_EQ(ReadAt(0.45f, 0.3f), (Rgb{0, 0, 255}));  // the cell below did not move
  EXPECT_EQ(ReadAt(0.8f, 0.7f), (Rgb{0, 0, 255}));   // nor the one to the right
}

TEST_F(SpriteDrawing, FanFillsTheInscribedEllipseAndCorners) {
  Sprite& sprite = Add("FAN", 0.8f, 0.8f);
  // The samples cover the centre, the ellipse's left edge at 0.3 (it spans 0.26665 to 1.06665),
  // and the lower-left and upper-right corners, all white.
  SpriteRender(FindSprites("FAN"), {false, 4, 2, 0.0f, 0.0f}, 0);
  for (const auto& [x, y] : {std::pair{0.66f, 0.5f}, {0.3f, 0.5f}, {0.28f, 0.12f}, {1.05f, 0.88f}})
    EXPECT_EQ(ReadAt(x, y), (Rgb{255, 255, 255})) << x << "," << y;
  EXPECT_EQ(ReadAt(0.2f, 0.5f), kBlack);
  // Called with a zero third value only for the absence of a crash; nothing is read back after it.
  SpriteRender(FindSprites("FAN"), {false, 4, 0, 0.0f, 0.0f}, 0);  // no rim: nothing more, no division by zero
  (void)sprite;
}

TEST_F(SpriteDrawing, ScreenMappingUsesTheScreenCopySize) {
  const bool savedWindowMode = displayConfig.windowMode;
  const TextureSettings saved = displayConfig.textureSettings;
  // Outside window mode with a 2048 limit the copy size follows the 320 x 240 window; both globals
  // are put back at the end.
  displayConfig.textureSettings.maxTextureSize = 2048;
  displayConfig.windowMode = false;
  Sprite& sprite = Add("GRID", 1, 1, 2, 2);
  SpriteExtended(FindSprites("GRID"), {1, 0, 0, 0, 0, 0, 0, 0}, 0);
  // 320 x 240 fits a 512 x 256 copy.
  const std::array<float, 2> want[] = {{0, 0}, {320.0f / 512, 0}, {0, 240.0f / 256}, {320.0f / 512, 240.0f / 256}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(sprite.gridTexCoords[i][0], want[i][0]) << i;
    EXPECT_FLOAT_EQ(sprite.gridTexCoords[i][1], want[i][1]) << i;
  }
  displayConfig.windowMode = savedWindowMode;
  displayConfig.textureSettings = saved;
}

TEST_F(SpriteDrawing, ShapeStylesKeepEveryValueFinite) {
  // 17 x 13 vertices and the times 0, 37 and 1000 reach uneven divisions and large phases; every
  // computed value must stay finite.
  Sprite& sprite = Add("GRID", 1, 1, 17, 13);
  for (int style = 0; style <= 5; ++style) {
    for (const int t : {0, 37, 1000}) {
      SpriteExtended(FindSprites("GRID"), {style, 0.5f, 0.4f, 1, 1, 1, 1, 0.01f}, t);
      for (size_t i = 0; i < sprite.gridTexCoords.size(); ++i) {
        ASSERT_TRUE(std::isfinite(sprite.gridTexCoords[i][0]) && std::isfinite(sprite.gridTexCoords[i][1]))
            << "style " << style << " vertex " << i;
        for (float c : sprite.gridColors[i]) ASSERT_TRUE(std::isfinite(c)) << "style " << style;
      }
    }
  }
  // Plasma without distortion maps the grid onto the texture once, corner to corner.
  SpriteExtended(FindSprites("GRID"), {0, 0, 0, 0, 0, 0, 0, 0}, 0);
  EXPECT_FLOAT_EQ(sprite.gridTexCoords.back()[0], 1.0f);
  EXPECT_FLOAT_EQ(sprite.gridTexCoords.back()[1], 1.0f);
  EXPECT_EQ(sprite.gridColors[5], (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(SpriteDrawing, MaterialNamingNoMaterialLeavesTheTexture) {
  ClearMaterials();
  // 4242 is only stored as the material's texture name; the test compares names and never draws
  // with it.
  AddMaterial("RED", false, 4242);
  Sprite& sprite = Add("S", 1, 1);
  // An unknown material name leaves the sprite's texture at white_.
  SpriteMaterial(FindSprites("S"), {"NOSUCH", "REPLACE"});
  EXPECT_EQ(sprite.texture, white_);
  EXPECT_EQ(sprite.textureEnvMode, static_cast<GLenum>(GL_REPLACE));
  // After both calls the mode reads GL_REPLACE, so an unrecognised mode word does not move it from
  // there.
  SpriteMaterial(FindSprites("S"), {"RED", "SOMETHING"});
  EXPECT_EQ(sprite.texture, 4242u);
  EXPECT_EQ(sprite.textureEnvMode, static_cast<GLenum>(GL_REPLACE));
  ClearMaterials();
}

TEST_F(SpriteDrawing, TimelineCommandsReachTheSprites) {
  Add("LOGO", 0.1f, 0.1f);
  Add("OTHER", 0.1f, 0.1f);
  const Sequence timeline = ParseOrFail(
      "end 10\nlayer\n  length 5\n"
      "  effect SPRITE ANIMATE\n    NAME = \"LOGO\"\n    X = 0.25\n    Y = 0.75\n    DX = 0.2\n    DY = 0.3\n"
      "    ROT = 0\n"
      "  effect SPRITE COLOR1\n    NAME = \"LOGO\"\n    R1 = 1\n    G1 = 0\n    B1 = 0\n    R2 = 1\n    G2 = 0\n"
      "    B2 = 0\n"
      "  effect SPRITE COLOR2\n    NAME = \"LOGO\"\n    R3 = 1\n    G3 = 0\n    B3 = 0\n    R4 = 1\n    G4 = 0\n"
      "    B4 = 0\n"
      "  effect SPRITE STATE\n    NAME = \"LOGO\"\n    FLIPX = 1\n    FLIPY = 0\n"
      "  effect SPRITE RENDER\n    NAME = \"LOGO\"\n    DEPTH = 0\n    STYLE = 0\n");
  // PlaySequence takes a non-const Sequence, so it plays a copy and the parsed timeline stays as
  // parsed.
  Sequence copy = timeline;
  PlaySequence(copy, 1, 0, PlayLevel::TopLevel, 0, kPlayerLastDepth);
  const Sprite& logo = spriteState.spriteTable[0];
  EXPECT_FLOAT_EQ(logo.width, 0.2f);
  EXPECT_FLOAT_EQ(logo.height, 0.3f);
  EXPECT_TRUE(logo.flipX);
  EXPECT_FALSE(spriteState.spriteTable[1].flipX);
  // ANIMATE set the centre to (0.25, 0.75), here 0.3333 on the 1.3333 wide screen, and the size to
  // 0.2 x 0.3; 0.12 to the right lies past the half width of 0.1.
  EXPECT_EQ(ReadAt(0.25f * 1.3333f, 0.75f), (Rgb{255, 0, 0}));
  EXPECT_EQ(ReadAt(0.25f * 1.3333f + 0.12f, 0.75f), kBlack);
  EXPECT_EQ(ReadAt(0.66665f, 0.5f), kBlack);  // OTHER was not drawn
}

// A screen copy keeps the window's bottom row as its first texture row, while a grid's first row
// is its top: a grid mapped onto the copy (EXTENDED style 1) shows the screen upside down unless
// it is flipped with FLIPY, which is how a production shows a grab upright.
TEST_F(SpriteDrawing, ScreenCopyThroughAMappedGridIsUprightWhenFlipped) {
  const bool savedWindowMode = displayConfig.windowMode;
  displayConfig.windowMode = false;
  int width = 0, height = 0;
  // The copy texture is allocated at the size the screen copy expects, with no pixels until
  // CopyScreenToTexture fills it.
  ScreenCanvasSize(width, height);
  GLuint copy = 0;
  glGenTextures(1, &copy);
  glBindTexture(GL_TEXTURE_2D, copy);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  struct Case {
    bool flipY;
    Rgb top, bottom;
  };
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  for (const Case& c : {Case{true, red, blue}, Case{false, blue, red}}) {
    // A fresh table each case, so FindSprites("SNAP") finds only this case's sprite.
    spriteState = {};
    // The screen: red above, blue below.
    glEnable(GL_SCISSOR_TEST);
    // Scissored clears paint the upper half red and the lower half blue before the copy.
    glScissor(0, kGlTestHeight / 2, kGlTestWidth, kGlTestHeight / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, kGlTestWidth, kGlTestHeight / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    CopyScreenToTexture(0, 0, kGlTestWidth, kGlTestHeight, copy);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // 1.3333 x 1 centred on the screen makes the grid cover the whole window, so its rows line up
    // with the screen copy.
    Sprite& sprite = Add("SNAP", 1.3333f, 1.0f, 9, 7);
    sprite.texture = copy;
    sprite.flipY = c.flipY;
    SpriteExtended(FindSprites("SNAP"), {1, 0, 0, 0, 0, 0, 0, 0}, 0);
    SpriteRender(FindSprites("SNAP"), {false, 1, 0, 0, 0}, 0);
    EXPECT_EQ(ReadAt(0.66f, 0.8f), c.top) << "flipY " << c.flipY;
    EXPECT_EQ(ReadAt(0.66f, 0.2f), c.bottom) << "flipY " << c.flipY;
  }
  glDeleteTextures(1, &copy);
  displayConfig.windowMode = savedWindowMode;
}

}  // namespace
