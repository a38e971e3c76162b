#include "sequence/gl_commands.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/display_config.h"
#include "base/sequence_format.h"
#include "data/convert.h"
#include "data/random.h"
#include "gl/blend_presets.h"
#include "gl/gl_save.h"
#include "gl/screen_copy.h"
#include "gl/unit_view.h"
#include "textures/materials.h"


namespace {


void SetDepthFunc(int32_t value) {
  switch (value) {
    case -1: glDepthFunc(GL_LEQUAL); break;
    case 0: glDepthFunc(GL_ALWAYS); break;
    case 1: glDepthFunc(GL_GEQUAL); break;
    default: break;
  }
}

void SetBlendFunc(int32_t value) {
  if (const std::optional<BlendFactors> factors = TimelineBlendPreset(value)) glBlendFunc(factors->src, factors->dst);
}

void SetStencil(int32_t value) {
  switch (value) {
    case 0:  // write the mask
      MaskUseSet(playerState.stencilMask, StencilUse::Writing);
      glDisable(GL_BLEND);
      glDisable(GL_LIGHTING);
      glDisable(GL_TEXTURE_2D);
      glDepthMask(GL_FALSE);
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_STENCIL_TEST);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, ~0u);
      glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
      break;
    case 1:  // draw inside the mask
      MaskUseSet(playerState.stencilMask, StencilUse::Testing);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 0, ~0u);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glEnable(GL_TEXTURE_2D);
      glDepthMask(GL_TRUE);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_STENCIL_TEST);
      break;
    case -1:  // masking off
      MaskUseSet(playerState.stencilMask, StencilUse::Off);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glEnable(GL_TEXTURE_2D);
      glDepthMask(GL_TRUE);
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_STENCIL_TEST);
      break;
    default: break;
  }
}

void SetStipple(int32_t value) {
  if (value == 0) {
    glDisable(GL_POLYGON_STIPPLE);
    return;
  }
  if (value != 1 && value != -1) return;
  if (value == -1)
    for (uint8_t& byte : playerState.stipplePattern) byte = static_cast<uint8_t>(RandomInt(256));
  glEnable(GL_POLYGON_STIPPLE);
  glPolygonStipple(playerState.stipplePattern.data());
}

void SetClear(int32_t value) {
  GLbitfield mask = 0;
  if (value & 1) mask |= GL_COLOR_BUFFER_BIT;
  if (value & 2) mask |= GL_DEPTH_BUFFER_BIT;
  if (value & 4) mask |= GL_STENCIL_BUFFER_BIT;
  glClear(mask);
  if (value & 4) MaskCleared(playerState.stencilMask);
}

void RestoreViewport(PlayState& state) {
  glViewport(state.savedViewport[0], state.savedViewport[1], state.savedViewport[2],
             state.savedViewport[3]);
  state.viewportSet = false;
}

// After its one-time snapshot a GRAB reads a constant TIMEPOS as 0 (still limited by the
// parameter's min and max), so it takes the snapshot once; a keyed TIMEPOS goes on as keyed.
float GrabTimePos(const CommandContext& context) {
  const EffectParam* param = context.Find("TIMEPOS");
  if (param == nullptr) return 0;
  if (param->mode == kParamConstant && playerState.grabSnapshotsTaken.contains(&context.effect))
    return ClampToParam(*param, 0);
  return context.Number("TIMEPOS");
}

}  // namespace


void GlFullScreenPoly(const CommandContext& context) {
  const float r = context.Number("R"), g = context.Number("G"), b = context.Number("B"),
              a = context.Number("A");
  const GlSave saved(kSaveColor);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glColor4f(r, g, b, a);
  DrawUnitQuad();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  saved.Restore();
}

void GlClearColor(const CommandContext& context) {
  glClearColor(context.Number("R"), context.Number("G"), context.Number("B"), context.Number("A"));
}

