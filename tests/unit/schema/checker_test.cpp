// The checks of timeline text and definition files: one row per kind of mistake, each with the
// message (place, severity and text) it must give, and the production's own kind of text, which
// must pass without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "definition_check.h"
#include "source_check.h"
#include "timeline_check.h"

namespace {

// Definitions every timeline row is checked against.
DefinedNames Names() {
  DefinedNames names;
  names.materials = {"PLASMA", "GRABSCREEN"};
  names.sprites = {"SUNDISC", "PLASMAGRID"};
  names.pictures = {"STREAM", "STREAMTWO"};
  names.scenes = {"OBJ\\PLANET.3DS", "VALLEY"};
  return names;
}

std::vector<std::string> CheckTimeline(const std::string& body) {
  const DefinedNames names = Names();
  std::vector<CheckMessage> messages;
  CheckTimelineText("t.txt", "end 10\nlayer \"a\"\n  length 5\n  depth 3\n" + body, &names, messages);
  std::vector<std::string> texts;
  for (const CheckMessage& message : messages) texts.push_back(FormatCheckMessage(message));
  return texts;
}

struct TimelineRow {
  const char* mistake;
  const char* body;  // from line 5 on
  const char* message;
};

const TimelineRow kTimelineRows[] = {
    {"unknown command", "  effect SPRIT RENDER\n",
     "t.txt:5:10: error: unknown command \"SPRIT\" (did you mean \"SPRITE\"?); the engine skips the effect"},
    {"unknown sub-command", "  effect GL FULSCREENPOLY\n",
     "t.txt:5:13: error: unknown sub-command \"FULSCREENPOLY\" of GL (did you mean \"FULLSCREENPOLY\"?); the engine "
     "skips the effect"},
    {"unknown parameter", "  effect GL FULLSCREENPOLY\n    RR = 1\n",
     "t.txt:6:5: error: unknown parameter \"RR\" of GL FULLSCREENPOLY (did you mean \"R\"?); the engine ignores it"},
    {"unknown parameter unlike any", "  effect GL CLEARCOLOR\n    WHITE = 1\n",
     "t.txt:6:5: error: unknown parameter \"WHITE\" of GL CLEARCOLOR; the engine ignores it"},
    {"scene no definition has", "  effect SCENE3D RENDER\n    NAME = \"PLANT\"\n",
     "t.txt:6:12: error: no scene's name contains \"PLANT\" (did you mean \"PLANET\"?); the command does nothing"},
    {"sprite no definition has", "  effect SPRITE RENDER\n    NAME = \"MOON\"\n",
     "t.txt:6:12: error: no sprite's name contains \"MOON\"; the command does nothing"},
    {"picture of MOVELIST RENDER's NAME2 is an exact name",
     "  effect MOVELIST RENDER\n    NAME = \"STREAM\"\n    NAME2 = \"STREA\"\n",
     "t.txt:7:13: error: no picture is named \"STREA\" (did you mean \"STREAM\"?); the command does nothing"},
    {"material no definition has", "  effect SPRITE MATERIAL\n    NAME = \"SUNDISC\"\n    MATERIALN = \"PLASM\"\n",
     "t.txt:7:17: error: no material is named \"PLASM\" (did you mean \"PLASMA\"?); the command does nothing"},
    {"GL STATE name", "  effect GL STATE\n    NAME = \"BLENDFUNK\"\n    VALUE = 1\n",
     "t.txt:6:12: error: \"BLENDFUNK\" is not one of DEPTHFUNC BLEND BLENDFUNC ALPHA CLEAR STENCIL STIPPLE (did you "
     "mean \"BLENDFUNC\"?)"},
    {"GL STATE value", "  effect GL STATE\n    NAME = \"BLEND\"\n    VALUE = 2\n",
     "t.txt:7:13: warning: GL STATE BLEND knows the values 0 off, 1 on; 2 does nothing"},
    {"number for a text", "  effect SCENE3D RENDER\n    NAME = 1\n",
     "t.txt:6:12: error: NAME is a text (draws every scene whose name contains this text (every NAME of the effect "
     "draws)); write it in double quotes: the number is not read"},
    {"text for a number", "  effect GL CLEARCOLOR\n    R = \"RED\"\n",
     "t.txt:6:9: error: R is a number; a text gives it 0"},
    {"constant outside its range", "  effect SPRITE RENDER\n    NAME = \"SUNDISC\"\n    STYLE = 7\n",
     "t.txt:7:13: warning: STYLE = 7 is outside 0 to 4 (0 quad, 1 grid, 2 mirrored tiles of quads, 3 mirrored tiles "
     "of grids, 4 fan; other values draw nothing)"},
    {"key value outside its range", "  effect GL CLEARCOLOR\n    A = linear 0:0 1:1.5\n",
     "t.txt:6:20: warning: A = 1.5 is outside 0 to 1 (alpha (opacity when blending is on))"},
    {"keys out of order", "  effect GL CLEARCOLOR\n    A = spline 0:0 0.6:1 0.4:0\n",
     "t.txt:6:26: warning: keys out of order: 0.4 comes after 0.6"},
    {"key after the layer's end", "  effect GL CLEARCOLOR\n    A = linear 0:0 1:1 0.5:0\n",
     "t.txt:6:24: error: a key after a key at the layer's end (above 0.999) is never read"},
    {"parameter given twice", "  effect GL CLEARCOLOR\n    R = 1\n    R = 0\n",
     "t.txt:7:5: warning: R is given twice in this effect (line 6); the later one wins"},
    {"depth above 63", "layer \"b\"\n  length 1\n  depth 70\n",
     "t.txt:7:9: error: depth 70 is above 63: the player draws depths 0 to 63 only, so this layer never plays"},
    {"layer of zero length", "layer \"b\"\n  length 0\n",
     "t.txt:6:10: warning: the layer is of zero length: it plays for a single frame"},
};

TEST(TimelineCheck, ReportsEachKindOfMistakeWithItsPlace) {
  for (const TimelineRow& row : kTimelineRows)
    EXPECT_EQ(CheckTimeline(row.body), std::vector<std::string>{row.message}) << row.mistake;
}

TEST(TimelineCheck, PassesCorrectTextWithoutAWord) {
  EXPECT_EQ(CheckTimeline("  effect SCENE3D RENDER\n    NAME = \"planet\"  # lower case is upper-cased\n"
                          "  effect SPRITE ANIMATE\n    NAME = \"GRID\"\n"
                          "    X = sine freq 1 amp 0.2 offset 0.5 phase 0 min 0\n"
                          "    ROT = spectrum band 0.004 width 0.006 amp 2\n"
                          "  effect GL GRAB\n    NAME = \"GRABSCREEN\"\n    X = 512\n    Y = 512\n"
                          "    TIMEPOS = -1\n"
                          "  effect GL STATE\n    NAME = \"ALPHA\"\n    VALUE = 0.5\n"),
            std::vector<std::string>{});
}

TEST(TimelineCheck, WithoutDefinitionsNamesAreNotChecked) {
  std::vector<CheckMessage> messages;
  CheckTimelineText("t.txt", "layer\n  effect SCENE3D RENDER\n    NAME = \"ANYTHING\"\n", nullptr, messages);
  EXPECT_TRUE(messages.empty());
}

// Timeline files are checked as the compiler reads them, one after the other as one timeline: a
// later file may use the tempo of an earlier one, and each message names the file and the line
// within it.
TEST(TimelineCheck, ChecksSeveralFilesAsOneTimelineAndNamesTheFileAtFault) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "timeline_check_files";
  std::filesystem::create_directories(folder);
  const std::string head = (folder / "10-head.txt").string(), layer = (folder / "20-layer.txt").string();
  std::ofstream(head) << "timeline \"t\"\ntempo 120 4 0\nend 10\n";
  struct Row {
    const char* body;
    const char* message;
  };
  const Row rows[] = {
      {"layer \"a\"\n  length 8b\n  effect GL CLEARCOLOR\n    A = linear 2b:0 1b:1\n",
       ":4:21: warning: keys out of order: 0.124481 comes after 0.248963"},
      {"layer \"a\"\n  length 8b\n  depth deep\n", ":3:9: error: "},
  };
  for (const Row& row : rows) {
    std::ofstream(layer) << row.body;
    std::vector<CheckMessage> messages;
    CompiledTimeline compiled;
    const bool warningOnly = std::string(row.message).find("warning") != std::string::npos;
    EXPECT_EQ(CheckAndCompileSources({}, {head, layer}, &compiled, messages), warningOnly);
    EXPECT_EQ(compiled.bytes.empty(), !warningOnly);
    ASSERT_EQ(messages.size(), 1u) << row.body;
    EXPECT_EQ(FormatCheckMessage(messages[0]).rfind(layer + row.message, 0), 0u) << FormatCheckMessage(messages[0]);
  }
  std::filesystem::remove_all(folder);
}

