/*
 * Tests the texture assembler, which turns program text into the numeric sections of a
 * TextureProgram. The cases cover named parameters landing in fixed slots, error messages that
 * name the failing line, and production programs surviving a trip through disassembly and
 * reassembly into identical serialized bytes. A final case checks that each opcode from -1 to
 * kLastTextureOp + 1 disassembles by name only when it is a known opcode and still assembles back
 * to the same code.
 */
#include "texasm/texture_assembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/fixtures.h"

TEST(TextureAssembly, NamedParametersLandInTheirSlots) {
  TextureProgram program;
  std::string error;
  // Text after # is ignored, "section 2" routes the following lines to that section, "op 9 p7=2"
  // sets a raw opcode and slot, and numbers may carry a sign or an exponent.
  ASSERT_TRUE(
      AssembleTextureProgram("# sky\nsection 2\nDisplace src=1 map=3 dest=4 ky=0.25 # warp\n"
                             "op 9 p7=2\nNoise seed=-5 p9=1e3\n",
                             program, error))
      << error;
  const auto& s = program.sections[2];
  ASSERT_EQ(s.count, 3);
  EXPECT_EQ(s.opcodes[0], 42);
  EXPECT_EQ(s.params[0][1], 3.0f);
  EXPECT_EQ(s.params[0][2], 4.0f);
  // ky lands in slot 4, so slot 3 stays at its zero default.
  EXPECT_EQ(s.params[0][3], 0.0f);
  EXPECT_EQ(s.params[0][4], 0.25f);
  EXPECT_EQ(s.opcodes[1], 9);
  EXPECT_EQ(s.params[1][7], 2.0f);
  EXPECT_EQ(s.params[2][2], -5.0f);
  EXPECT_EQ(s.params[2][9], 1000.0f);
  // Section 0 stays empty because the directive came before any operation.
  EXPECT_EQ(program.sections[0].count, 0);
}

TEST(TextureAssembly, ErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Noise layer=1\nSparkle layer=2\n", "line 2: unknown operation"},
      {"Blur src=1 radius=3\n", "line 1: unknown parameter \"radius\""},
      {"Blur src=one\n", "line 1: expected name=number"},
      {"section 5\n", "line 1: section must be 0 to 4"},
      {"Fill p10=1\n", "unknown parameter \"p10\""},
  };
  for (const auto& c : cases) {
    TextureProgram program;
    std::string error;
    EXPECT_FALSE(AssembleTextureProgram(c.text, program, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string many;
  for (int i = 0; i < 101; ++i) many += "Negate src=0 dest=0\n";
  TextureProgram program;
  std::string error;
  EXPECT_FALSE(AssembleTextureProgram(many, program, error));
  EXPECT_NE(error.find("line 101"), std::string::npos) << error;
}

TEST(TextureAssembly, ProductionProgramsSurviveDisassembly) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "production/textures")) {
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    TextureProgram first, second;
    std::string error;
    ASSERT_TRUE(AssembleTextureProgram(text, first, error)) << entry.path() << ": " << error;
    ASSERT_TRUE(AssembleTextureProgram(DisassembleTextureProgram(first), second, error)) << error;
    EXPECT_EQ(SerializeTextureProgram(first), SerializeTextureProgram(second)) << entry.path();
    ++seen;
  }
  // Guards against an empty or missing directory passing with no files checked.
  EXPECT_GT(seen, 0);
}

TEST(TextureAssembly, EveryOpcodeHasItsNameAndOtherCodesStayRaw) {
  for (int32_t code = -1; code <= kLastTextureOp + 1; ++code) {
    TextureProgram program, back;
    program.sections[0].count = 1;
    program.sections[0].opcodes[0] = code;
    const std::string text = DisassembleTextureProgram(program);
    // rfind with position 0 is a prefix test: the raw "op" form appears only for codes that
    // IsTextureOpcode rejects.
    EXPECT_EQ(text.rfind("section 0\nop ", 0) != 0, IsTextureOpcode(code)) << text;
    std::string error;
    ASSERT_TRUE(AssembleTextureProgram(text, back, error)) << error;
    // Even raw codes, such as -1, come back unchanged.
    EXPECT_EQ(back.sections[0].opcodes[0], code);
  }
}
