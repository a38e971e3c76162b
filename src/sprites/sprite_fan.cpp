// The elliptical fan: a centre fan fills the ellipse inscribed in the sprite's rectangle and four
// corner fans fill the rest; the texture coordinates and colours swim with time.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "data/convert.h"
#include "sprites/sprite_drawing.h"
#include "sprites/sprite_screen.h"

namespace {

// Segments beyond this are finer than a pixel and would only stall the frame.
constexpr int32_t kMaxPatterns = 256;

struct FanFrame {
  const Sprite& sprite;
  int32_t t;
  int32_t n;
  double p;        // speed x t x pi
  double speed;
  double scaling;
  float hw, hh;
  float alpha;
};

void TrackColour(const SplineTrack& track, int64_t t, float alpha) {
  float r = 1, g = 1, b = 1;
  EvaluateTrack(track, static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)), r, g, b);
  glColor4f(r, g, b, alpha);
}

void RimVertex(const FanFrame& f, int32_t i) {
  const double halfN = f.n / 2;
  const double s = f.scaling, p = f.p;
  const int64_t colourTime =
      static_cast<int64_t>(f.t) + RoundHalfEven(1000 * s * (1 + std::sin(kPi * (2 * f.speed * f.t + i) / halfN)));
  const int which = ((i % 3) + 3) % 3;
  TrackColour(f.sprite.cornerColorTracks[1 + which], colourTime, f.alpha);
  if (which == 0) glTexCoord2d(1 - s * (1 + std::sin(1.5 * p)), 1 - s * (1 + std::sin(1.2 * p)));
  else if (which == 1) glTexCoord2d(1 - s * (1 + std::sin(1.1 * p)), s * (1 + std::cos(0.8 * p)));
  else glTexCoord2d(s * (1 + std::cos(2.5 * p)), s * (1 + std::cos(2.2 * p)));
  const double angle = i * kPi / halfN;
  glVertex3d(-f.hw * std::sin(angle), -f.hh * std::cos(angle), 0);
}

void Fan(const FanFrame& f, int k, float cx, float cy, int32_t first, int32_t last) {
  const double s = f.scaling, p = f.p;
  glBegin(GL_TRIANGLE_FAN);
  TrackColour(f.sprite.cornerColorTracks[0], f.t, f.alpha);
  if (k == 0) glTexCoord2d(s * (1 + std::cos(1.9 * p)), 1 - s * (1 + std::sin(0.9 * p)));
  else glTexCoord2d(4 * s * (1 + std::cos(3.3 * p)), 1 - 4 * s * (1 + std::sin(3.1 * p)));
  glVertex2f(cx, cy);
  const int32_t step = last > first ? 1 : -1;
  for (int32_t i = first + step; i != last + step; i += step) RimVertex(f, i);
  glEnd();
}

}  // namespace

void DrawSpriteFan(const Sprite& sprite, int32_t t, bool depth, int32_t patterns, float speed, float scaling) {
  if (patterns < 1) return;  // no rim to draw
  const int32_t n = 12 * std::min(patterns, kMaxPatterns);
  const float hw = 0.5f * FlipFactor(sprite.flipX) * sprite.width, hh = 0.5f * FlipFactor(sprite.flipY) * sprite.height;
  const SpriteScreenState state = BeginSpriteScreen(sprite, t, depth);
  const FanFrame f{sprite, t, n, speed * static_cast<double>(t) * kPi, speed, scaling, hw, hh, CurrentAlpha(state)};
  Fan(f, 0, 0, 0, n + 1, 0);
  Fan(f, 1, -hw, -hh, -1, n / 4);
  Fan(f, 2, -hw, hh, n / 4 - 1, n / 2);
  Fan(f, 3, hw, hh, n / 2 - 1, 3 * n / 4);
  Fan(f, 4, hw, -hh, 3 * n / 4 - 1, n);
  EndSpriteScreen(state);
}
