/*
 * Loads material definition files through LoadMaterialDefinitions inside a scratch directory and
 * checks the table entries and GL textures the loader builds. The fixture fixes the texture
 * settings, moves into the scratch directory, allocates the load buffer and writes a small texture
 * program and a flat grey picture there; Load then writes a definition file with CR LF line ends
 * and loads it. Tests read the results back through materialTable, FindMaterial and the level-0
 * texels. The last test instead loads the production's own definitions from the built stage
 * directory.
 */
#include "textures/materials.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/display_config.h"
#include "data/resource.h"
#include "imgenc/image_encoder.h"
#include "platform/message_box.h"
#include "support/fixtures.h"
#include "textures/texture_creation.h"
#include "textures/texture_generator.h"

namespace {

GLint Level0(GLuint texture, GLenum name) {
  GLint value = 0;
  // Leaves the texture bound, which the glGetTexParameteriv call in
  // ProgramSourceRunsTheProgramAtTheGivenSize relies on.
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
  return value;
}

std::vector<uint8_t> Texels(GLuint texture) {
  // The buffer is sized from the level's own dimensions, four bytes a texel, so it matches any
  // texture read as RGBA.
  std::vector<uint8_t> texels(size_t(Level0(texture, GL_TEXTURE_WIDTH)) * Level0(texture, GL_TEXTURE_HEIGHT) *
                              4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

TextureProgram PlasmaProgram() {
  TextureProgram program;
  program.sections[0].count = 2;
  program.sections[0].opcodes[0] = 1;  // SinePlasma into layer 4
  program.sections[0].params[0] = {4, 0.2f, 0.1f, 255};
  program.sections[0].opcodes[1] = 20;  // ScaleChannels: tint it
  program.sections[0].params[1] = {4, 4, 1.0f, 0.5f, 0.25f};
  return program;
}

class Materials : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBatchMode(true);  // a failing line must not wait for a click
    // The texture settings and window mode are globals; TearDown puts both back.
    saved_ = displayConfig.textureSettings;
    savedWindowMode_ = displayConfig.windowMode;
    displayConfig.textureSettings = TextureSettings{};
    displayConfig.textureSettings.maxTextureSize = 2048;
    displayConfig.textureSettings.mipmapFilter = GL_LINEAR_MIPMAP_LINEAR;
    displayConfig.textureSettings.plainFilter = GL_LINEAR;
    previous_ = std::filesystem::current_path();
    // Relative names in the definitions resolve inside this directory; TearDown returns to
    // previous_.
    std::filesystem::current_path(ScratchDir("gl-materials"));
    // Allocated before any definitions are loaded; TearDown releases it after the table is
    // cleared.
    AllocateLoadBuffer();
    ClearMaterials();
    const auto program = SerializeTextureProgram(PlasmaProgram());
    std::ofstream("wood.tex", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), program.size());
    // A flat 16 x 16 RGB picture of value 90 in every channel, which the opacity tests read back
    // as a red of 90.
    std::vector<uint8_t> pixels(16 * 16 * 3, 90);
    std::string error;
    const auto image = EncodeImage(pixels.data(), 16, 16, 3, {90, -1}, error);
    std::filesystem::create_directories("pic");
    std::ofstream("pic/glass", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  void TearDown() override {
    ClearMaterials();
    ReleaseLoadBuffer();
    std::filesystem::current_path(previous_);
    displayConfig.textureSettings = saved_;
    displayConfig.windowMode = savedWindowMode_;
  }
  // Definition files have CR LF line ends.
  static void Load(const std::string& lines) {
    std::string text;
    for (char c : lines) c == '\n' ? text += "\r\n" : text += c;
    // Written as defs.ini but loaded as DEFS.INI, as WOOD.TEX and PIC\GLASS below are: the tests
    // depend on the loader finding these lower-case files under such names.
    std::ofstream("defs.ini") << text;
    LoadMaterialDefinitions("DEFS.INI");
  }
  TextureSettings saved_;
  bool savedWindowMode_ = true;
  std::filesystem::path previous_;
};

}  // namespace

TEST_F(Materials, ProgramSourceRunsTheProgramAtTheGivenSize) {
  // The name is stored upper-cased, the program is run at 64 texels, and MIP takes the mipmap
  // filter from the settings set in SetUp.
  Load("[MATERIALS]\nPARAM=Wood,WOOD.TEX,64,RGB,MIP,REPEAT,1,0,1\n");
  ASSERT_EQ(materialTable.materials.size(), 1u);
  const Material& wood = materialTable.materials[0];
  EXPECT_EQ(wood.name, "WOOD");
  EXPECT_FALSE(wood.translucent);
  EXPECT_EQ(Level0(wood.texture, GL_TEXTURE_WIDTH), 64);
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);

