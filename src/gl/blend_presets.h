// The timeline's blend presets: the numbers its BLENDFUNC values name, shared by the GL-state
// command and the particle systems of a scene.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <iterator>
#include <optional>

struct BlendFactors {
  GLenum src;
  GLenum dst;
};

// Presets 0 to 4; nothing for any other number (the caller then keeps what it has).
inline std::optional<BlendFactors> TimelineBlendPreset(int32_t preset) {
  static constexpr BlendFactors kPresets[] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                              {GL_SRC_ALPHA, GL_ONE},
                                              {GL_ONE, GL_ONE},
                                              {GL_DST_COLOR, GL_SRC_COLOR},
                                              {GL_SRC_ALPHA, GL_SRC_COLOR}};
  if (preset < 0 || preset >= static_cast<int32_t>(std::size(kPresets))) return std::nullopt;
  return kPresets[preset];
}