class DefinitionCheck : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("definition_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Checks a materials file and a second file with the given body, CR LF line ends as the
  // production's files have.
  std::vector<std::string> Check(const std::string& body) {
    const std::string materials = Write("a.ini", "[MATERIALS]\nPARAM=PLASMA,TEX\\PLASMA.TEX,256,RGB,MIP,REPEAT,1,0,0\n");
    const std::string file = Write("b.ini", body);
    DefinedNames names;
    std::vector<CheckMessage> messages;
    CollectDefinedNames({materials, file}, names, messages);
    CheckDefinitionFile(materials, names, messages);
    CheckDefinitionFile(file, names, messages);
    std::vector<std::string> texts;
    for (const CheckMessage& message : messages) {
      CheckMessage shown = message;
      shown.file = std::filesystem::path(message.file).filename();
      texts.push_back(FormatCheckMessage(shown));
    }
    return texts;
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << crlf;
    return path.string();
  }

  std::filesystem::path folder_;
};

struct DefinitionRow {
  const char* mistake;
  const char* body;
  const char* message;
};

const DefinitionRow kDefinitionRows[] = {
    {"unknown section", "[LIGTHS]\nSIZE=1\n",
     "b.ini:1:1: error: unknown section [LIGTHS] (did you mean \"LIGHTS\"?); the engine ignores its lines"},
    {"unknown key", "[3DS]\nSCENENAME=OBJ\\A.3DS\n[OBJS]\nSURFAC=1\n",
     "b.ini:4:1: error: unknown key \"SURFAC\" in [OBJS] (did you mean \"SURFACE\"?); the engine ignores the line"},
    {"too few values", "[3DS]\nSCENENAME=OBJ\\A.3DS\nFOG=0.1,0.1,0.1\n",
     "b.ini:3:1: error: FOG takes at least 6 values, this line has 3; the engine ignores the line"},
    {"too many values", "[3DS]\nSCENENAME=OBJ\\A.3DS\nSHADOW=1,2\n",
     "b.ini:3:10: warning: SHADOW takes at most 1 values; the engine ignores the rest"},
    {"decimal comma", "[3DS]\nSCENENAME=OBJ\\A.3DS\nSHADOWSTRENGTH=0,5\n",
     "b.ini:3:18: warning: SHADOWSTRENGTH takes at most 1 values; the engine ignores the rest"},
    {"number that does not convert", "[3DS]\nSCENENAME=OBJ\\A.3DS\nSHADOWSTRENGTH=half\n",
     "b.ini:3:16: error: value 1 (strength): \"HALF\" is an invalid float; the engine stops loading here"},
    {"integer that does not convert", "[SPRITES]\nPARAM=S,PLASMA,MODULATE,1,1,8.5,8\n",
     "b.ini:2:29: error: value 6 (columns): \"8.5\" is an invalid integer; the engine stops loading here"},
    {"word outside the choices", "[SPRITES]\nPARAM=S,PLASMA,MODULTE,1,1\n",
     "b.ini:2:16: error: value 3 (mode): \"MODULTE\" is not one of MODULATE REPLACE (did you mean \"MODULATE\"?)"},
    {"material no definition has", "[SPRITES]\nPARAM=S,PLASM,MODULATE,1,1\n",
     "b.ini:2:9: error: value 2 (material): no material is named \"PLASM\" (did you mean \"PLASMA\"?); the texture "
     "stays unset"},
    {"value outside its range", "[MOVELISTS]\nPARAM=P,PLASMA,512,128\n",
     "b.ini:2:16: warning: value 3 (width) = 512 is outside 2 to 256 (picture width)"},
    {"object key before any scene", "[OBJS]\nCURRENTOBJ=BOX\n",
     "b.ini:2:1: warning: no scene before this line: the engine ignores it"},
};

