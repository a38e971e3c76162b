#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio_edit.h"
#include "studio_project.h"
#include "timeline_text.h"

namespace fs = std::filesystem;

namespace {

// The first parameter of a line as the compiler reads it within an effect, its line counted as
// line 1, as the studio counts the lines of a file.
TimelineParam Parsed(const std::string& line) {
  // Wraps the line in a minimal timeline with a tempo, one layer of length 4 and one effect, so
  // the line is parsed as that effect's first parameter. A parse failure is recorded and a default
  // parameter returned, whose empty places make the edit refuse.
  Timeline timeline;
  TimelineError error;
  const std::string text = "tempo 120 4 0\nlayer\n  length 4\n  effect GL CLEARCOLOR\n" + line + "\n";
  if (!ParseTimelineText(text, timeline, error)) {
    ADD_FAILURE() << line << ": " << error.message;
    return {};
  }
  TimelineParam param = timeline.layers[0].effects[0].params[0];
  param.line = 1;
  return param;
}

// Columns count from 1 and the end is exclusive: in "  R = 1" the value is columns 7 to 8.
TextPlace Value(const TimelineParam& p) { return {1, p.valueColumn, p.valueEndColumn}; }
// Line 0, a place in no line, for a key the parameter does not have.
TextPlace Key(const TimelineParam& p, size_t k) {
  return k < p.keyColumns.size() ? TextPlace{1, p.keyColumns[k], p.keyEndColumns[k]} : TextPlace{};
}

// One word edit: the lambdas capture nothing, so they convert to this function pointer.
struct WordCase {
  const char* what;
  std::optional<std::string> (*edit)(const std::string& line, const TimelineParam&);
  const char* line;
  const char* expected;  // nullptr: refused
};

void Check(const WordCase& c) {
  // "(refused)" makes an unexpected refusal show plainly in the failed comparison.
  const std::optional<std::string> got = c.edit(c.line, Parsed(c.line));
  if (c.expected == nullptr)
    EXPECT_FALSE(got) << c.what << ": " << got.value_or("");
  else
    EXPECT_EQ(got.value_or("(refused)"), c.expected) << c.what;
}

TEST(StudioEdit, ReplacesOnlyTheWordTheCompilerPlaces) {
  using P = const TimelineParam&;
  using L = const std::string&;
  // Each expected line differs from its input only inside the placed word: spacing, comments,
  // min/max and later words stay. The escaped-quote case only works if the value place runs to the
  // real closing quote, past the # inside the text.
  const WordCase cases[] = {
      {"constant keeps its comment", [](L l, P p) { return ReplaceWordAt(l, Value(p), "0.5"); },
       "    R = 1   # red", "    R = 0.5   # red"},
      {"constant keeps min and max", [](L l, P p) { return ReplaceWordAt(l, Value(p), "4"); },
       "  X = 3 min 0 max 5", "  X = 4 min 0 max 5"},
      {"a # inside quotes is no comment", [](L l, P p) { return ReplaceWordAt(l, Value(p), "\"B\""); },
       "  NAME = \"A#B\" # c", "  NAME = \"B\" # c"},
      {"an escaped quote does not end the text", [](L l, P p) { return ReplaceWordAt(l, Value(p), "\"B\""); },
       "  NAME = \"a\\\" # x\" # c", "  NAME = \"B\" # c"},
      {"key by index", [](L l, P p) { return ReplaceWordAt(l, Key(p, 1), "0.6:2"); },
       "  R = linear 0:0 0.5:1 1:0 # fade", "  R = linear 0:0 0.6:2 1:0 # fade"},
      {"quoted text with a colon is no key", [](L l, P p) { return ReplaceWordAt(l, Key(p, 0), "0.1:9"); },
       "  R = mode 1 text \"a:b\" keys 0:0 1:1", "  R = mode 1 text \"a:b\" keys 0.1:9 1:1"},
      {"a quoted name with # and : in it", [](L l, P p) { return ReplaceWordAt(l, Key(p, 0), "0.1:9"); },
       "  \"R#1:2\" = linear 0:0 1:1", "  \"R#1:2\" = linear 0.1:9 1:1"},
      // A bare word after "text" is the text, colon or not: no fourth key to rewrite.
      {"a bare text with a colon is no key", [](L l, P p) { return ReplaceWordAt(l, Key(p, 2), "0.9:1"); },
       "  R = linear 0:0 1:1 text a:b", nullptr},
      {"key past the last", [](L l, P p) { return ReplaceWordAt(l, Key(p, 2), "0.6:2"); }, "  R = linear 0:0 1:1",
       nullptr},
      {"key in a comment is not a key", [](L l, P p) { return ReplaceWordAt(l, Key(p, 1), "0.6:2"); },
       "  R = linear 0:0 # 1:1", nullptr},
      {"a key in beats is one word", [](L l, P p) { return WordAt(l, Key(p, 1)); },
       "  R = spline 0:0 2b:1 # two beats in", "2b:1"},
      {"tabs part words", [](L l, P p) { return ReplaceWordAt(l, Key(p, 1), "0.5:2"); },
       "\tR\t=\tlinear\t0:0\t1:1\t# c", "\tR\t=\tlinear\t0:0\t0.5:2\t# c"},
  };
  for (const WordCase& c : cases) Check(c);
}

TEST(StudioEdit, KeysComeAndGoWithTheirBlanks) {
  using P = const TimelineParam&;
  using L = const std::string&;
  // Insertion adds the word with one blank next to the neighbour key. Removal takes the word and
  // the blanks before it, so "0:0  0.5:1 1:0" loses "  0.5:1" and "linear 0:0 1:1" loses " 0:0".
  const WordCase cases[] = {
      {"a key between two", [](L l, P p) { return InsertWordBefore(l, Key(p, 1), "0.5:2"); },
       "  R = linear 0:0   1:1 # c", "  R = linear 0:0   0.5:2 1:1 # c"},
      {"a key after the last, before the comment", [](L l, P p) { return InsertWordAfter(l, Key(p, 1), "2b:0"); },
       "  R = spline 0:0 1b:1 # c", "  R = spline 0:0 1b:1 2b:0 # c"},
      {"a key after the last, before a bare text with a colon",
       [](L l, P p) { return InsertWordAfter(l, Key(p, 1), "0.5:2"); }, "  R = linear 0:0 1:1 text a:b",
       "  R = linear 0:0 1:1 0.5:2 text a:b"},
      {"a key before the first", [](L l, P p) { return InsertWordBefore(l, Key(p, 0), "0:3"); },
       "  R = linear 0.5:1 min 0", "  R = linear 0:3 0.5:1 min 0"},
      {"no key past the end plus one", [](L l, P p) { return InsertWordAfter(l, Key(p, 2), "1:1"); },
       "  R = linear 0:0 1:1", nullptr},
      {"no keys to stand beside", [](L l, P p) { return InsertWordBefore(l, Key(p, 0), "1:1"); }, "  R = 4",
       nullptr},
      {"the middle key and the blanks before it", [](L l, P p) { return RemoveWordAt(l, Key(p, 1)); },
       "  R = linear 0:0  0.5:1 1:0 # fade", "  R = linear 0:0 1:0 # fade"},
      {"the first key keeps the mode word's blank", [](L l, P p) { return RemoveWordAt(l, Key(p, 0)); },
       "  R = linear 0:0 1:1", "  R = linear 1:1"},
      {"the last key before a comment", [](L l, P p) { return RemoveWordAt(l, Key(p, 1)); },
       "  R = linear 0:0 1:1   # end", "  R = linear 0:0   # end"},
      {"the last key before a bare text with a colon", [](L l, P p) { return RemoveWordAt(l, Key(p, 1)); },
       "  R = linear 0:0 1:1 text a:b", "  R = linear 0:0 text a:b"},
      {"a key after a tab", [](L l, P p) { return RemoveWordAt(l, Key(p, 1)); }, "\tR = linear 0:0\t1:1",
       "\tR = linear 0:0"},
  };
  for (const WordCase& c : cases) Check(c);
  EXPECT_EQ(RemoveTextLines("a\r\nb\r\nc\r\n", 2, 2), "a\r\nc\r\n");
  EXPECT_EQ(RemoveTextLines("a\nb\nc", 2, 3), "a\n");
  EXPECT_FALSE(RemoveTextLines("a\nb\n", 2, 3));
}

// The places of a layer's name and settings, the line that counts when one is given twice.
TEST(StudioEdit, LayerWordsAreWhereTheCompilerReadThem) {
  Timeline timeline;
  TimelineError error;
  const std::string text =
      "tempo 120\n"
      "layer \"two words\" # name\n"
      "  start 15.36  # build\n"
      "  length 2\n"
      "  start\t1:1\n"
      "  depth 3 # 4\n"
      "  effect GL CLEARCOLOR\n"
      "    R = 1\n"
      "# after\n";
  ASSERT_TRUE(ParseTimelineText(text, timeline, error)) << error.message;
  const TimelineLayer& layer = timeline.layers[0];
  EXPECT_EQ(WordAt(text, layer.namePlace), "\"two words\"");
  // Only the start word changes, so the tab before it survives.
  EXPECT_EQ(ReplaceWordAt(text, layer.startPlace, "9:1"), ReplaceTextLine(text, 5, "  start\t9:1"));
  EXPECT_EQ(WordAt(text, layer.depthPlace), "3");
  EXPECT_EQ(layer.enabledPlace.line, 0);
  EXPECT_FALSE(ReplaceWordAt(text, layer.enabledPlace, "no"));
  EXPECT_EQ(layer.lastLine, 8);
  // A tempo line after a layer is the timeline's, not the layer's.
  ASSERT_TRUE(ParseTimelineText("layer\n  length 1\ntempo 120\n", timeline, error)) << error.message;
  EXPECT_EQ(timeline.layers[0].lastLine, 2);
}

TEST(StudioEdit, LineEndsAndNeighboursAreKept) {
  const std::string crlf = "a\r\nb\r\nc";
  // CR LF line ends stay as they are around the replaced line.
  EXPECT_EQ(ReplaceTextLine(crlf, 2, "B"), "a\r\nB\r\nc");
  // The last line has no line end and gets none.
  EXPECT_EQ(ReplaceTextLine(crlf, 3, "C"), "a\r\nb\r\nC");
  EXPECT_EQ(TextLine(crlf, 2), "b");
  EXPECT_FALSE(ReplaceTextLine(crlf, 4, "x"));
  EXPECT_FALSE(ReplaceTextLine(crlf, 0, "x"));
  // The new line takes the file's CR LF.
  EXPECT_EQ(InsertTextLineAfter(crlf, 1, "new"), "a\r\nnew\r\nb\r\nc");
  // After a last line with no end, a "\n" is put before the new line, which itself gets none.
  EXPECT_EQ(InsertTextLineAfter("a\nb", 2, "new"), "a\nb\nnew");
  // A word is replaced within its line: the CR of CR LF is no part of it, nor a line past the end.
  const std::string param = "x\r\n  R = 1\r\n";
  EXPECT_EQ(ReplaceWordAt(param, {2, 7, 8}, "0.5"), "x\r\n  R = 0.5\r\n");
  // The blank before the word goes with it, leaving "  R =".
  EXPECT_EQ(RemoveWordAt(param, {2, 7, 8}), "x\r\n  R =\r\n");
  // Column 9 would reach the CR at column 8's end, outside the line's text.
  EXPECT_FALSE(WordAt(param, {2, 7, 9}));
  EXPECT_FALSE(WordAt(param, {3, 1, 2}));
  // Column 0 is before the first column.
  EXPECT_FALSE(WordAt(param, {2, 0, 2}));
  // An empty span names no word.
  EXPECT_FALSE(WordAt(param, {2, 3, 3}));
}

// A production folder in a fresh temporary directory.
class StudioProjectTest : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the pattern in place. Both files are written before Open so
  // that the project starts from kHead and kLayers.
  void SetUp() override {
    char pattern[] = "/tmp/studio-test-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "timeline");
    Write("10-head.txt", kHead);
    Write("20-layers.txt", kLayers);
    std::string why;
    ASSERT_TRUE(project_.Open(root_.string(), why)) << why;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Binary mode writes the bytes as given, CR LF included.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "timeline" / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(root_ / "timeline" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The hash is taken from the file as it is now, so Apply sees no conflict unless a test replaces
  // it. Layer 0 and effect 0 are the only layer and effect in kLayers.
  StudioEdit Edit(const std::string& kind) {
    StudioEdit edit;
    edit.file = "20-layers.txt";
    edit.hash = ContentHash(Read(edit.file));
    edit.kind = kind;
    edit.layer = 0;
    edit.effect = 0;
    return edit;
  }
  // The edit gives the file after; undoing it gives back before, byte for byte.
  void ExpectEditAndUndo(const StudioEdit& edit, const std::string& after, const std::string& before,
                         const char* what) {
    // Undo must restore the exact bytes, comments and spacing included.
    const EditOutcome outcome = project_.Apply(edit);
    ASSERT_TRUE(outcome.ok) << what << ": " << outcome.error;
    EXPECT_EQ(Read(edit.file), after) << what;
    ASSERT_TRUE(project_.Undo().ok) << what;
    EXPECT_EQ(Read(edit.file), before) << what;
  }

  static constexpr const char* kHead = "timeline \"T\"\ntempo 120 4 0\nstart 0\nend 10\n";
  // Lines from 1: layer on 2, start 3, length 4, depth 5, effect 6, then parameters R, G, B, A on
  // 7 to 10 with indices 0 to 3.
  static constexpr const char* kLayers =
      "# the layers\n"
      "layer \"one\"   # first\n"
      "  start 1:1\n"
      "  length 4\n"
      "  depth 2\n"
      "  effect GL CLEARCOLOR\n"
      "    R = 0.50    # half red\n"
      "    G = linear 0:0 0.5:1 1:0\n"
      "    B = \"TEXT\"\n"
      "    A = linear 0:0 2b:1 1:1\n";
  fs::path root_;
  StudioProject project_;
};

TEST_F(StudioProjectTest, AnEditChangesOneLineAndUndoRestoresTheBytes) {
  struct Case {
    const char* what;
    StudioEdit edit;
    int line;  // from 1 in kLayers
    const char* becomes;
  };
  // R = 0.50 becomes 0.25 in place, keeping the blanks and comment after it.
  StudioEdit param = Edit("param");
  param.param = 0;
  param.value = 0.25;
  // Key 1 of G is 0.5:1 and is rewritten as 0.25:0.75.
  StudioEdit key = Edit("key");
  key.param = 1;
  key.key = 1;
  key.place = 0.25;
  key.value = 0.75;
  StudioEdit beats = Edit("key");
  beats.param = 3;
  beats.key = 1;
  // 120 frames at 60 per second is 2 s, four beats at 120 BPM. The result is written in beats
  // because the key it replaces, 2b:1, was.
  beats.place = 120.0 / 241;  // frame 120 of a 4 s layer (241 frames) at 120 BPM: 4 beats in
  beats.value = 0.5;
  StudioEdit start = Edit("layer");
  start.field = "start";
  // Two seconds is four beats, one full bar with the four beats per bar given in the tempo line,
  // so it is written as bar 2, beat 1.
  start.value = 2;  // 2 s at 120 BPM is bar 2, beat 1
  StudioEdit depth = Edit("layer");
  depth.field = "depth";
  depth.value = 7;
  const Case cases[] = {
      {"constant", param, 7, "    R = 0.25    # half red"},
      {"key", key, 8, "    G = linear 0:0 0.25:0.75 1:0"},
      {"start keeps bars and beats", start, 3, "  start 2:1"},
      {"key keeps beats", beats, 10, "    A = linear 0:0 4b:0.5 1:1"},
      {"depth", depth, 5, "  depth 7"},
  };
  // Undo, Redo, then Undo again leaves the file as before and the undo history back where the case
  // found it.
  for (const Case& c : cases) {
    const std::string before = Read("20-layers.txt");
    const EditOutcome outcome = project_.Apply(c.edit);
    ASSERT_TRUE(outcome.ok) << c.what << ": " << outcome.error;
    EXPECT_FALSE(outcome.image.empty()) << c.what;
    const std::string after = Read("20-layers.txt");
    std::optional<std::string> expected = ReplaceTextLine(before, c.line, c.becomes);
    EXPECT_EQ(after, expected.value_or("")) << c.what;

    ASSERT_TRUE(project_.Undo().ok) << c.what;
    EXPECT_EQ(Read("20-layers.txt"), before) << c.what;
    ASSERT_TRUE(project_.Redo().ok) << c.what;
    EXPECT_EQ(Read("20-layers.txt"), after) << c.what;
    ASSERT_TRUE(project_.Undo().ok) << c.what;
  }
  // After every case is undone, the file is kLayers and no edit is left to undo.
  EXPECT_EQ(Read("20-layers.txt"), kLayers);
  EXPECT_FALSE(project_.Undo().ok);
}

// The authoring checks judge the edited file: what the engine would not play as written is
// refused with its place, what plays but looks wrong is written and named.
TEST_F(StudioProjectTest, TheAuthoringChecksJudgeEachEdit) {
  StudioEdit depth = Edit("layer");
  depth.field = "depth";
  depth.value = 70;  // the player draws depths 0 to 63
  // The message starts with the file and the depth line, 5, and the file stays as it was.
  const EditOutcome refused = project_.Apply(depth);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.rfind("20-layers.txt:5:", 0), 0u) << refused.error;
  EXPECT_EQ(Read("20-layers.txt"), kLayers);

  StudioEdit red = Edit("param");
  red.param = 0;
  red.value = 2;  // a colour amount above 1
  const EditOutcome written = project_.Apply(red);
  ASSERT_TRUE(written.ok) << written.error;
  ASSERT_EQ(written.warnings.size(), 1u);
  EXPECT_EQ(written.warnings[0].rfind("20-layers.txt:7:", 0), 0u) << written.warnings[0];
  EXPECT_NE(written.warnings[0].find("warning"), std::string::npos) << written.warnings[0];
}

TEST_F(StudioProjectTest, AMissingSettingGetsOneLineAfterTheLayer) {
  StudioEdit edit = Edit("layer");
  edit.field = "enabled";
  edit.value = 0;
  ASSERT_TRUE(project_.Apply(edit).ok);
  EXPECT_EQ(Read("20-layers.txt"), InsertTextLineAfter(kLayers, 2, "  enabled no"));
}

// Edits that add or take away keys and layers: the whole file after each, and undo gives back
// the bytes before.
TEST_F(StudioProjectTest, KeysAndLayersComeAndGoTouchingOnlyTheirLines) {
  // Lines from 1: blank on 2, layer one on 3 to 8, blank on 9, comment on 10, layer two on 11 to
  // 16. In layer 0, R has index 0 and A index 1.
  const std::string two =
      "# the layers\n"
      "\n"
      "layer \"one\"   # first\n"
      "  start 1:1\n"
      "  length 4\n"
      "  effect GL CLEARCOLOR\n"
      "    R = linear 0:0 0.5:1 1:0 min 0 max 0.8\n"
      "    A = linear 0:0 2b:1 1:1\n"
      "\n"
      "# ---- the second\n"
      "layer two\n"
      "  start 3\n"
      "  length 1\n"
      "  depth 1\n"
      "  effect GL CLEARCOLOR\n"
      "    R = 1\n";
  Write("20-layers.txt", two);
  struct Case {
    const char* what;
    const char* kind;
    int layer, param, key;
    double place, value;
    std::string after;
  };
  // The whole file with one line replaced; "?" turns a refused replacement into a visible
  // mismatch.
  auto with = [&](int line, const std::string& text) { return ReplaceTextLine(two, line, text).value_or("?"); };
  const Case cases[] = {
      {"a key between two", "key-add", 0, 0, -1, 0.25, 0.5, with(7, "    R = linear 0:0 0.25:0.5 0.5:1 1:0 min 0 max 0.8")},
      {"a key's value is held within the bounds the file gives", "key-add", 0, 0, -1, 0.75, 3,
       with(7, "    R = linear 0:0 0.5:1 0.75:0.8 1:0 min 0 max 0.8")},
      // 6 beats at 120 BPM is 3 s: frame 180 of the layer's 241.
      {"a key after one in beats is written in beats", "key-add", 0, 1, -1, 180.0 / 241, 0.5,
       with(8, "    A = linear 0:0 2b:1 6b:0.5 1:1")},
      {"a key goes", "key-delete", 0, 0, 1, 0, 0, with(7, "    R = linear 0:0 1:0 min 0 max 0.8")},
      {"a layer is copied after itself, a blank line apart", "layer-duplicate", 0, -1, -1, 0, 0,
       InsertTextLineAfter(two, 8,
                           "\nlayer \"one copy\"   # first\n  start 1:1\n  length 4\n  effect GL CLEARCOLOR\n"
                           "    R = linear 0:0 0.5:1 1:0 min 0 max 0.8\n    A = linear 0:0 2b:1 1:1")
           .value_or("?")},
      {"a bare name is quoted in the copy", "layer-duplicate", 1, -1, -1, 0, 0,
       two + "\nlayer \"two copy\"\n  start 3\n  length 1\n  depth 1\n  effect GL CLEARCOLOR\n    R = 1\n"},
      {"a layer goes with one of the blank lines around it", "layer-delete", 0, -1, -1, 0, 0,
       "# the layers\n\n# ---- the second\nlayer two\n  start 3\n  length 1\n  depth 1\n  effect GL CLEARCOLOR\n"
       "    R = 1\n"},
      {"the last layer goes, the comment above it stays", "layer-delete", 1, -1, -1, 0, 0,
       RemoveTextLines(two, 11, 16).value_or("?")},
  };
  // Edit reads the file after the Write above, and each undo restores two, so every case's hash
  // matches.
  for (const Case& c : cases) {
    StudioEdit edit = Edit(c.kind);
    edit.layer = c.layer;
    edit.param = c.param;
    edit.key = c.key;
    edit.place = c.place;
    edit.value = c.value;
    ExpectEditAndUndo(edit, c.after, two, c.what);
  }
}

// Lines a word-by-word reading got wrong: a setting given twice (the last counts), a bare text
// with a colon after the keys, a tempo line after the last layer (the timeline's, not the layer's).
TEST_F(StudioProjectTest, EditsTouchTheWordsTheCompilerRead) {
  Write("10-head.txt", "timeline \"T\"\r\nstart 0\r\nend 10\r\n");
  const std::string text =
      "layer \"one\"\r\n"
      "  start 1\r\n"
      "  length 4\r\n"
      "  start 2   # moved later\r\n"
      "  effect GL CLEARCOLOR\r\n"
      "    R = linear 0:0 0.5:1 text a:b\r\n"
      "tempo 120 4 0\r\n";
  Write("20-layers.txt", text);
  struct Case {
    const char* what;
    const char* kind;
    const char* field;
    int param;
    double place, value;
    std::string after;
  };
  auto with = [&](int line, const std::string& changed) { return ReplaceTextLine(text, line, changed).value_or("?"); };
  const Case cases[] = {
      {"the start that counts", "layer", "start", -1, 0, 3, with(4, "  start 3   # moved later")},
      {"a key after the last, before the text", "key-add", "", 0, 0.75, 0.5,
       with(6, "    R = linear 0:0 0.5:1 0.75:0.5 text a:b")},
      {"the layer goes, the tempo after it stays", "layer-delete", "", -1, 0, 0, "tempo 120 4 0\r\n"},
      {"the copy leaves the tempo after both", "layer-duplicate", "", -1, 0, 0,
       InsertTextLineAfter(text, 6,
                           "\r\nlayer \"one copy\"\r\n  start 1\r\n  length 4\r\n  start 2   # moved later\r\n"
                           "  effect GL CLEARCOLOR\r\n    R = linear 0:0 0.5:1 text a:b")
           .value_or("?")},
  };
  for (const Case& c : cases) {
    StudioEdit edit = Edit(c.kind);
    edit.field = c.field;
    edit.param = c.param;
    edit.place = c.place;
    edit.value = c.value;
    ExpectEditAndUndo(edit, c.after, text, c.what);
  }
}

// Each case names a part of the expected error. Only a stale hash counts as a conflict, and the
// file must stay as kLayers.
TEST_F(StudioProjectTest, RefusedEditsWriteNothing) {
  struct Case {
    const char* what;
    StudioEdit edit;
    const char* error;  // part of the message
    bool conflict;
  };
  StudioEdit stale = Edit("param");
  stale.param = 0;
  stale.value = 1;
  // A hash of other text makes the project see the file as changed since the edit was made.
  stale.hash = ContentHash("an older text");
  StudioEdit missingLayer = Edit("param");
  missingLayer.layer = 9;
  missingLayer.param = 0;
  missingLayer.value = 1;
  StudioEdit text = Edit("param");
  // Parameter 2 is B = "TEXT".
  text.param = 2;
  text.value = 1;
  StudioEdit keyPastNeighbour = Edit("key");
  keyPastNeighbour.param = 1;
  keyPastNeighbour.key = 1;
  // Key 1 of G moved to 1.5, past its right neighbour 1:0.
  keyPastNeighbour.place = 1.5;
  keyPastNeighbour.value = 0;
  StudioEdit depth = Edit("layer");
  depth.field = "depth";
  depth.value = 256;
  StudioEdit wrongFile = Edit("param");
  // The head file holds no layer, so a parameter edit there is refused.
  wrongFile.file = "10-head.txt";
  wrongFile.hash = ContentHash(Read("10-head.txt"));
  wrongFile.param = 0;
  StudioEdit keyOfConstant = Edit("key-add");
  // R is a constant, so it takes no new key.
  keyOfConstant.param = 0;
  keyOfConstant.place = 0.5;
  StudioEdit keyOutside = Edit("key-add");
  keyOutside.param = 1;
  // A key at 1.5 would fall outside its layer.
  keyOutside.place = 1.5;
  StudioEdit missingKey = Edit("key-delete");
  missingKey.param = 1;
  // G has keys 0 to 2.
  missingKey.key = 3;
  const Case cases[] = {
      {"file changed since the page read it", stale, "file changed", true},
      {"a key for a constant", keyOfConstant, "has no keys", false},
      {"a key beyond the layer", keyOutside, "within its layer", false},
      {"a key that is not there", missingKey, "has no key 3", false},
      {"missing layer", missingLayer, "no layer 9", false},
      {"a text is no constant number", text, "not a constant number", false},
      {"key beyond its neighbour", keyPastNeighbour, "between its neighbours", false},
      {"depth above 255", depth, "depth", false},
      {"layer named in another file", wrongFile, "not in 10-head.txt", false},
  };
  for (const Case& c : cases) {
    const EditOutcome outcome = project_.Apply(c.edit);
    EXPECT_FALSE(outcome.ok) << c.what;
    EXPECT_NE(outcome.error.find(c.error), std::string::npos) << c.what << ": " << outcome.error;
    EXPECT_EQ(outcome.conflict, c.conflict) << c.what;
    EXPECT_EQ(Read("20-layers.txt"), kLayers) << c.what;
  }
  // A curve keeps one key at least.
  const std::string oneKey = std::string(kLayers) + "    Y = linear 0:1\n";
  Write("20-layers.txt", oneKey);
  StudioEdit lastKey = Edit("key-delete");
  lastKey.param = 4;
  lastKey.key = 0;
  const EditOutcome outcome = project_.Apply(lastKey);
  EXPECT_NE(outcome.error.find("keeps one key"), std::string::npos) << outcome.error;
  EXPECT_EQ(Read("20-layers.txt"), oneKey);
}

TEST_F(StudioProjectTest, AFolderThatDoesNotCompileNamesFileAndLineAndTakesNoEdit) {
  Write("10-head.txt", std::string(kHead) + "bogus words\n");
  StudioEdit edit = Edit("param");
  edit.param = 0;
  edit.value = 1;
  const EditOutcome outcome = project_.Apply(edit);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error.rfind("10-head.txt:5:", 0), 0u) << outcome.error;
  EXPECT_EQ(Read("20-layers.txt"), kLayers);
}