  // Runs the same program on a 64 x 64 canvas, so every 97th texel of the material must equal the
  // result layer's RGB, with an alpha of 255.
  BeginCanvas(64, 64);
  generatorState.canvas.program = PlasmaProgram();
  RunTextureProgram();
  const auto texels = Texels(wood.texture);
  for (size_t i = 0; i < 64 * 64; i += 97) {
    EXPECT_EQ(texels[i * 4 + 0], generatorState.canvas.layers[kResultLayer][i * 3 + 0]) << i;
    EXPECT_EQ(texels[i * 4 + 1], generatorState.canvas.layers[kResultLayer][i * 3 + 1]) << i;
    EXPECT_EQ(texels[i * 4 + 3], 255);
  }
  EndCanvas();
}

TEST_F(Materials, OpacityRoundsToTheAlphaByte) {
  Load(
      "[materials]\nPARAM=GLASS,PIC\\GLASS,?,RGBA,MIP,REPEAT,0.5,0,0\n"
      "PARAM=SOLID,PIC\\GLASS,?,RGBA,NEAREST,CLAMP,1,0,0\n"
      "PARAM=ALMOST,PIC\\GLASS,?,RGBA,NORMAL,REPEAT,0.998,0,0\n"
      "PARAM=ROUNDED,PIC\\GLASS,?,RGBA,NORMAL,REPEAT,0.999,1,0\n");
  const struct {
    const char* name;
    bool translucent;
    uint8_t alpha, red;
  } cases[] = {{"GLASS", true, 128, 90},
               {"SOLID", false, 255, 90},
               {"ALMOST", true, 254, 90},
               {"ROUNDED", false, 255, 165}};
  for (const auto& c : cases) {
    const int32_t index = FindMaterial(c.name);
    ASSERT_GE(index, 0) << c.name;
    const Material& m = materialTable.materials[index];
    EXPECT_EQ(m.translucent, c.translucent) << c.name;
    const auto texels = Texels(m.texture);
    EXPECT_EQ(texels[3], c.alpha) << c.name;
    EXPECT_NEAR(texels[0], c.red, 1) << c.name;
  }
}

TEST_F(Materials, BlankCanvasesAreScreenSized) {
  int w, h;
  // 640 x 480 rounds up to the powers of two 1024 x 512; a 512 limit caps both sides; the true
  // flag gives the square 1024 x 1024.
  BlankCanvasSize(false, 640, 480, 2048, w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 512);
  BlankCanvasSize(false, 640, 480, 512, w, h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 512);
  BlankCanvasSize(true, 640, 480, 1024, w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 1024);

  displayConfig.windowMode = false;  // the test window is 320 x 240
  // A ? size takes the screen size, here 320 x 240 rounded to 512 x 256 and left black; SMALL's 32
  // is used as given.
  Load("[MATERIALS]\nPARAM=GRABSCREEN,?,?,RGB,NORMAL,CLAMP,1,0,0\nPARAM=SMALL,?,32,RGB,NORMAL,CLAMP,1,0,0\n");
  ASSERT_EQ(materialTable.materials.size(), 2u);
  const GLuint screen = materialTable.materials[0].texture;
  EXPECT_EQ(Level0(screen, GL_TEXTURE_WIDTH), 512);
  EXPECT_EQ(Level0(screen, GL_TEXTURE_HEIGHT), 256);
  EXPECT_EQ(Texels(screen)[4 * 1000], 0);
  EXPECT_EQ(Level0(materialTable.materials[1].texture, GL_TEXTURE_WIDTH), 32);
}

TEST_F(Materials, LinesThatAreNotMaterialsAddNothing) {
  // A comes before any section, B lies under [OTHER], C has eight fields, D uses NAME, and the
  // first E has a tenth field, which is still accepted.
  Load(
      "PARAM=A,?,8,RGB,NORMAL,CLAMP,1,0,0\n"
      "[OTHER]\nPARAM=B,?,8,RGB,NORMAL,CLAMP,1,0,0\n"
      "[MATERIALS]\nPARAM=C,?,8,RGB,NORMAL,CLAMP,1,0\nNAME=D,?,8,RGB,NORMAL,CLAMP,1,0,0\n"
      "PARAM=E,?,8,RGB,NORMAL,CLAMP,1,0,0,EXTRA\nPARAM=E,?,16,RGB,NORMAL,CLAMP,1,0,0\n");
  ASSERT_EQ(materialTable.materials.size(), 2u);
  EXPECT_EQ(FindMaterial("E"), 0);  // the first of two with one name
  // Names are stored upper-cased and the lookup compares exactly, so "e" finds nothing.
  EXPECT_EQ(FindMaterial("e"), -1);
  EXPECT_EQ(FindMaterial("C"), -1);
}

