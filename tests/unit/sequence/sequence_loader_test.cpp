#include <gtest/gtest.h>

#include <cmath>

#include "sequence/sequence.h"
#include "timeline_test_support.h"

namespace {

const char* kTimeline = R"(
timeline "Demo"
start 0.125
end 0.375
mark 1.5
layer "first"
  start 1
  length 2      # 120 frames
  offset -0.5
  depth 7
  scale 2
  effect Sprite render
    NAME = "logo"
    X = linear 0:0 0.5:10 1:20 min -5 max 50
    Y = sine freq 2 amp 3 offset 1 phase 90
    Z = spectrum band 0.25 width 0.1 amp 2 offset 0.5
layer
  enabled no
  effect GL STATE
)";

}  // namespace

TEST(SequenceLoader, ReadsEveryField) {
  const Sequence s = ParseOrFail(kTimeline);
  EXPECT_EQ(s.name, "DEMO");
  EXPECT_EQ(s.startFrame, 8);   // 7.5 rounds to the even 8
  EXPECT_EQ(s.endFrame, 22);    // 22.5 rounds to the even 22
  ASSERT_EQ(s.markCount, 1);
  EXPECT_EQ(s.marks[0], 90);
  ASSERT_EQ(s.layerCount, 2);
  const SequenceLayer& layer = s.layers[0];
  EXPECT_EQ(layer.startFrame, 60);
  EXPECT_EQ(layer.length, 120);
  EXPECT_EQ(layer.timeOffset, -30);
  EXPECT_EQ(layer.depth, 7);
  EXPECT_FLOAT_EQ(layer.timeScale, 2);
  EXPECT_TRUE(layer.enabled);
  EXPECT_FALSE(s.layers[1].enabled);
  ASSERT_EQ(layer.effectCount, 1);
  const SequenceEffect& effect = layer.effects[0];
  EXPECT_EQ(effect.command, "SPRITE");
  EXPECT_EQ(effect.subCommand, "RENDER");
  ASSERT_EQ(effect.paramCount, 4);
  EXPECT_EQ(effect.params[0].text, "LOGO");
  const EffectParam& x = effect.params[1];
  EXPECT_EQ(x.mode, 1);
  ASSERT_EQ(x.track.count, 3);
  // Key times are layer-local frames from 0 to length + 1: 60.5 rounds to the even 60.
  EXPECT_EQ(x.track.keys[0].time, 0);
  EXPECT_EQ(x.track.keys[1].time, 60);
  EXPECT_EQ(x.track.keys[2].time, 121);
  EXPECT_FLOAT_EQ(x.minValue, -5);
  EXPECT_FLOAT_EQ(x.maxValue, 50);
  EXPECT_NEAR(effect.params[2].phase, 3.1415926536 / 2, 1e-6);
  EXPECT_EQ(effect.params[3].mode, 100);
}

TEST(SequenceLoader, KeyAtTheLayerEndClosesTheList) {
  const std::vector<uint8_t> bytes = CompileOrFail(R"(
layer
  length 1
  effect A B
    P = linear 0:1 1:2 0.5:3
)");
  Sequence s;
  // The pair after the closing key is not consumed, so the clamp bounds are read from its bytes
  // and the text from the real bounds; the parameter is the last field, so the layer still ends
  // exactly at the end of the data.
  ASSERT_TRUE(ParseSequence(s, bytes.data(), static_cast<int32_t>(bytes.size()), "closing key"));
  ASSERT_EQ(s.layerCount, 1);
  const EffectParam& p = s.layers[0].effects[0].params[0];
  EXPECT_EQ(p.track.count, 2);
  EXPECT_EQ(p.track.capacity, 3u);
  EXPECT_FLOAT_EQ(p.minValue, 0.5f);
  EXPECT_FLOAT_EQ(p.maxValue, 3);
  EXPECT_EQ(p.text.size(), 16u);
}

TEST(SequenceLoader, LongLinesKeepTheirFirst255Characters) {
  const std::string longName(300, 'q');
  const Sequence s = ParseOrFail("timeline \"" + longName + "\"\n");
  EXPECT_EQ(s.name, std::string(255, 'Q'));
}

TEST(SequenceLoader, TruncatedDataKeepsCompleteLayersOnly) {
  const std::vector<uint8_t> bytes = CompileOrFail(R"(
end 100
layer
  effect GL STATE
    NAME = "BLEND"
    VALUE = 1
layer
  effect GL STATE
    NAME = "BLEND"
    VALUE = 0
)");
  Sequence full;
  ASSERT_TRUE(ParseSequence(full, bytes.data(), static_cast<int32_t>(bytes.size()), "full"));
  ASSERT_EQ(full.layerCount, 2);
  // Every cut point gives a sequence made of whole layers, never a read past the data. A cut of
  // the final LF alone leaves a whole last line, ended by a lone CR (see below).
  for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    Sequence s;
    EXPECT_FALSE(ParseSequence(s, part.data(), static_cast<int32_t>(part.size()), "cut"));
    EXPECT_LE(s.layerCount, 1) << cut;
    EXPECT_EQ(s.layerCount, static_cast<int32_t>(s.layers.size()));
  }
}