TEST_F(StudioProjectTest, SymbolicLinksAndOddNamesAreNeitherReadNorWritten) {
  // The link points to a file outside the timeline folder.
  const fs::path outside = root_ / "outside.txt";
  std::ofstream(outside) << "layer \"secret\"\n";
  fs::create_symlink(outside, root_ / "timeline" / "30-link.txt");
  StudioSnapshot snapshot;
  std::string why;
  // The snapshot counts only the two real files and still compiles.
  ASSERT_TRUE(project_.Snapshot(snapshot, why)) << why;
  ASSERT_EQ(snapshot.files.size(), 2u);
  EXPECT_TRUE(snapshot.compiled) << snapshot.failure;

  for (const char* name : {"../outside.txt", "/etc/passwd", ".hidden.txt", "a/b.txt", "x.txt.bak", "..txt"})
    EXPECT_FALSE(IsTimelineFileName(name)) << name;
  StudioEdit edit = Edit("param");
  edit.file = "30-link.txt";
  // Read follows the link, so the hash matches; the refusal comes from the link itself, not from a
  // conflict.
  edit.hash = ContentHash(Read("30-link.txt"));
  edit.param = 0;
  edit.value = 1;
  EXPECT_FALSE(project_.Apply(edit).ok);
  EXPECT_EQ(Read("30-link.txt"), "layer \"secret\"\n");

  // A timeline folder that is itself a link out is refused.
  const fs::path other = root_ / "other";
  fs::create_directories(other);
  // The "other" project's timeline folder is a link to this project's folder.
  fs::create_directory_symlink(root_ / "timeline", other / "timeline");
  StudioProject linked;
  EXPECT_FALSE(linked.Open(other.string(), why));
}

}  // namespace
