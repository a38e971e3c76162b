// Decompiling a timeline and compiling the text again must give back the file's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "base/sequence_format.h"
#include "sequence/sequence.h"
#include "support/fixtures.h"
#include "timeline_test_support.h"

namespace {

// Where two byte strings first differ, or -1: a readable failure for files of kilobytes.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return left == a.end() && right == b.end() ? -1 : static_cast<long>(left - a.begin());
}

void ExpectRoundTrip(const std::vector<uint8_t>& bytes, const std::string& what) {
  const std::string text = DecompileOrFail(bytes);
  std::vector<uint8_t> again;
  TimelineError error;
  ASSERT_TRUE(CompileTimeline(text, again, error))
      << what << ": line " << error.line << ": " << error.message << "\n"
      << text;
  EXPECT_EQ(FirstDifference(bytes, again), -1) << what << "\n" << text;
}

// ".sqp" files built field by field in the file's layout, with what each field can hold: any
// double (NaNs with payloads, infinities, -0, subnormals), lines of any bytes but CR ended by CR
// and any byte, any mode byte, keys in any mode, key counts closed early by a key at the layer's
// end, anything in the fields the engine skips, a negative layer count, bytes after the last
// layer, a last line ended by a lone CR.
struct RandomTimeline {
  std::mt19937_64 random;
  std::vector<uint8_t> bytes;
  size_t lastLineEnd = 0;  // where the last line's CR is, when a line is the last field so far

  int Below(int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); }
  void Byte(int value) { bytes.push_back(static_cast<uint8_t>(value)); }
  void Int(int32_t value) {
    for (int i = 0; i < 4; ++i)
      Byte(static_cast<int>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
  }
  void Double(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) Byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
  void Line(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    lastLineEnd = bytes.size();
    Byte('\r');
    Byte(Below(8) == 0 ? Below(256) : '\n');
  }

  double Number() {
    const double kSpecial[] = {std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN(),
                               -0.0,
                               1e30,
                               -1e30,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               534.599999,
                               kKeyListEndFraction,
                               std::nextafter(kKeyListEndFraction, 1.0)};
    switch (Below(4)) {
      case 0:
        return Below(4001) / 1000.0 - 2;  // decimals as an author writes them
      case 1:
        return kSpecial[Below(static_cast<int>(std::size(kSpecial)))];
      case 2: {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      default:
        return static_cast<double>(Below(1 << 20)) / 60;  // times of whole frames and others
    }
  }

  std::string Text() {
    switch (Below(4)) {
      case 0:
        return "";
      case 1:
        return "NAME";
      default: {
        std::string text(static_cast<size_t>(Below(Below(8) == 0 ? 300 : 12)), ' ');
        for (char& c : text) {
          do c = static_cast<char>(Below(256));
          while (c == '\r');
        }
        return text;
      }
    }
  }

  void Keys() {
    const int count = Below(5) == 0 ? 0 : 1 + Below(6);
    int keyCount = count;
    for (int k = 0; k < count; ++k) {
      double fraction = Number();
      const bool last = k == count - 1;
      // Only the last key may close the list; a NaN never does.
      while (!last && fraction > kKeyListEndFraction) fraction = Number();
      if (last && fraction > kKeyListEndFraction && Below(3) == 0) keyCount += Below(256 - count);
      Double(fraction);
      Double(Number());
    }
    bytes.insert(bytes.end() - 16 * count, static_cast<uint8_t>(keyCount));
  }

  void Param() {
    constexpr int kModes[] = {kParamConstant, kParamLinearKeys, kParamSplineKeys, kParamSine,
                              kParamSpectrum};
    Line(Text());
    Byte(Below(4) == 0 ? Below(256) : kModes[Below(5)]);
    for (int field = 0; field < 5; ++field) Double(Below(2) == 0 ? 0 : Number());
    Keys();
    Double(Below(2) == 0 ? -1e30 : Number());
    Double(Below(2) == 0 ? 1e30 : Number());
    Line(Text());
  }

  void Layer() {
    Line(Text());
    const bool foreign = Below(3) == 0;
    Int(foreign ? static_cast<int32_t>(random()) : 0);
    for (int field = 0; field < 3; ++field) Double(Number());
    Byte(Below(256));
    Byte(foreign ? Below(256) : 0);
    Byte(foreign ? Below(256) : 0);
    Double(Below(2) == 0 ? 1 : Number());
    Byte(Below(4) == 0 ? Below(256) : Below(2));
    const int effects = Below(4);
    Byte(effects);
    for (int e = 0; e < effects; ++e) {
      Line(Text());
      Line(Text());
      const int params = Below(5);
      Byte(params);
      for (int p = 0; p < params; ++p) Param();
    }
  }

  std::vector<uint8_t> File() {
    bytes.clear();
    const bool foreign = Below(3) == 0;
    Line(foreign ? Text() : "GLZEPH TIMELINE");
    Line(foreign ? Text() : "1");
    Double(Number());
    Line(foreign ? Text() : "");
    Double(foreign ? Number() : 0);
    Double(Number());
    Double(foreign ? Number() : 0);
    Line(Text());
    // A negative mark count: the engine reads no marks.
    const int marks = foreign && Below(4) == 0 ? -1 - Below(3) : Below(3);
    Int(marks);
    for (int m = 0; m < marks; ++m) Double(Number());
    Int(foreign ? static_cast<int32_t>(random()) : 0);
    const int layers = Below(4);
    Int(foreign && Below(8) == 0 ? -1 : layers);
    for (int l = 0; l < layers; ++l) Layer();
    if (lastLineEnd + 2 == bytes.size() && Below(4) == 0) {
      bytes.pop_back();  // the last text ends in a CR alone
    } else if (Below(6) == 0) {
      for (int extra = 1 + Below(6); extra > 0; --extra) Byte(Below(256));
    }
    return bytes;
  }
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TimelineRoundTrip, GeneratedFiles) {
  RandomTimeline generator{std::mt19937_64(17), {}};
  for (int round = 0; round < 400; ++round) {
    const std::vector<uint8_t> bytes = generator.File();
    Sequence engine;
    // The engine reads each generated file to its end: these are files the engine takes.
    ASSERT_TRUE(
        ParseSequence(engine, bytes.data(), static_cast<int32_t>(bytes.size()), "generated"));
    ExpectRoundTrip(bytes, "round " + std::to_string(round));
    if (HasFailure()) break;
  }
}

TEST(TimelineRoundTrip, ProductionTimeline) {
  std::vector<std::filesystem::path> parts;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourceDir() / "production" / "timeline"))
    if (entry.path().extension() == ".txt") parts.push_back(entry.path());
  std::sort(parts.begin(), parts.end());
  ASSERT_FALSE(parts.empty());
  std::string text;
  for (const auto& part : parts) text += ReadText(part) + "\n";
  const std::vector<uint8_t> bytes = CompileOrFail(text);
  ExpectRoundTrip(bytes, "production");
}

