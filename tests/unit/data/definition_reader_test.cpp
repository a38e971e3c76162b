#include <gtest/gtest.h>

#include <vector>

#include "data/convert.h"
#include "data_test_support.h"
#include "platform/message_box.h"

namespace {

using DefinitionReader = DataLayerTest;

struct Entry {
  std::string section;
  std::string key;
  std::vector<std::string> values;
  int line;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  out << "[" << e.section << "] " << e.key << " @" << e.line << ":";
  for (const auto& v : e.values) out << " <" << v << ">";
  return out;
}

std::vector<Entry> ParseText(const std::string& text) {
  WriteFile("defs.ini", text);
  std::vector<Entry> entries;
  ParseDefinitionFile("DEFS.INI", [&](const DefinitionEntry& e) {
    entries.push_back({e.section, e.key, {e.values.begin(), e.values.begin() + e.count}, e.line});
  });
  return entries;
}

std::vector<std::string> Lines(const std::string& text, std::string (*read)(ResourceStream&)) {
  WriteFile("lines.txt", text);
  ResourceStream stream;
  OpenResource(stream, "LINES.TXT");
  std::vector<std::string> lines;
  while (stream.position < stream.size) lines.push_back(read(stream));
  CloseResource(stream);
  return lines;
}

}  // namespace

TEST(ParseKeyValues, SplitsKeyAndValues) {
  const struct {
    std::string line, key;
    std::vector<std::string> values;
  } cases[] = {
      {"A=1", "A", {"1"}},
      {"B = 2 , 3", "B", {"2", "3"}},
      {"KEY=", "KEY", {}},
      {"KEY", "KEY", {}},
      {"=X", "", {"X"}},
      {"K=A,,B", "K", {"A", "", "B"}},
      {"K=A,", "K", {"A", ""}},
      {"K=A=B", "K", {"A=B"}},
      {"K=\tA ", "K", {"\tA"}},
      {"[]", "[]", {}},
  };
  for (const auto& c : cases) {
    std::string key = "stale";
    ValueList values;
    values.fill("stale");
    const int32_t count = ParseKeyValues(c.line, key, values);
    EXPECT_EQ(key, c.key) << c.line;
    ASSERT_EQ(count, static_cast<int32_t>(c.values.size())) << c.line;
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(values[i], c.values[i]) << c.line;
  }
}

TEST(ParseKeyValues, KeepsTheFirst22Values) {
  std::string line = "K=";
  for (int i = 0; i < 30; ++i) line += std::to_string(i) + (i < 29 ? "," : "");
  std::string key;
  ValueList values;
  ASSERT_EQ(ParseKeyValues(line, key, values), kMaxValues);
  EXPECT_EQ(values[0], "0");
  EXPECT_EQ(values[21], "21");
}

TEST_F(DefinitionReader, CleanLines) {
  EXPECT_EQ(Lines("  // note\r\n//note\r\nk=1 // note\r\nK=A//B\r\n  \tTab  \r\n/\r\nA b", ReadCleanLine),
            std::vector<std::string>({"", "", "K=1", "K=A", "\tTAB", "/", "A B"}));
}

// Files saved on any system load alike: CR LF (what the tools write), LF alone and CR alone all
// end a line, and only a long line is split.
TEST_F(DefinitionReader, RawLinesEndAtAnyLineEndAndSplitAt255) {
  std::string lfOnly;
  for (int i = 0; i < 60; ++i) lfOnly += "line\n";  // 300 bytes
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"long line", std::string(300, 'x') + "\r\nend",
       {std::string(255, 'x'), std::string(45, 'x'), "end"}},
      {"exactly 255", std::string(255, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
      {"mixed ends", "a\nb\rXc\r", {"a", "b", "Xc"}},
      {"empty CR LF line", "a\r\n\r\nb", {"a", "", "b"}},
      {"empty LF line", "a\n\nb\n", {"a", "", "b"}},
      {"empty CR line", "a\r\rb", {"a", "", "b"}},
      {"LF only", lfOnly, std::vector<std::string>(60, "line")},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, ReadResourceLine), c.lines) << c.what;
}

TEST_F(DefinitionReader, EveryLineEndGivesTheSameEntries) {
  const std::vector<Entry> expected = {
      {"S", "A", {"1"}, 2},
      {"S", "B", {"2", "3"}, 4},
  };
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string e = end;
    EXPECT_EQ(ParseText("[s]" + e + "a=1" + e + "// note" + e + "b = 2 , 3" + e), expected)
        << (e == "\n" ? "LF" : e == "\r" ? "CR" : "CR LF");
  }
}

