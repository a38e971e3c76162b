#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/display_config.h"
#include "shell/command_line.h"

namespace {

// What a set removes, as the letters d(ot3) c(ombine) m(ultitexture) a(dd) s(tencil) l(ock arrays)
// p (separate specular), so a table row reads at a glance.
std::string Removed(const GlCapabilityLimits& limits) {
  std::string letters;
  if (limits.noDot3) letters += 'd';
  if (limits.noCombine) letters += 'c';
  if (limits.noMultitexture) letters += 'm';
  if (limits.noEnvAdd) letters += 'a';
  if (limits.noStencil) letters += 's';
  if (limits.noLockArrays) letters += 'l';
  if (limits.noSeparateSpecular) letters += 'p';
  return letters;
}

void Stub() {}
void StubLock(GLint, GLsizei) {}
void StubActive(GLenum) {}

GlCapabilities Everything() {
  GlCapabilities caps;
  caps.hasLockArrays = caps.hasMultitexture = caps.hasCombine = caps.hasEnvAdd = true;
  caps.hasSeparateSpecular = caps.hasDot3 = true;
  caps.stencilBits = 8;
  return caps;
}

GlEntryPoints AllEntryPoints() { return GlEntryPoints{StubLock, Stub, StubActive, StubActive}; }

}  // namespace

TEST(GlCapabilitySet, NamesParse) {
  const struct {
    const char* text;
    const char* removed;
  } cases[] = {
      {"all", ""},
      {"no-dot3", "d"},
      {"no-combine", "c"},
      {"no-multitexture", "m"},
      {"no-env-add", "a"},
      {"no-stencil", "s"},
      {"no-lock-arrays", "l"},
      {"no-separate-specular", "p"},
      {"no-stencil,no-dot3", "ds"},
      {"minimal", "dcmaslp"},
  };
  for (const auto& c : cases) {
    GlCapabilityLimits limits;
    std::string error;
    EXPECT_TRUE(ParseGlCapabilitySet(c.text, limits, error)) << c.text << ": " << error;
    EXPECT_EQ(Removed(limits), c.removed) << c.text;
  }
}

TEST(GlCapabilitySet, MistakesLeaveTheLimitsAlone) {
  for (const char* text : {"", "none", "No-Dot3", "no-dot3,", ",no-dot3", "no-dot3,,no-stencil", "all,no-dot3"}) {
    GlCapabilityLimits limits;
    limits.noStencil = true;
    std::string error;
    EXPECT_FALSE(ParseGlCapabilitySet(text, limits, error)) << '"' << text << '"';
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(Removed(limits), "s") << text;
  }
}

TEST(GlCapabilitySet, CommandLineTakesTheSetAndNamesAMistake) {
  std::vector<const char*> good = {"glzeph", "--gl-caps", "no-multitexture", "--capture", "out"};
  CommandLine line = ParseCommandLine(int(good.size()), const_cast<char**>(good.data()));
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_EQ(Removed(line.glCapabilityLimits), "m");
  std::vector<const char*> bad = {"glzeph", "--gl-caps", "no-dot4"};
  line = ParseCommandLine(int(bad.size()), const_cast<char**>(bad.data()));
  EXPECT_NE(line.error.find("--gl-caps: unknown capability set \"no-dot4\""), std::string::npos) << line.error;
  EXPECT_NE(UsageText().find("--gl-caps SET"), std::string::npos);
}

TEST(GlCapabilitySet, LimitsOnlyRemove) {
  const struct {
    const char* set;
    bool dot3, combine, multitexture, add, lockArrays, separateSpecular;
    int stencilBits;
  } cases[] = {
      {"all", true, true, true, true, true, true, 8},
      {"no-dot3", false, true, true, true, true, true, 8},
      {"no-combine", false, false, true, true, true, true, 8},
      {"no-multitexture", true, true, false, true, true, true, 8},
      {"no-env-add", true, true, true, false, true, true, 8},
      {"no-stencil", true, true, true, true, true, true, 0},
      {"no-lock-arrays", true, true, true, true, false, true, 8},
      {"no-separate-specular", true, true, true, true, true, false, 8},
      {"minimal", false, false, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    GlCapabilityLimits limits;
    std::string error;
    ASSERT_TRUE(ParseGlCapabilitySet(c.set, limits, error));
    GlCapabilities caps = Everything();
    GlEntryPoints entry = AllEntryPoints();
    LimitGlCapabilities(limits, caps, entry);
    EXPECT_EQ(caps.hasDot3, c.dot3) << c.set;
    EXPECT_EQ(caps.hasCombine, c.combine) << c.set;
    EXPECT_EQ(caps.hasMultitexture, c.multitexture) << c.set;
    EXPECT_EQ(caps.hasEnvAdd, c.add) << c.set;
    EXPECT_EQ(caps.hasLockArrays, c.lockArrays) << c.set;
    EXPECT_EQ(caps.hasSeparateSpecular, c.separateSpecular) << c.set;
    EXPECT_EQ(caps.stencilBits, c.stencilBits) << c.set;
    // A removed extension cannot be reached through a stale entry point.
    EXPECT_EQ(entry.activeTexture != nullptr, c.multitexture) << c.set;
    EXPECT_EQ(entry.clientActiveTexture != nullptr, c.multitexture) << c.set;
    EXPECT_EQ(entry.lockArrays != nullptr, c.lockArrays) << c.set;
    EXPECT_EQ(entry.unlockArrays != nullptr, c.lockArrays) << c.set;
  }
  // A driver without an extension does not gain it from any set.
  GlCapabilities poor;
  GlEntryPoints none;
  LimitGlCapabilities(GlCapabilityLimits{}, poor, none);
  EXPECT_FALSE(poor.hasDot3 || poor.hasCombine || poor.hasMultitexture || poor.hasLockArrays);
  EXPECT_EQ(poor.stencilBits, 0);
  EXPECT_EQ(none.activeTexture, nullptr);
}