// The last text of the file may end with CR LF, a lone CR or the end of the data; a text with no
// byte left for it at all is missing, and its layer with it.
TEST(SequenceLoader, LastTextMayEndAtTheEndOfTheData) {
  const std::vector<uint8_t> bytes = CompileOrFail(R"(
layer
  effect GL STATE
layer
  effect SPRITE RENDER
    NAME = "logo"
)");
  ASSERT_EQ(std::string(bytes.end() - 6, bytes.end()), "LOGO\r\n");
  const struct {
    const char* what;
    size_t cut;  // bytes taken off the end
    bool whole;
    int32_t layers;
    const char* text;  // of the last parameter
  } cases[] = {
      {"CR LF", 0, true, 2, "LOGO"},
      {"lone CR", 1, true, 2, "LOGO"},
      {"end of the data", 2, true, 2, "LOGO"},
      {"cut inside the text", 4, true, 2, "LO"},
      {"no byte of the text", 6, false, 1, ""},
  };
  for (const auto& c : cases) {
    Sequence s;
    const int32_t length = static_cast<int32_t>(bytes.size() - c.cut);
    EXPECT_EQ(ParseSequence(s, bytes.data(), length, c.what), c.whole) << c.what;
    ASSERT_EQ(s.layerCount, c.layers) << c.what;
    if (c.layers == 2) {
      EXPECT_EQ(s.layers[1].effects[0].params[0].text, c.text) << c.what;
    }
  }
}

TEST(SequenceLoader, AbsurdCountsAreBoundedByTheData) {
  std::vector<uint8_t> bytes = CompileOrFail("end 10\n");
  // The mark count sits after the name line; make it and the layer count huge.
  const size_t layerCountAt = bytes.size() - 4;
  const size_t markCountAt = bytes.size() - 12;
  for (size_t at : {layerCountAt, markCountAt}) {
    std::vector<uint8_t> hostile = bytes;
    hostile[at] = hostile[at + 1] = hostile[at + 2] = 0xFF;
    hostile[at + 3] = 0x7F;
    Sequence s;
    EXPECT_FALSE(ParseSequence(s, hostile.data(), static_cast<int32_t>(hostile.size()), "hostile"));
    EXPECT_EQ(s.layerCount, 0);
  }
  Sequence none;
  EXPECT_FALSE(ParseSequence(none, nullptr, 0, "empty"));
  EXPECT_EQ(none.layerCount, 0);
}

TEST(TimelineText, DecompiledTextCompilesToTheSameBytes) {
  const std::vector<uint8_t> first = CompileOrFail(kTimeline);
  Sequence parsed;
  ASSERT_TRUE(ParseSequence(parsed, first.data(), static_cast<int32_t>(first.size()), "first"));
  const std::string text = DecompileOrFail(first);
  Sequence again = ParseOrFail(text);
  EXPECT_EQ(DecompileOrFail(CompileOrFail(text)), text);
  const std::vector<uint8_t> second = CompileOrFail(text);
  EXPECT_EQ(second, first);
  Sequence reparsed;
  ASSERT_TRUE(ParseSequence(reparsed, second.data(), static_cast<int32_t>(second.size()), "second"));
  EXPECT_EQ(reparsed.layers[0].effects[0].params[1].track.keys[2].time, 121);
}

TEST(TimelineText, MistakesNameTheLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {{"layer\n  depth 300\n", 2}, {"X = 1\n", 1}, {"layer\n effect A B\n P = linear\n", 3},
               {"frobnicate\n", 1},        {"layer\n effect A B\n P = \"open\n", 3},
               // Escapes give bytes, but a CR only where the engine reads it as the line's end:
               // a lone CR leaves no byte for it to skip unless the text is the file's last.
               {"layer\n effect A B\n P = \"\\q\"\n", 3}, {"layer\n effect A B\n P = \"\\x0d\"\n Q = 1\n", 3},
               {"layer\n effect A B\n P = \"\\x0dAB\"\n", 3},
               {"layer\n effect A B\n P = \"\\x4\"\n", 3},  {"layer\n effect A B\n P = nan(0x1)\n", 3},
               {"layer\n effect A B\n P = infinity\n", 3},
               {"layer\n effect A B\n P = linear 0:1 1:2 keycount 1\n", 3}, {"layer\n enabled 256\n", 2}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    TimelineError error;
    EXPECT_FALSE(CompileTimeline(c.text, bytes, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
  }
}