TEST_F(DefinitionCheck, ReportsEachKindOfMistakeWithItsPlace) {
  for (const DefinitionRow& row : kDefinitionRows)
    EXPECT_EQ(Check(row.body), std::vector<std::string>{row.message}) << row.mistake;
}

TEST_F(DefinitionCheck, PassesTheFormsTheReadersAcceptWithoutAWord) {
  EXPECT_EQ(Check("[3DS]\n// a comment\nSCENENAME=OBJ\\A.3DS\nAMBIENT=\nAMBIENT=0.1,0.1,0.1\n"
                  "PARSYS=FIRE,PLASMA,?,?,0.1,0,0,0,0,0,0.015,0,0,0.0004,150,40,30,0.45,0.5,0.012,1,1\n"
                  "[OBJS]\nCURRENTOBJ=BOX\nTEXTUREMAP=\nTEXTUREMAP=PLASMA,REPLACE\nFLEX=BBOX\n"
                  "[LODTERRAIN]\nPARAM=VALLEY,256,256,0.1,0.9,1.15,0.6,0.25,2,1,120,120,14,3,MODULATE\n"
                  "[OBJS]\nCURRENTOBJ=VALLEY\nTEXTUREMAP=VALLEY\n"),
            std::vector<std::string>{});
}

TEST_F(DefinitionCheck, AFileThatCannotBeReadIsAnError) {
  DefinedNames names;
  std::vector<CheckMessage> messages;
  CollectDefinedNames({(folder_ / "missing.ini").string()}, names, messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].error);
  EXPECT_EQ(messages[0].text, "cannot read the file");
}

}  // namespace