TEST_F(Materials, MissingFilesGiveBlackOrPlaceholderTextures) {
  Load(
      "[MATERIALS]\nPARAM=GONE,GONE.TEX,16,RGB,NORMAL,REPEAT,1,0,0\nPARAM=NOPIC,PIC\\NONE,?,RGB,NORMAL,"
      "REPEAT,1,0,0\n"
      "PARAM=" +
      std::string(150, 'N') + ",?,8,RGB,NORMAL,CLAMP,1,0,0\n");
  ASSERT_EQ(materialTable.materials.size(), 3u);
  // A missing program file gives an all-black texture at the requested 16 x 16 size.
  const auto black = Texels(materialTable.materials[0].texture);
  ASSERT_EQ(black.size(), 16u * 16 * 4);
  for (size_t i = 0; i < black.size(); i += 4) ASSERT_EQ(black[i] + black[i + 1] + black[i + 2], 0);
  // A missing picture gives the placeholder texture instead.
  const auto placeholder = Texels(materialTable.materials[1].texture);
  EXPECT_EQ(placeholder[0], 255);  // magenta corner
  EXPECT_EQ(placeholder[1], 0);
  EXPECT_EQ(materialTable.materials[2].name, std::string(100, 'N'));
}

TEST_F(Materials, BadNumbersEndTheRunWithFileAndLine) {
  // A forked child would share the parent's X connection; a fresh process has its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Load("[MATERIALS]\nPARAM=WOOD,WOOD.TEX,?,RGB,MIP,REPEAT,1,0,1\n"), testing::ExitedWithCode(1),
              "\"\\?\" is an invalid integer.*DEFS.INI.*line 2");
  EXPECT_EXIT(Load("[MATERIALS]\nPARAM=A,?,8,RGB,MIP,REPEAT,HALF,0,1\n"), testing::ExitedWithCode(1),
              "\"HALF\" is an invalid float");
}

TEST_F(Materials, TheSampleProductionsMaterialsLoad) {
  // The build stages the programs and pictures; the section is joined with CR LF line ends.
  std::ifstream in(SourceDir() / "production/ini/10-materials.ini");
  ASSERT_TRUE(in) << "no production definitions";
  std::string text, line;
  int expected = 0;
  while (std::getline(in, line)) {
    text += line + "\r\n";
    // Counts every line starting with PARAM= as the number of materials expected in the table.
    expected += line.rfind("PARAM=", 0) == 0;
  }
  const auto stage = BinaryDir() / "production/stage";
  ASSERT_TRUE(std::filesystem::exists(stage / "tex/clouds.tex")) << "the production stage is not built";
  // Moves into the stage directory so the definitions' relative paths resolve; TearDown returns to
  // previous_.
  std::filesystem::current_path(stage);
  std::ofstream("materials-test.ini", std::ios::binary) << text;
  LoadMaterialDefinitions("MATERIALS-TEST.INI");
  std::filesystem::remove("materials-test.ini");
  ASSERT_EQ(materialTable.materials.size(), size_t(expected));
  for (const Material& m : materialTable.materials) {
    const auto texels = Texels(m.texture);
    ASSERT_FALSE(texels.empty()) << m.name;
    if (m.name == "GRABSCREEN" || m.name == "REFRACT") continue;  // blank screen-copy canvases
    // The placeholder is smaller than 64 x 64, so a smaller texture means a file failed to load.
    EXPECT_GE(texels.size(), 64u * 64 * 4) << m.name << " fell back to the placeholder";
    int lit = 0;
    for (size_t i = 0; i < texels.size(); i += 4) lit += texels[i] + texels[i + 1] + texels[i + 2] > 30;
    // More than a quarter of the texels must have an RGB sum above 30.
    EXPECT_GT(lit, int(texels.size() / 4 / 4)) << m.name << " is mostly black";
  }
  EXPECT_TRUE(materialTable.materials[FindMaterial("GLOW")].translucent);
  EXPECT_TRUE(materialTable.materials[FindMaterial("CLOUDVEIL")].translucent);
  EXPECT_FALSE(materialTable.materials[FindMaterial("SUNSET")].translucent);
}