// Values that an earlier decompiler printed wrongly or in a form the compiler refused; each
// timeline must come back to the same bytes, and its text must show the value as written.
TEST(TimelineRoundTrip, ValuesThatMustComeBackExactly) {
  const struct {
    const char* param;
    const char* shown;
  } cases[] = {
      // Frame 31 of a 30-frame layer, but below the list's end: the key after it is still read.
      {"P = linear 0:0 0.985:1 1:2", "linear 0:0 0.985:1 1:2"},
      {"P = sine freq 1 amp 1 offset 0 phase 534.599999", "phase 534.599999"},
      {"P = inf min -inf max nan", "P = inf min -inf max nan"},
      {"P = -nan keys nan(0x7FF0000000000001):-0", "keys nan(0x7FF0000000000001):-0"},
      {"P = 1e-320 value 1.7976931348623157e308", "1.7976931348623157e+308"},
      {"P = \"say \\\"HI\\\" \\\\ \\x01\\xff\\x61\"", "\"SAY \\\"HI\\\" \\\\ \\x01\\xFF\\x61\""},
      {"\"#X Y\" = 1 text \"lower \\x61\"", "\"#X Y\" = 1 text \"LOWER \\x61\""},
      {"P = spectrum band 0.02 width 0.02 amp 4 offset 0.2", "band 0.02 width 0.02"},
      {"P = spectrum band 0.5 phase nan(0x7FF0000000000001)", "phase nan(0x7FF0000000000001)"},
      // The key count says three, the second key closes the list: the engine reads the clamp
      // bounds from the third pair's bytes, and the text shows them so.
      {"P = linear 0:1 1:2 0.5:3", "linear 0:1 1:2 keycount 3 min 0.5 max 3 text \""},
      {"P = mode 7 value 2 amp 3 keys 0:1", "mode 7 value 2 amp 3 keys 0:1"},
      {"P = mode 1", "P = mode 1\n"},
  };
  for (const auto& c : cases) {
    const std::string timeline =
        std::string("layer \"a \\\"b\\\"\"\n length 0.5\n scale -0\n enabled 7\n") +
        " effect \"gl\" \"=\"\n  " + c.param + "\n";
    const std::vector<uint8_t> bytes = CompileOrFail(timeline);
    Sequence engine;
    EXPECT_TRUE(ParseSequence(engine, bytes.data(), static_cast<int32_t>(bytes.size()), c.param));
    const std::string text = DecompileOrFail(bytes);
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.param << "\n" << text;
    ExpectRoundTrip(bytes, c.param);
  }
}