// The rest of a long line is dropped: a long comment's rest stays comment, a long key line's rest
// is no key of its own (here the rests would start a section, add a key, add the key of 47 Vs and
// add a key); each cut line is named once.
TEST_F(DefinitionReader, LongLinesAreCutWithAWarning) {
  testing::internal::CaptureStderr();
  const auto entries = ParseText("[S]\n"
                                 "// " + std::string(252, 'c') + "[X]\n"
                                 "K=1 //" + std::string(249, 'c') + "M=3\n"
                                 "L=" + std::string(300, 'v') + "\n"
                                 "M=" + std::string(253, 'v') + "\n"
                                 "  //" + std::string(600, 'c') + "=N\n"
                                 "N=2");
  const std::string warnings = testing::internal::GetCapturedStderr();
  const std::vector<Entry> expected = {
      {"S", "K", {"1"}, 3},
      {"S", "L", {std::string(253, 'V')}, 4},
      {"S", "M", {std::string(253, 'V')}, 5},
      {"S", "N", {"2"}, 7},
  };
  EXPECT_EQ(entries, expected);
  const struct {
    const char* line;
    const char* rest;  // empty: no warning for this line
  } cases[] = {
      {"line 2:", "the rest stays part of the comment"},
      {"line 3:", "the rest stays part of the comment"},
      {"line 4:", "the rest is dropped"},
      {"line 5:", ""},
      {"line 6:", "the rest stays part of the comment"},
  };
  for (const auto& c : cases) {
    const size_t at = warnings.find(std::string("DEFS.INI, ") + c.line);
    if (*c.rest == '\0') {
      EXPECT_EQ(at, std::string::npos) << c.line << "\n" << warnings;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << c.line << "\n" << warnings;
    const size_t end = warnings.find('\n', at);
    EXPECT_NE(warnings.substr(at, end - at).find(c.rest), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find(c.line, end), std::string::npos) << "warned twice\n" << warnings;
  }
}

TEST_F(DefinitionReader, SectionsAndEntries) {
  const auto entries = ParseText(
      "a=1\r\n"
      "\r\n"
      "[materials]\r\n"
      "b = 2 , 3\r\n"
      "// comment\r\n"
      "[]\r\n"
      "[ A ]\r\n"
      "c=" + std::string(300, 'v') + "\r\n"
      "d=4");
  const std::vector<Entry> expected = {
      {"", "A", {"1"}, 1},
      {"MATERIALS", "B", {"2", "3"}, 4},
      {"MATERIALS", "[]", {}, 6},
      {" A ", "C", {std::string(253, 'V')}, 8},
      {" A ", "D", {"4"}, 9},
  };
  EXPECT_EQ(entries, expected);
}

TEST_F(DefinitionReader, ReportsSectionsInOrder) {
  WriteFile("defs.ini", "[ONE]\r\nK=1\r\n[TWO]\r\n");
  std::vector<std::string> sections;
  ParseDefinitionFile("DEFS.INI", [](const DefinitionEntry&) {},
                      [&](const std::string& s) { sections.push_back(s); });
  EXPECT_EQ(sections, std::vector<std::string>({"ONE", "TWO"}));
}

TEST_F(DefinitionReader, MissingFileHasNoEntries) {
  EXPECT_TRUE(ParseText("").empty());
  int calls = 0;
  ParseDefinitionFile("NOWHERE.INI", [&](const DefinitionEntry&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(DefinitionReader, EntriesMayOpenASecondResource) {
  WriteFile("main.ini", "[S]\r\nTEX=inner.txt\r\nNEXT=1\r\n");
  WriteFile("inner.txt", "inner bytes");
  std::vector<std::string> seen;
  ParseDefinitionFile("MAIN.INI", [&](const DefinitionEntry& e) {
    if (e.key != "TEX") {
      seen.push_back(e.key);
      return;
    }
    ResourceStream inner;
    OpenResource(inner, e.values[0]);
    seen.push_back(ReadResourceLine(inner));
    CloseResource(inner);
  });
  EXPECT_EQ(seen, std::vector<std::string>({"inner bytes", "NEXT"}));
}

using DefinitionReaderDeathTest = DataLayerTest;

TEST_F(DefinitionReaderDeathTest, BadNumberEndsTheRunWithFileAndLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetMessageBatchMode(true);
  WriteFile("defs.ini", "[S]\r\nGOOD=1\r\nBAD=1X\r\n");
  EXPECT_EXIT(ParseDefinitionFile("DEFS.INI",
                                  [](const DefinitionEntry& e) { StrToInt(e.values[0]); }),
              ::testing::ExitedWithCode(1), "\"1X\" is an invalid integer.*DEFS.INI.*line 3");
}
