// Procedural fillings of a grid sprite's texture coordinates and colours: plasma, screen mapping,
// swirl, tunnel and radial wave.
#include <GL/gl.h>

#include <cmath>

#include "base/constants.h"
#include "base/display_config.h"
#include "sprites/sprite_drawing.h"
#include "textures/materials.h"

namespace {

struct ShapeFrame {
  const GridShapeParams& e;
  double p;   // t x speed x pi
  float a0;   // current alpha
};

std::array<float, 4> PatternColour(const ShapeFrame& f, double s, double v) {
  const GridShapeParams& e = f.e;
  const double p = f.p;
  return {static_cast<float>((1 - e.r) + e.r * 0.5 * (std::cos(1.2 * s + 1.2 * p) + std::cos(1.4 * v + 0.75 * p))),
          static_cast<float>((1 - e.g) + e.g * 0.5 * (std::sin(1.8 * s + 0.8 * p) + std::sin(1.3 * v + 1.05 * p))),
          static_cast<float>((1 - e.b) + e.b * 0.5 * (std::sin(1.1 * s + p) + std::cos(1.2 * v + 1.15 * p))),
          static_cast<float>(((1 - e.a) + e.a * 0.5 * (std::cos(1.5 * s + 1.3 * p) + std::sin(1.6 * v + 0.85 * p))) *
                             f.a0)};
}

void SetVertex(Sprite& sprite, size_t at, double s, double v) {
  sprite.gridTexCoords[at] = {static_cast<float>(s), static_cast<float>(v)};
}

void Plasma(Sprite& sprite, const ShapeFrame& f) {
  const int32_t c = sprite.gridColumns, rw = sprite.gridRows;
  for (int32_t j = 0; j < rw; ++j) {
    for (int32_t i = 0; i < c; ++i) {
      const double u = static_cast<double>(i) / (c - 1), w = static_cast<double>(j) / (rw - 1), p = f.p;
      const size_t at = static_cast<size_t>(j) * c + i;
      SetVertex(sprite, at, u + f.e.x * (std::sin(1.1 * u + 1.1 * p) + std::sin(1.6 * w + p)),
                w + f.e.y * (std::cos(1.3 * w + 0.9 * p) + std::cos(1.5 * u + 1.25 * p)));
      sprite.gridColors[at] = PatternColour(f, u, w);
    }
  }
}

void ScreenMapping(Sprite& sprite, const ShapeFrame& f, bool rescale) {
  const int ww = displayConfig.windowWidth, wh = displayConfig.windowHeight;
  int tw = 0, th = 0;
  ScreenCanvasSize(tw, th);
  if (tw <= 0 || th <= 0) return;
  const double sx = static_cast<double>(ww) / tw, sy = static_cast<double>(wh) / th;
  const int32_t c = sprite.gridColumns, rw = sprite.gridRows;
  for (int32_t j = 0; j < rw; ++j) {
    for (int32_t i = 0; i < c; ++i) {
      const size_t at = static_cast<size_t>(j) * c + i;
      auto& st = sprite.gridTexCoords[at];
      if (rescale) {
        SetVertex(sprite, at, st[0] * sx, st[1] * sy);
        continue;
      }
      SetVertex(sprite, at, i * sx / (c - 1), j * sy / (rw - 1));
      sprite.gridColors[at] = {1, 1, 1, f.a0};
    }
  }
}

void Swirl(Sprite& sprite, const ShapeFrame& f) {
  const int32_t c = sprite.gridColumns, rw = sprite.gridRows;
  const double p = f.p;
  const double cx = (c / 2) * (f.e.x * std::sin(0.888 * p) + 1), cy = (rw / 2) * (f.e.y * std::cos(0.666 * p) + 1);
  const double z = 0.5 * (cx + cy), k = (0.5 - std::cos(0.75 * p)) * 400;
  const double u = 1 / (std::sqrt(2.0 * c * rw) * (2 - std::sin(p)) * 400);
  for (int32_t j = 0; j < rw; ++j) {
    for (int32_t i = 0; i < c; ++i) {
      const double dx = i - cx, dy = j - cy, d = z - std::sqrt(dx * dx + dy * dy), a = d * k * d * u;
      const double s = (cx + dx * std::cos(a) - dy * std::sin(a)) / c, v = (cy + dx * std::sin(a) + dy * std::cos(a)) / rw;
      const size_t at = static_cast<size_t>(j) * c + i;
      SetVertex(sprite, at, s, v);
      sprite.gridColors[at] = PatternColour(f, s, v);
    }
  }
}

void Tunnel(Sprite& sprite, const ShapeFrame& f) {
  const int32_t c = sprite.gridColumns, rw = sprite.gridRows;
  const double p = f.p;
  const double cx = (c / 2) * (f.e.x * std::sin(0.888 * p) + 1), cy = (rw / 2) * (f.e.y * std::cos(0.666 * p) + 1);
  const double u = 0.25 * (c + rw) / 6.2831853072, k = c * (1.25 - std::sin(p)) * rw * 0.05, dd = 0.25 * (c + rw);
  double s = cx / c, v = cy / rw;
  for (int32_t j = 0; j < rw; ++j) {
    for (int32_t i = 0; i < c; ++i) {
      const double dy = std::fabs(j - cy), dx = std::fabs(i - cx), q = dx * dx + dy * dy;
      const double fade = q < 16 ? 0.25 * std::sqrt(q) : 1.0;
      if (dx != 0) {
        const double e = std::atan(dy / dx);
        s = (cy + 2 * (u * e + dd)) / c;
        v = (cx + 2 * std::fabs(std::cos(e) * k / dx)) / rw;
      }
      const size_t at = static_cast<size_t>(j) * c + i;
      SetVertex(sprite, at, s, v);
      std::array<float, 4> colour = PatternColour(f, s, v);
      for (int n = 0; n < 3; ++n) colour[n] = static_cast<float>(colour[n] * fade);
      sprite.gridColors[at] = colour;
    }
  }
}

void RadialWave(Sprite& sprite, const ShapeFrame& f) {
  const int32_t c = sprite.gridColumns, rw = sprite.gridRows;
  const double p = f.p;
  const double cx = 4.0 * c * f.e.x * std::sin(0.888 * p), cy = 4.0 * rw * f.e.y * std::cos(0.666 * p);
  const double u = kPi * (3.5 - 0.3333 * std::sin(p)) / (0.5 * (rw + c));
  for (int32_t j = 0; j < rw; ++j) {
    const double z = std::exp(((rw / 2) - std::abs((rw / 2) - j) + 0.06 * cx + 0.08 * cy) * u);
    for (int32_t i = 0; i < c; ++i) {
      const double a = (i + 0.07 * cy + 0.09 * cx) * u;
      const double s = 0.25 * (cx + (c / 2) + z * std::cos(a)) / c, v = 0.25 * (cy + (rw / 2) + z * std::sin(a)) / rw;
      const size_t at = static_cast<size_t>(j) * c + i;
      SetVertex(sprite, at, s, v);
      sprite.gridColors[at] = PatternColour(f, s, v);
    }
  }
}

}  // namespace

void ShapeSpriteGrid(Sprite& sprite, int32_t t, const GridShapeParams& params) {
  if (sprite.gridColumns < kMinGridSize || sprite.gridRows < kMinGridSize) return;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  const ShapeFrame f{params, static_cast<double>(t) * params.speed * kPi, colour[3]};
  switch (params.style) {
    case 0: Plasma(sprite, f); break;
    case 1: ScreenMapping(sprite, f, false); break;
    case 2: ScreenMapping(sprite, f, true); break;
    case 3: Swirl(sprite, f); break;
    case 4: Tunnel(sprite, f); break;
    case 5: RadialWave(sprite, f); break;
    default: break;
  }
}
