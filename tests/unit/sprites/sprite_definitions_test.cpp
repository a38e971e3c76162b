#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/resource.h"
#include "imgenc/image_encoder.h"
#include "platform/message_box.h"
#include "sprites/picture.h"
#include "sprites/sprites.h"
#include "support/fixtures.h"
#include "textures/materials.h"

namespace {

class SpriteDefinitions : public testing::Test {
 protected:
  // Batch mode is switched on so the loader's complaints can be captured from stderr.
  void SetUp() override {
    SetMessageBatchMode(true);
    previous_ = std::filesystem::current_path();
    // The previous directory is saved first so TearDown can return to it, since relative paths
    // below resolve in the scratch directory.
    std::filesystem::current_path(ScratchDir("sprite-definitions"));
    AllocateLoadBuffer();
    ClearMaterials();
    spriteState = {};
    AddMaterial("LOGOTEX", false, 7);
    AddMaterial("FEEDTEX", false, 9);
  }
  // This undoes SetUp in reverse order, clearing the global state before the load buffer goes
  // away.
  void TearDown() override {
    spriteState = {};
    ClearMaterials();
    ReleaseLoadBuffer();
    std::filesystem::current_path(previous_);
  }
  // Definition files have CR LF line ends.
  static void Load(const std::string& lines) {
    std::string text;
    // Each LF becomes CR LF, so the test strings can use plain "\n".
    for (char c : lines) c == '\n' ? text += "\r\n" : text += c;
    std::ofstream("defs.ini") << text;
    LoadSpriteDefinitions("DEFS.INI");
  }
  std::filesystem::path previous_;
};

void ExpectTrackValue(const SplineTrack& track, float x, float y, float z) {
  // Seeded with -1 so an output left unwritten fails. The checks expect constant tracks, so the
  // time 123 is arbitrary.
  float v[3] = {-1, -1, -1};
  EvaluateTrack(track, 123, v[0], v[1], v[2]);
  EXPECT_FLOAT_EQ(v[0], x);
  EXPECT_FLOAT_EQ(v[1], y);
  EXPECT_FLOAT_EQ(v[2], z);
}

// SHORT has too few fields and is dropped, and [OTHER] is ignored, leaving three sprites. NOTEX is
// kept with texture 0. The 16 x 8 grid gives 128 white cells with zeroed texture coordinates.
TEST_F(SpriteDefinitions, QuadAndGridSprites) {
  Load("[SPRITES]\nPARAM=LOGO,LOGOTEX,MODULATE,0.5,0.25\nPARAM=MESH,LOGOTEX,REPLACE,1,1,16,8\n"
       "PARAM=NOTEX,NOSUCH,MODULATE,1,1\nPARAM=SHORT,LOGOTEX,MODULATE,1\n[OTHER]\nPARAM=X,LOGOTEX,MODULATE,1,1\n");
  ASSERT_EQ(spriteState.spriteTable.size(), 3u);
  const Sprite& logo = spriteState.spriteTable[0];
  EXPECT_EQ(logo.name, "LOGO");
  EXPECT_FLOAT_EQ(logo.width, 0.5f);
  EXPECT_FLOAT_EQ(logo.height, 0.25f);
  EXPECT_EQ(logo.texture, 7u);
  EXPECT_EQ(logo.textureEnvMode, static_cast<GLenum>(GL_MODULATE));
  EXPECT_EQ(logo.gridColumns, 0);
  EXPECT_TRUE(logo.gridColors.empty());
  EXPECT_FALSE(logo.flipX || logo.flipY || logo.exploded);
  ExpectTrackValue(logo.positionTrack, 0.66665f, 0.5f, 0);
  for (const SplineTrack& track : logo.cornerColorTracks) ExpectTrackValue(track, 1, 1, 1);

  const Sprite& mesh = spriteState.spriteTable[1];
  EXPECT_EQ(mesh.textureEnvMode, static_cast<GLenum>(GL_REPLACE));
  EXPECT_EQ(mesh.gridColumns, 16);
  EXPECT_EQ(mesh.gridRows, 8);
  ASSERT_EQ(mesh.gridColors.size(), 128u);
  for (const auto& colour : mesh.gridColors) EXPECT_EQ(colour, (std::array<float, 4>{1, 1, 1, 1}));
  for (const auto& st : mesh.gridTexCoords) EXPECT_EQ(st, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(mesh.cellOffsets.size(), 128u);
  EXPECT_EQ(mesh.cellVelocities.size(), 128u);

  EXPECT_EQ(spriteState.spriteTable[2].texture, 0u);
}

TEST_F(SpriteDefinitions, GridsWithoutCellsOrBeyondTheLimitBecomePlainQuads) {
  testing::internal::CaptureStderr();
  Load("[SPRITES]\nPARAM=ONE,LOGOTEX,MODULATE,1,1,1,8\nPARAM=NEG,LOGOTEX,MODULATE,1,1,4,-3\n"
       "PARAM=HUGE,LOGOTEX,MODULATE,1,1,100000,100000\nPARAM=TWO,LOGOTEX,MODULATE,1,1,2,2\n");
  const std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_EQ(spriteState.spriteTable.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spriteState.spriteTable[i].gridColumns, 0) << spriteState.spriteTable[i].name;
    EXPECT_TRUE(spriteState.spriteTable[i].gridColors.empty()) << spriteState.spriteTable[i].name;
  }
  EXPECT_EQ(spriteState.spriteTable[3].gridColumns, 2);
  EXPECT_NE(messages.find("line 2"), std::string::npos) << messages;
  EXPECT_NE(messages.find("line 4"), std::string::npos) << messages;
}

// FILL's colour fields 1, 0 and 0.5 scale to 255, 0 and 128 (0.5 * 255 = 127.5 rounded up). ADD is
// expected as image mode 3, the saturating add of BlitImage. FEW gives only a width and is
// dropped.
TEST_F(SpriteDefinitions, PicturesInBothLayouts) {
  std::vector<uint8_t> rgb(8 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 40;
  std::string error;
  const std::vector<uint8_t> image = EncodeImage(rgb.data(), 8, 8, 3, {100, -1}, error);
  ASSERT_FALSE(image.empty()) << error;
  std::filesystem::create_directories("pic");
  std::ofstream("pic/ball", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());

  Load("[MOVELISTS]\nPARAM=FILL,FEEDTEX,32,16,1,0,0.5\nPARAM=BALL,FEEDTEX,32,32,0,0,0,PIC\\BALL,ADD\n"
       "PARAM=SHORT,NOTEX,16,16\nPARAM=FEW,FEEDTEX,16\n");
  ASSERT_EQ(spriteState.pictureTable.size(), 3u);
  const Picture& fill = spriteState.pictureTable[0];
  EXPECT_EQ(fill.name, "FILL");
  EXPECT_EQ(fill.texture, 9u);
  EXPECT_EQ(fill.width, 32);
  EXPECT_EQ(fill.height, 16);
  for (uint32_t word : fill.pixels) ASSERT_EQ(word, PixelWord(255, 0, 128, 255));
  EXPECT_TRUE(fill.image.empty());
  EXPECT_EQ(fill.buildProgress, 0u);
  // The second list built is the primary one: radial mode 0 zooms in, so a corner samples inside.
  Picture check;
  InitPicture(check, 32, 16, 0, 0, 0);
  BuildMoveList(check, 512, 0.1f, 0.5f, 0);
  EXPECT_EQ(fill.moveList, check.moveList);
  BuildMoveList(check, 512, 2.5f, 0.1f, 1);
  EXPECT_EQ(fill.nextMoveList, check.moveList);

  const Picture& ball = spriteState.pictureTable[1];
  EXPECT_EQ(ball.imageMode, 3);
  ASSERT_EQ(ball.imageWidth, 8);
  ASSERT_EQ(ball.imageHeight, 8);
  ASSERT_EQ(ball.image.size(), 64u);
  EXPECT_NEAR(int(ball.image[0] & 255), 200, 2);
  EXPECT_NEAR(int(ball.image[0] >> 8 & 255), 100, 2);
  EXPECT_NEAR(int(ball.image[0] >> 16 & 255), 40, 2);
  EXPECT_EQ(ball.image[0] >> 24, 0u);

  const Picture& plain = spriteState.pictureTable[2];
  EXPECT_EQ(plain.texture, 0u);
  EXPECT_EQ(plain.pixels[0], PixelWord(0, 0, 0, 255));
}

// A width of 300, a height of 257 and a width of 1 are refused, while 256 x 256 is accepted. The
// messages must give each line and the picture's name.
TEST_F(SpriteDefinitions, PicturesOutsideTheMoveListRangeAreRefusedNamingTheLine) {
  testing::internal::CaptureStderr();
  Load("[MOVELISTS]\nPARAM=WIDE,FEEDTEX,300,16\nPARAM=TALL,FEEDTEX,16,257\nPARAM=THIN,FEEDTEX,1,16\n"
       "PARAM=MAX,FEEDTEX,256,256\n");
  const std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_EQ(spriteState.pictureTable.size(), 1u);
  EXPECT_EQ(spriteState.pictureTable[0].name, "MAX");
  for (const char* line : {"line 2", "line 3", "line 4"})
    EXPECT_NE(messages.find(line), std::string::npos) << line << " in " << messages;
  EXPECT_NE(messages.find("WIDE"), std::string::npos);
}

// The picture is still created; only its bitmap is left empty.
TEST_F(SpriteDefinitions, MissingImageGivesAPictureWithoutBitmap) {
  testing::internal::CaptureStderr();
  Load("[MOVELISTS]\nPARAM=P,FEEDTEX,16,16,0,0,0,PIC\\NONE,SOLID\n");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(spriteState.pictureTable.size(), 1u);
  EXPECT_TRUE(spriteState.pictureTable[0].image.empty());
}

// The loader exits with code 1. The message shows the field uppercased, followed by the file name
// and the line.
TEST_F(SpriteDefinitions, BadNumberEndsTheRunNamingFileAndLine) {
  EXPECT_EXIT(Load("[SPRITES]\nPARAM=A,LOGOTEX,MODULATE,wide,1\n"), testing::ExitedWithCode(1),
              "\"WIDE\" is an invalid float.*DEFS.INI.*line 2");
}

}  // namespace
