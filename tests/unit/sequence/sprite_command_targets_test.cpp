// SPRITE effects find the sprites their NAME selects once, not per frame, and still follow the
// sprite table: sprites made after the timeline was read, a table replaced or emptied, a name
// changed by hand. Played at a nested level, which draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/player.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprites.h"
#include "timeline_test_support.h"

namespace {

void MakeSprites(std::initializer_list<const char*> names) {
  for (const char* name : names) spriteState.spriteTable.push_back(MakeSprite(name, 0.1f, 0.1f, 0, 0));
}

std::vector<bool> Flipped() {
  std::vector<bool> flipped;
  for (const Sprite& sprite : spriteState.spriteTable) flipped.push_back(sprite.flipX);
  return flipped;
}

Sequence FlipTimeline(const std::string& name) {
  return ParseOrFail("end 100\nlayer\n  length 100\n  effect SPRITE STATE\n    NAME = \"" + name +
                     "\"\n    FLIPX = 1\n    FLIPY = 0\n");
}

void Play(const Sequence& timeline, int32_t frame) {
  PlaySequence(timeline, frame, frame - 1, PlayLevel::Nested, 0, 63);
}

class SpriteCommandTargets : public testing::Test {
 protected:
  void SetUp() override { spriteState = {}; }
  void TearDown() override { spriteState = {}; }
};

TEST_F(SpriteCommandTargets, NamesSelectTheSpritesThatContainThem) {
  MakeSprites({"LOGO", "LOGO2", "logo", "BACK"});
  struct Case {
    const char* name;
    std::vector<int32_t> sprites;
  };
  const Case cases[] = {
      {"LOGO", {0, 1}}, {"OGO", {0, 1}}, {"LOGO2", {1}}, {"logo", {2}}, {"", {0, 1, 2, 3}}, {"MOON", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindSprites(c.name), c.sprites) << '"' << c.name << '"';
}

TEST_F(SpriteCommandTargets, FoundAgainWhenTheTableChangesAndOldIndicesNeverFollowed) {
  const Sequence timeline = FlipTimeline("LOGO");
  // The sprites come after the timeline was read.
  MakeSprites({"BACK", "LOGO"});
  Play(timeline, 1);
  EXPECT_EQ(Flipped(), (std::vector<bool>{false, true}));

  // Replaced by a table with the name in another place.
  spriteState = {};
  MakeSprites({"LOGO", "BACK", "MOON"});
  Play(timeline, 2);
  EXPECT_EQ(Flipped(), (std::vector<bool>{true, false, false}));

  // A name changed by hand, announced.
  spriteState.spriteTable[2].name = "LOGO3";
  SpriteNamesChanged();
  Play(timeline, 3);
  EXPECT_EQ(Flipped(), (std::vector<bool>{true, false, true}));

  // Emptied with nothing made since: what was found points past the table and is skipped.
  spriteState = {};
  Play(timeline, 4);
  EXPECT_TRUE(spriteState.spriteTable.empty());
}

TEST_F(SpriteCommandTargets, NamesThatSelectNothingStayQuietEveryFrame) {
  const Sequence timeline = FlipTimeline("MOON");
  MakeSprites({"LOGO"});
  testing::internal::CaptureStderr();
  for (int32_t frame = 1; frame <= 3; ++frame) Play(timeline, frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Flipped(), (std::vector<bool>{false}));
}

}  // namespace
