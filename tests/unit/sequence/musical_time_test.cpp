// Times of the timeline text in frames, beats and bars: what they compile to, how keys in beats
// stay put when a layer's length changes, and how the live client steps on the beat grid.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "musical_time.h"
#include "sequence/sequence.h"
#include "support/fixtures.h"
#include "timeline_test_support.h"

namespace {

// The timeline's start time as compiled: the double after the first two lines.
double CompiledStart(const std::string& text) {
  const std::vector<uint8_t> bytes = CompileOrFail(text);
  const std::string header = "GLZEPH TIMELINE\r\n1\r\n";
  double start = 0;
  if (bytes.size() >= header.size() + 8) std::memcpy(&start, bytes.data() + header.size(), 8);
  return start;
}

}  // namespace

TEST(MusicalTime, MomentsAndSpansBecomeSeconds) {
  const struct {
    const char* tempo;
    const char* time;
    double seconds;
  } cases[] = {
      {"tempo 125", "9:1", 15.36},                 // bars and beats count from 1
      {"tempo 125 4 0", "1:1", 0},
      {"tempo 125 4", "5:3.5", (16 + 2.5) * 0.48},  // half a beat after the third beat
      {"tempo 120 4", "2:1", 2},
      {"tempo 90 3 0.5", "2:2.5", 0.5 + 4.5 * 60 / 90.0},
      {"tempo 140 7 -1", "0:7.75", -1 + -0.25 * 60 / 140.0},  // bar 0: before the offset
      {"tempo 125", "120f", 2},
      {"", "90f", 1.5},
      {"", "15.36", 15.36},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CompiledStart(std::string(c.tempo) + "\nstart " + c.time + "\n"), c.seconds)
        << c.tempo << " " << c.time;
  const Sequence s = ParseOrFail("tempo 125\nlayer\n start 2:1\n length 8b\n offset -2b\n");
  EXPECT_EQ(s.layers[0].startFrame, 115);  // 1.92 s
  EXPECT_EQ(s.layers[0].length, 230);      // 3.84 s: 230.4 frames
  EXPECT_EQ(s.layers[0].timeOffset, -58);  // -0.96 s
}

// A key in beats or frames sits on the same frame of the layer whatever the layer's length; a
// key written as a fraction moves with the length.
TEST(MusicalTime, KeysInBeatsStayWhenTheLayerLengthChanges) {
  const struct {
    const char* tempo;
    const char* key;
    int frame;
  } cases[] = {
      {"tempo 125", "2b", 58},    // 57.6 frames
      {"tempo 125", "0.25b", 7},  // 7.2
      {"tempo 120", "0.25b", 8},  // 7.5 rounds to the even 8
      {"tempo 120", "1.25b", 38},  // 37.5 rounds to the even 38
      {"tempo 100", "3b", 108},
      {"", "45f", 45},
  };
  for (const auto& c : cases) {
    for (const char* length : {"2", "4.5", "16b", "150f"}) {
      if (std::strchr(length, 'b') != nullptr && c.tempo[0] == '\0') continue;
      const std::string text = std::string(c.tempo) + "\nlayer\n length " + length +
                               "\n effect A B\n  P = linear 0:0 " + c.key + ":1 1:2\n";
      const Sequence s = ParseOrFail(text);
      ASSERT_EQ(s.layers.size(), 1u) << text;
      const SplineTrack& track = s.layers[0].effects[0].params[0].track;
      ASSERT_EQ(track.count, 3) << text;
      EXPECT_EQ(track.keys[1].time, c.frame) << text;
    }
  }
  const int32_t shortKey = ParseOrFail("layer\n length 2\n effect A B\n  P = linear 0.5:1\n")
                               .layers[0].effects[0].params[0].track.keys[0].time;
  const int32_t longKey = ParseOrFail("layer\n length 4\n effect A B\n  P = linear 0.5:1\n")
                              .layers[0].effects[0].params[0].track.keys[0].time;
  EXPECT_NE(shortKey, longKey);
}

// A malformed time is named with its file, line and column.
TEST(MusicalTime, MalformedTimesNameFileLineAndColumn) {
  const auto dir = ScratchDir("musical-time-errors");
  const struct {
    const char* line;
    const char* failure;  // after "FILE:"
  } cases[] = {
      {"start 2:1", "2:7: \"2:1\" needs a tempo line before it"},
      {"tempo 125\nstart 2:5", "3:7: \"2:5\" needs a beat from 1 to below 5"},
      {"tempo 125 3\nstart 2:0.5", "3:7: \"2:0.5\" needs a beat from 1 to below 4"},
      {"tempo 125\nstart x:1", "3:7: \"x:1\" has no whole bar number"},
      {"tempo 125\nstart 1.5:1", "3:7: \"1.5:1\" has no whole bar number"},
      {"tempo 125\nstart 4b", "3:7: \"4b\" is in beats"},
      {"tempo 125\nend 12q", "3:5: \"12q\" is not a time"},
      {"tempo 125\nlayer\n  length 2:1", "4:10: \"2:1\" is not a span"},
      {"layer\n length 1\n effect A B\n  P = linear 0:0 2b:1", "5:18: \"2b\" needs a tempo"},
      {"tempo 125\nlayer\n length 1\n effect A B\n  P = linear 0:0 xb:1", "6:18: \"xb\" is not a key place"},
      {"tempo 125\nlayer\n length 1\n effect A B\n  P = linear 3b:1 0.5:0",
       "6:14: the key at 3b lies at the layer's end or after it"},
      {"tempo 125\ntempo 120", "3:1: the timeline has a tempo already"},
      {"tempo 0", "2:7: the tempo is above 0"},
  };
  for (const auto& c : cases) {
    // A first file, so that lines are counted within the file at fault.
    std::ofstream(dir / "10-first.txt") << "timeline \"t\"\n";
    std::ofstream(dir / "20-second.txt") << "# the second file\n" << c.line;
    CompiledTimeline compiled;
    std::string failure;
    EXPECT_FALSE(CompileTimelineFiles({(dir / "10-first.txt").string(), (dir / "20-second.txt").string()},
                                      compiled, failure))
        << c.line;
    const std::string expected = (dir / "20-second.txt").string() + ":" + c.failure;
    EXPECT_EQ(failure.rfind(expected, 0), 0u) << c.line << "\n" << failure << "\n" << expected;
  }
  CompiledTimeline compiled;
  std::string failure;
  EXPECT_FALSE(CompileTimelineFiles({(dir / "missing.txt").string()}, compiled, failure));
  EXPECT_EQ(failure, (dir / "missing.txt").string() + ": cannot read");
}