TEST(TimelineRoundTrip, KeyBelowTheListEndKeepsTheKeysAfterIt) {
  const std::vector<uint8_t> bytes = CompileOrFail(DecompileOrFail(
      CompileOrFail("layer\n length 0.5\n effect A B\n  P = linear 0:0 0.985:1 1:2\n")));
  Sequence s;
  ASSERT_TRUE(ParseSequence(s, bytes.data(), static_cast<int32_t>(bytes.size()), "recompiled"));
  const EffectParam& p = s.layers[0].effects[0].params[0];
  ASSERT_EQ(p.track.count, 3);
  EXPECT_EQ(p.track.keys[1].time, 31);
  EXPECT_EQ(p.minValue, -1e30f);
  EXPECT_EQ(p.text, "");
}

// Bytes of a small timeline of two layers, as other writers might leave them: the engine loads
// each, so each must decompile without a problem and compile back to the same bytes.
namespace {

std::vector<uint8_t> TwoLayers() {
  return CompileOrFail("end 1\nmark 0.5\nlayer \"one\"\n effect A B\n  P = 1\n"
                       "layer \"two\"\n effect C D\n  Q = 2 text \"LAST\"\n");
}

// Replaces the bytes of what (found once in the file) with by.
std::vector<uint8_t> Replaced(std::vector<uint8_t> bytes, const std::string& what,
                              const std::string& by) {
  const std::vector<uint8_t> pattern(what.begin(), what.end());
  const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  EXPECT_NE(at, bytes.end()) << what;
  if (at == bytes.end()) return bytes;
  const auto offset = at - bytes.begin();
  bytes.erase(at, at + static_cast<long>(what.size()));
  bytes.insert(bytes.begin() + offset, by.begin(), by.end());
  return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

void ExpectEngineLoadsAndRoundTrips(const std::vector<uint8_t>& bytes, size_t layers,
                                    const std::string& what) {
  Sequence engine;
  ASSERT_TRUE(ParseSequence(engine, bytes.data(), static_cast<int32_t>(bytes.size()), what))
      << what;
  EXPECT_EQ(engine.layers.size(), layers) << what;
  std::vector<std::string> problems;
  const std::string text = DecompileTimeline(bytes.data(), bytes.size(), problems);
  EXPECT_TRUE(problems.empty()) << what << ": " << (problems.empty() ? "" : problems[0]) << "\n"
                                << text;
  ExpectRoundTrip(bytes, what);
}

}  // namespace

// The last text may end as the engine's line reader lets it: at the end of the data, with a lone
// CR, with LF only (which the engine keeps as a byte of the text) or with CR and any byte.
TEST(TimelineRoundTrip, LastLineEndsAsTheEngineReadsIt) {
  const struct {
    const char* what;
    std::string ending;
  } cases[] = {
      {"CR LF", "\r\n"},
      {"end of the data", ""},
      {"a lone CR", "\r"},
      {"LF only", "\n"},
      {"CR and another byte", "\rX"},
      {"CR and a zero", Bytes({'\r', 0})},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Replaced(TwoLayers(), "LAST\r\n", "LAST" + c.ending);
    ExpectEngineLoadsAndRoundTrips(bytes, 2, c.what);
  }
}

// Fields the engine skips may hold anything; lines end with CR and any byte; counts the engine
// treats as none may be negative; bytes may follow the last layer.
TEST(TimelineRoundTrip, ForeignWritersBytesComeBackExactly) {
  const double half = 0.5, nan = std::nan("1");
  std::string halfBytes(8, '\0'), nanBytes(8, '\0');
  std::memcpy(halfBytes.data(), &half, 8);
  std::memcpy(nanBytes.data(), &nan, 8);
  const std::string zero8(8, '\0'), zero4(4, '\0');
  const std::string start = zero8 + "\r\n";  // the start time 0 and the line after it
  const struct {
    const char* what;
    std::string from, to;
    size_t layers;
  } cases[] = {
      {"first two lines", "GLZEPH TIMELINE\r\n1\r\n", "Acme Sequencer 3.1\r\nrev b\r\n", 2},
      {"empty first lines", "GLZEPH TIMELINE\r\n1\r\n", "\r\n\r\n", 2},
      {"line after the start", start, zero8 + "saved 2026\r\n", 2},
      {"number before the end", start + zero8, start + halfBytes, 2},
      {"number after the end", zero8 + "TIMELINE", nanBytes + "TIMELINE", 2},
      {"number after the marks", halfBytes + zero4, halfBytes + Bytes({7, 0, 0, 0}), 2},
      {"layer name and the number after it", "one\r\n" + zero4, "One Layer\r\n" + Bytes({1, 2, 3, 4}), 2},
      {"a line ended by CR and another byte", "two\r\n", "two\r\x01", 2},
      {"a command ended by CR and a zero", "C\r\n", Bytes({'C', '\r', 0}), 2},
      {"a negative mark count", Bytes({1, 0, 0, 0}) + halfBytes, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), 2},
      {"a negative layer count", Bytes({2, 0, 0, 0}) + "one", Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "one", 0},
      {"bytes after the last layer", "LAST\r\n", "LAST\r\n\r\n tail \x01\xFF", 2},
  };
  for (const auto& c : cases) ExpectEngineLoadsAndRoundTrips(Replaced(TwoLayers(), c.from, c.to), c.layers, c.what);
}

