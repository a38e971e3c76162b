/*
 * Tests SpriteExplode on grid sprites made by MakeSprite in the shared spriteState table, which is
 * cleared around each test. The random source is seeded so that velocities repeat. The tests treat
 * the last two arguments as a new and an old local time. Cells move only when the first is ahead,
 * by one velocity step per unit of difference, and FindSprites picks the sprites by name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/random.h"
#include "sprites/sprite_commands.h"

namespace {

class SpriteExplosion : public testing::Test {
 protected:
  // Seed 1 makes each run draw the same random cell velocities.
  void SetUp() override {
    spriteState = {};
    SeedRandom(1);
  }
  void TearDown() override { spriteState = {}; }
  // Gravity is left as ExplosionParams starts it; the first test sets gy itself.
  static ExplosionParams Params(float x, float y) {
    ExplosionParams e;
    e.strength = 0.01f;
    e.x = x;
    e.y = y;
    e.rot = 0.5f;
    e.xyDamp = 1;
    e.rotDamp = 1;
    return e;
  }
};

TEST_F(SpriteExplosion, MovesCellsOnlyWhenLocalTimeAdvancesAndByEveryStep) {
  spriteState.spriteTable.push_back(MakeSprite("GRID", 1, 1, 5, 4));
  Sprite& s = spriteState.spriteTable[0];
  ExplosionParams e = Params(0.3f, 0.6f);
  e.gy = -0.001f;
  SpriteExplode(FindSprites("GRID"), e, 10, 10);
  EXPECT_FALSE(s.exploded);
  SpriteExplode(FindSprites("GRID"), e, 10, 12);  // time ran backwards
  EXPECT_FALSE(s.exploded);

  // Three steps from 10 to 13: moving by v0, v0 + g and v0 + 2g gives 3 v0 + 3 g, and with g =
  // -0.001 that is 3 v0 - 0.003.
  SpriteExplode(FindSprites("GRID"), e, 13, 10);
  ASSERT_TRUE(s.exploded);
  // A cell's velocity grows by the gravity after each step, starting from v0 = v3 - 3 g.
  for (size_t at = 0; at < s.cellOffsets.size(); ++at) {
    const Vec3 v = s.cellVelocities[at], offset = s.cellOffsets[at];
    const float v0y = v.y - 3 * e.gy;
    EXPECT_NEAR(offset.x, 3 * v.x, 1e-4f) << at;
    EXPECT_NEAR(offset.y, 3 * v0y + 3 * e.gy, 1e-4f) << at;
    EXPECT_NEAR(offset.z, 3 * v.z, 1e-4f) << at;
  }
  // Cells run away from the centre: (0, 0) lies left of and above (0.3, 0.6) in grid fractions.
  EXPECT_LT(s.cellVelocities[0].x, 0);
  // Taking off the three gravity steps leaves only the push the explosion gave.
  EXPECT_LT(s.cellVelocities[0].y - 3 * e.gy, 0);
  const Vec3 before = s.cellOffsets[0];
  SpriteExplode(FindSprites("GRID"), e, 13, 13);
  EXPECT_EQ(s.cellOffsets[0], before);
}

TEST_F(SpriteExplosion, CellAtTheCentreGetsAUniformVelocityWithinTenThousandTimesTheStrength) {
  spriteState.spriteTable.push_back(MakeSprite("GRID", 1, 1, 6, 6));
  const ExplosionParams e = Params(0.25f, 0.25f);  // vertex (1, 1) of the 5 x 5 cells
  SpriteExplode(FindSprites("GRID"), e, 1, 0);
  // Row 1, column 1 of a grid six vertices wide, stored row by row.
  const Vec3 v = spriteState.spriteTable[0].cellVelocities[1 * 6 + 1];
  EXPECT_LE(std::fabs(v.x), 10000 * e.strength);
  EXPECT_LE(std::fabs(v.y), 10000 * e.strength);
  EXPECT_GT(std::fabs(v.x) + std::fabs(v.y), 1.0f);  // far beyond any off-centre cell
}

TEST_F(SpriteExplosion, GridsOfTwoVerticesASideStayFinite) {
  // The checks below expect FindSprites("A") to reach "AB" as well; each of these grids is two
  // vertices wide on one side.
  spriteState.spriteTable.push_back(MakeSprite("A", 1, 1, 2, 6));
  spriteState.spriteTable.push_back(MakeSprite("AB", 1, 1, 6, 2));
  spriteState.spriteTable.push_back(MakeSprite("ABC", 1, 1, 0, 0));
  SpriteExplode(FindSprites("A"), Params(0.5f, 0.5f), 2, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(spriteState.spriteTable[i].exploded);
    for (const Vec3 o : spriteState.spriteTable[i].cellOffsets) {
      EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
    }
  }
  EXPECT_FALSE(spriteState.spriteTable[2].exploded);  // a plain quad has no cells
}

}  // namespace