void GlState(const CommandContext& context) {
  const std::string name = context.Text("NAME");
  const float value = context.Number("VALUE");
  const int32_t v = RoundHalfEven(value);
  if (name == "DEPTHFUNC") SetDepthFunc(v);
  else if (name == "BLEND") {
    if (v == 0) glDisable(GL_BLEND);
    else if (v == 1) glEnable(GL_BLEND);
  } else if (name == "BLENDFUNC") SetBlendFunc(v);
  else if (name == "ALPHA") glColor4f(1, 1, 1, value);
  else if (name == "CLEAR") SetClear(v);
  else if (name == "STENCIL") SetStencil(v);
  else if (name == "STIPPLE") SetStipple(v);
}

void GlViewport(const CommandContext& context) {
  if (!context.topLevel) return;
  float x = context.Number("X"), y = context.Number("Y"), dx = context.Number("DX"),
        dy = context.Number("DY");
  PlayState& state = context.state;
  if (state.viewportSet) {
    if (x <= 0 || y <= 0 || dx <= 0 || dy <= 0) RestoreViewport(state);
    return;
  }
  const float windowWidth = static_cast<float>(displayConfig.windowWidth);
  const float windowHeight = static_cast<float>(displayConfig.windowHeight);
  if (x < 0 || y < 0 || dx < 0 || dy < 0) {
    x *= -windowWidth;
    dx *= -windowWidth;
    y *= -windowHeight;
    dy *= -windowHeight;
  }
  glGetIntegerv(GL_VIEWPORT, state.savedViewport);
  const float maxSize = static_cast<float>(displayConfig.textureSettings.maxTextureSize);
  if (RoundHalfEven(dx) > displayConfig.textureSettings.maxTextureSize) dx = maxSize;
  if (RoundHalfEven(dy) > displayConfig.textureSettings.maxTextureSize) dy = maxSize;
  if (RoundHalfEven(x + dx) > windowWidth) dx = windowWidth - x;
  if (RoundHalfEven(y + dy) > windowHeight) dy = windowHeight - y;
  glViewport(RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(dx), RoundHalfEven(dy));
  state.viewportSet = true;
}

void GlGrab(const CommandContext& context) {
  const std::string name = context.Text("NAME");
  float x = context.Number("X"), y = context.Number("Y");
  const float timePos = GrabTimePos(context);
  const int32_t range1 = context.Integer("RANGE1"), range2 = context.Integer("RANGE2");
  // Without a material of that name there is nowhere to copy to: no copy and no snapshot, but a
  // VIEWPORT ... GRAB pair still returns to the full window.
  const int32_t material = FindMaterial(name);
  const GLuint texture = material >= 0 ? materialTable.materials[material].texture : 0;
  const float maxSize = static_cast<float>(displayConfig.textureSettings.maxTextureSize);
  x = std::min({x, maxSize, static_cast<float>(displayConfig.windowWidth)});
  y = std::min({y, maxSize, static_cast<float>(displayConfig.windowHeight)});
  const int32_t width = RoundHalfEven(x), height = RoundHalfEven(y);
  PlayState& state = context.state;
  if (timePos < 0) {
    if (texture != 0 && !playerState.drawingAhead) CopyScreenToTexture(0, 0, width, height, texture);
    if (context.topLevel && state.viewportSet) RestoreViewport(state);
    return;
  }
  if (timePos == 0 || !context.topLevel || texture == 0) return;
  glGetIntegerv(GL_VIEWPORT, state.savedViewport);
  glViewport(0, 0, width, height);
  state.viewportSet = true;
  const int32_t snapshotFrame = RoundHalfEven(static_cast<double>(timePos) * 60);
  const bool inTimeline = snapshotFrame <= context.sequence.endFrame;
  const int32_t frame = inTimeline ? snapshotFrame : context.frame;
  PlaySequence(context.sequence, frame, frame, PlayLevel::Nested, range1, range2);
  if (!playerState.drawingAhead) CopyScreenToTexture(0, 0, width, height, texture);
  RestoreViewport(state);
  if (inTimeline) playerState.grabSnapshotsTaken.insert(&context.effect);
}