// Bytes after the two depth bytes of a layer are skipped by the engine too.
TEST(TimelineRoundTrip, LayerSpareBytesComeBackExactly) {
  const std::vector<uint8_t> plain = CompileOrFail("layer\n length 1\n depth 5\n effect A B\n");
  const std::vector<uint8_t> spare =
      CompileOrFail("layer\n length 1\n depth 5\n spare after-name -7 after-depth 1 255\n effect A B\n");
  ASSERT_EQ(plain.size(), spare.size());
  EXPECT_NE(FirstDifference(plain, spare), -1);
  ExpectEngineLoadsAndRoundTrips(spare, 1, "spare");
}

// Only data that ends early is named: the engine does not load such a file.
TEST(TimelineRoundTrip, DecompileNamesDataThatEndsEarly) {
  const std::vector<uint8_t> good = CompileOrFail("end 1\nlayer\n effect A B\n  P = 1\n");
  std::vector<std::string> problems;
  const std::string cut = DecompileTimeline(good.data(), good.size() - 3, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("the data ends early; 0 of 1 layers"), std::string::npos)
      << problems[0];
  EXPECT_EQ(cut.find("layer"), std::string::npos);
}

// A text may only carry a line end the engine reads back as one.
TEST(TimelineRoundTrip, CompileRefusesLineEndsTheEngineWouldReadOtherwise) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"layer \"A\\x0DBC\"\n", "after \\x0D a text holds one byte at most"},
      {"layer \"A\\x0D\"\n effect A B\n", "only the timeline's last text can end in a CR alone"},
      {"header \"A\" \"B\" open\nlayer\n", "does not end with a text"},
      {"header \"A\" \"B\" mark-count 2\n", "only a negative count"},
      {"header \"A\" \"B\" mark-count -1\nmark 2\n", "the timeline can have none"},
      {"header \"A\" \"B\" layer-count -1\nlayer\n", "the timeline can have none"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    TimelineError error;
    EXPECT_FALSE(CompileTimeline(c.text, bytes, error)) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << ": " << error.message;
  }
}
