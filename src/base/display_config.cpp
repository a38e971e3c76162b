/*
 * Holds the one shared display record and turns the --gl-caps text into limits that are then
 * applied to the probed capabilities and entry points. A table pairs each user-visible name with a
 * pointer to its flag in GlCapabilityLimits, so parsing, the help list and "minimal" all walk the
 * same seven entries. LimitGlCapabilities only ever clears capabilities, never sets one.
 */
#include "base/display_config.h"

#include <algorithm>
#include <array>
#include <sstream>

DisplayConfig displayConfig;

void SetDisplaySize(int32_t width, int32_t height) {
  // A reported 0 x 0 or a negative size is stored as 1 x 1.
  displayConfig.windowWidth = std::max<int32_t>(width, 1);
  displayConfig.windowHeight = std::max<int32_t>(height, 1);
}

namespace {

struct CapabilitySetName {
  const char* name;
  // Pointer to a member, so one loop can set any flag through parsed.*flag.
  bool GlCapabilityLimits::*flag;
};

constexpr std::array<CapabilitySetName, 7> kCapabilitySets = {{
    {"no-dot3", &GlCapabilityLimits::noDot3},
    {"no-combine", &GlCapabilityLimits::noCombine},
    {"no-multitexture", &GlCapabilityLimits::noMultitexture},
    {"no-env-add", &GlCapabilityLimits::noEnvAdd},
    {"no-stencil", &GlCapabilityLimits::noStencil},
    {"no-lock-arrays", &GlCapabilityLimits::noLockArrays},
    {"no-separate-specular", &GlCapabilityLimits::noSeparateSpecular},
}};

}  // namespace

std::string GlCapabilitySetNames() {
  std::string names = "all";
  for (const CapabilitySetName& set : kCapabilitySets) names += std::string(", ") + set.name;
  return names + ", minimal";
}

bool ParseGlCapabilitySet(const std::string& text, GlCapabilityLimits& limits, std::string& error) {
  GlCapabilityLimits parsed;
  if (text == "minimal") {
    // parsed starts with every flag false, so "all" skips both branches and keeps it that way.
    for (const CapabilitySetName& set : kCapabilitySets) parsed.*set.flag = true;
  } else if (text != "all") {
    std::istringstream words(text);
    std::string word;
    bool any = false;
    // Splits on commas only, with no trimming: "no-dot3, no-stencil" fails on " no-stencil", and
    // "a,,b" fails on the empty word.
    while (std::getline(words, word, ',')) {
      const auto found = std::find_if(kCapabilitySets.begin(), kCapabilitySets.end(),
                                      [&](const CapabilitySetName& set) { return word == set.name; });
      if (found == kCapabilitySets.end()) {
        error = "unknown capability set \"" + word + "\" (known: " + GlCapabilitySetNames() + ")";
        return false;
      }
      parsed.*found->flag = true;
      any = true;
    }
    // "no-dot3," or an empty text names nothing, which is more likely a slip than a wish.
    if (!any || text.back() == ',') {
      error = "a capability set needs names such as no-dot3, joined by commas";
      return false;
    }
  }
  // limits is written only on success, so a failed parse leaves the caller's earlier limits as
  // they were.
  limits = parsed;
  return true;
}

void LimitGlCapabilities(const GlCapabilityLimits& limits, GlCapabilities& capabilities, GlEntryPoints& entryPoints) {
  // Either flag clears DOT3, as the header says that removing combine removes DOT3 too.
  if (limits.noDot3 || limits.noCombine) capabilities.hasDot3 = false;
  if (limits.noCombine) capabilities.hasCombine = false;
  if (limits.noEnvAdd) capabilities.hasEnvAdd = false;
  if (limits.noSeparateSpecular) capabilities.hasSeparateSpecular = false;
  if (limits.noStencil) capabilities.stencilBits = 0;
  if (limits.noMultitexture) {
    capabilities.hasMultitexture = false;
    entryPoints.clientActiveTexture = nullptr;
    entryPoints.activeTexture = nullptr;
  }
  if (limits.noLockArrays) {
    capabilities.hasLockArrays = false;
    entryPoints.lockArrays = nullptr;
    entryPoints.unlockArrays = nullptr;
  }
}