// With a tempo, the decompiler writes bars and beats where they read back to the same bytes and
// seconds elsewhere; the text compiles back to the same bytes either way.
TEST(MusicalTime, DecompilerWritesMusicalTimeWhereExact) {
  const std::vector<uint8_t> bytes = CompileOrFail(
      "tempo 125\nstart 0\nend 57:1\nmark 9:1\nmark 15.4\n"
      "layer\n start 17:3\n length 32b\n offset 1b\n effect A B\n  P = linear 0:0 2b:1 0.3:2 1:3\n");
  const struct {
    const char* tempo;
    std::vector<const char*> shown, absent;
  } cases[] = {
      {"125", {"start 1:1", "end 57:1", "mark 9:1", "mark 15.4", "start 17:3", "length 32b",
               "offset 1b", "linear 0:0 2b:1 0.3:2 1:3", "tempo 125 4 0"}, {}},
      {"125/3", {"mark 11:3", "length 32b"}, {"mark 9:1"}},
      {"120", {"mark 15.36"}, {"2b:1"}},
  };
  for (const auto& c : cases) {
    Tempo tempo;
    ASSERT_TRUE(ParseTempo(c.tempo, tempo)) << c.tempo;
    std::vector<std::string> problems;
    const std::string text = DecompileTimeline(bytes.data(), bytes.size(), problems, tempo);
    EXPECT_TRUE(problems.empty()) << c.tempo;
    for (const char* shown : c.shown)
      EXPECT_NE(text.find(shown), std::string::npos) << c.tempo << ": " << shown << "\n" << text;
    for (const char* absent : c.absent)
      EXPECT_EQ(text.find(absent), std::string::npos) << c.tempo << ": " << absent << "\n" << text;
    EXPECT_EQ(CompileOrFail(text), bytes) << c.tempo << "\n" << text;
  }
}

TEST(MusicalTime, TempoOnTheCommandLine) {
  const struct {
    const char* text;
    bool valid;
    double bpm;
    int beats;
    double offset;
  } cases[] = {
      {"125", true, 125, 4, 0},       {"125/3", true, 125, 3, 0},  {"90/7@0.25", true, 90, 7, 0.25},
      {"140@-1", true, 140, 4, -1},   {"0", false, 0, 0, 0},       {"125/0", false, 0, 0, 0},
      {"125/x", false, 0, 0, 0},      {"125@", false, 0, 0, 0},    {"", false, 0, 0, 0},
      {"125@1/4", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Tempo tempo;
    ASSERT_EQ(ParseTempo(c.text, tempo), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(tempo.bpm, c.bpm) << c.text;
    EXPECT_EQ(tempo.beatsPerBar, c.beats) << c.text;
    EXPECT_EQ(tempo.offset, c.offset) << c.text;
  }
}

// Positions of the live link are units of 40 ms; beat and bar steps land on the grid of the
// tempo however the beat falls between units.
TEST(MusicalTime, StepsLandOnTheBeatGrid) {
  const Tempo at125{125, 4, 0}, at120{120, 4, 0}, offset{125, 4, 0.32}, at100{100, 3, 0};
  const struct {
    const char* what;
    Tempo tempo;
    double stepBeats;
    int64_t from;
    int steps;
    int64_t to;
  } cases[] = {
      {"125: a beat is 12 units", at125, 1, 24, 1, 36},
      {"125: off the grid to the next beat", at125, 1, 25, 1, 36},
      {"125: off the grid back to the beat before", at125, 1, 25, -1, 24},
      {"125: on the grid back", at125, 1, 24, -1, 12},
      {"125: a bar from between bars", at125, 4, 100, 1, 144},
      {"125: two bars back", at125, 4, 100, -2, 48},
      {"120: half-unit beats", at120, 1, 0, 1, 13},
      {"120: from a rounded beat", at120, 1, 13, 1, 25},
      {"120: back from a rounded beat", at120, 1, 13, -1, 0},
      {"120: back to a rounded beat", at120, 1, 25, -1, 13},
      {"offset: the first beat", offset, 1, 0, 1, 8},
      {"offset: the bar", offset, 4, 8, 1, 56},
      {"100 in three: a bar", at100, 3, 0, 1, 45},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepOnGrid(c.from, 40, c.tempo, c.stepBeats, c.steps), c.to) << c.what;
  const struct {
    double seconds;
    int64_t bar, beat;
  } clocks[] = {{0, 1, 1}, {0.45, 1, 1}, {0.47, 1, 2}, {0.5, 1, 2}, {1.92, 2, 1}, {15.36, 9, 1}};
  for (const auto& c : clocks) {
    const BarBeat at = BarBeatAt(c.seconds, at125, 0.02);
    EXPECT_EQ(at.bar, c.bar) << c.seconds;
    EXPECT_EQ(at.beat, c.beat) << c.seconds;
  }
}
