/*
 * Draws fur as a stack of shells. DrawFurShells swaps the fur texture and environment into the
 * object, limits the shell count by the face budget, and, for a soft body, stores the current
 * shape in the history ring. Then, for each shell, it sets a colour and alpha, scales the bend
 * offset, and draws the object once through SoftBodyShell (an older shape, scaled about the box
 * centre) or TrackShell (an earlier track time, pulled back). Afterwards it restores the object's
 * vertices, offset, scale and texture, and restores the saved GL state.
 */
#include "render/fur_shells.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/constants.h"
#include "data/convert.h"
#include "render/draw_object.h"
#include "render/pass_state.h"
#include "scene/budgets.h"

namespace {

// The result is always in [0, length), even for a negative index: -1 with length 5 gives 4. length
// must be positive.
int32_t Wrap(int64_t index, int32_t length) {
  const int64_t wrapped = index % length;
  return static_cast<int32_t>(wrapped < 0 ? wrapped + length : wrapped);
}

// Copies a shape of count vertices, never beyond either array.
void CopyShape(const std::vector<Vec3>& from, std::vector<Vec3>& to, int32_t count) {
  // A negative count copies nothing.
  const size_t n = std::min({from.size(), to.size(), static_cast<size_t>(std::max(count, 0))});
  std::copy_n(from.begin(), n, to.begin());
}

void SoftBodyShell(Scene& scene, SceneObject& object, const FurHistory& history, int32_t k, int32_t n,
                   int32_t layers, float g, int32_t time, const ObjectLights& lights) {
  // Overwrites the current vertices with an older shape; DrawFurShells copies the newest shape
  // back after the loop.
  if (history.length > 0) CopyShape(object.vertexFrames[FurHistorySlot(object, history, k, n, layers, time)],
                                    object.vertices, object.vertexCount);
  const Vec3 c0 = object.boxCorners[0];
  const Vec3 c7 = object.boxCorners[7];
  if (!(object.furOffset == Vec3{})) BendFurShell(c7, object.furOffset);
  // Scales about the box centre, so the shell grows evenly around the object: g = 0.1 makes it 10%
  // larger.
  const Vec3 c = c0 + (c7 - c0) * 0.5f;
  glTranslatef(c.x, c.y, c.z);
  glScalef(1 + g, 1 + g, 1 + g);
  glTranslatef(-c.x, -c.y, -c.z);
  DrawObject(object, scene, time, lights);
}

Vec3 PositionAt(const SceneObject& object, int32_t time) {
  Vec3 p;
  EvaluateTrack(object.positionTrack, time, p.x, p.y, p.z);
  return p;
}

void TrackShell(Scene& scene, int32_t i, int32_t k, int32_t n, int32_t time, const ObjectLights& lights) {
  SceneObject& object = scene.objects[i];
  const int32_t d = FurLayerTime(object, k, n, time);
  // A shell that would show a time before the start shows frame 0 with no pull.
  if (d < 0) {
    ApplyObjectTransform(scene, i, 0, PivotUse::WithPivot, TransformDirection::ObjectToScene);
    DrawObject(object, scene, 0, lights);
    return;
  }
  // The shell shows the object at the earlier time, pulled three quarters of the way back.
  const Vec3 pull = (PositionAt(object, time) - PositionAt(object, d)) * 0.75f;
  glTranslatef(pull.x, pull.y, pull.z);
  ApplyObjectTransform(scene, i, d, PivotUse::WithPivot, TransformDirection::ObjectToScene);
  DrawObject(object, scene, d, lights);
}

void SetShellState(const Scene& scene) {
  scene.fogEnabled ? glEnable(GL_FOG) : glDisable(GL_FOG);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void SwapFurTexture(SceneObject& object) {
  std::swap(object.texture, object.furTexture);
  std::swap(object.textureEnv, object.furEnv);
}

}  // namespace

FurHistory AdvanceFurHistory(SceneObject& object, int32_t layers) {
  // With furTime 30 and 8 layers, wanted = 4 slots.
  const int32_t wanted = RoundHalfEven(static_cast<double>(object.furTime) * layers / 60.0);
  const int32_t filled = static_cast<int32_t>(std::min<size_t>(object.vertexFrames.size(), kMaxVertexFrames));
  if (filled == 0) return {};
  FurHistory history;
  // At least 1, so Wrap never takes a zero length.
  history.length = std::clamp(wanted, 1, filled);
  history.newest = Wrap(object.furHistoryIndex, history.length);
  std::vector<Vec3>& slot = object.vertexFrames[history.newest];
  // Grows the slot so that it can hold the whole current shape.
  if (slot.size() < static_cast<size_t>(std::max(object.vertexCount, 0))) slot.resize(object.vertexCount);
  CopyShape(object.vertices, slot, object.vertexCount);
  // The next frame writes the following slot, overwriting the oldest.
  object.furHistoryIndex = Wrap(int64_t{history.newest} + 1, history.length);
  return history;
}

int32_t FurHistorySlot(const SceneObject& object, const FurHistory& history, int32_t k, int32_t n, int32_t layers,
                       int32_t time) {
  const double sway = 0.25 * std::sin((object.furTime * k / n + time) * kPi * 0.006) + 0.75;
  // sway lies between 0.5 and 1. With k = n, 8 layers, furTime 30 and sway 1, y = 4, so the
  // outermost shell shows the shape four frames back.
  const double y = static_cast<double>(k) * layers * object.furTime * sway / (n * 60.0);
  return Wrap(int64_t{object.furHistoryIndex} - RoundHalfEven(y), history.length);
}

int32_t FurShellCount(const SceneObject& object) {
  // With furLodFactor 0.5 and 30 layers, 15 shells are drawn.
  return std::min(RoundHalfEven(static_cast<double>(object.furLodFactor) * object.furLayers), kMaxFurShells);
}

int32_t FurLayerTime(const SceneObject& object, int32_t k, int32_t n, int32_t time) {
  const double t = static_cast<double>(k) / n;
  const double laxity = object.furTime;
  // The product ranges from about 0.5 to 1.67, so the lag of each shell wavers over time.
  const double sway = (1 + 0.25 * std::sin((laxity * k / n + time) * kPi * 0.01)) *
                      (1 + 0.3333 * std::cos((laxity * 0.25 * k / n + time) * kPi * 0.007));
  // Outer shells (larger k) lag further behind time.
  return RoundHalfEven(time - t * laxity * sway);
}

void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t time, const ObjectLights& lights) {
  SceneObject& object = scene.objects[objectIndex];
  const GlSave saved(kEffectPassSave);
  SwapFurTexture(object);
  const Vec3 offset = object.furOffset;
  const int32_t layers = object.furLayers;
  const int32_t n = static_cast<int32_t>(
      CopiesWithinFaceBudget(FurShellCount(object), object.faceCount, "FURMAP shells", scene.name, object.name));
  const FurHistory history = object.flexOn ? AdvanceFurHistory(object, layers) : FurHistory{};
  SetShellState(scene);
  for (int32_t k = 1; k <= n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    // Brightness rises from 0.25 to 1 toward the outermost shell. Alpha falls to furTipAlpha at t
    // = 1: with t = 0.5 and a tip of 0.2, alpha = 0.25 × 0.8 + 0.2 = 0.4.
    const float b = 0.25f + 0.75f * t * t;
    glColor4f(b, b, b, (1 - t) * (1 - t) * (1 - object.furTipAlpha) + object.furTipAlpha);
    object.furOffset = offset * t;
    const float g = std::sqrt(t) * object.furLength;
    object.furShellScale = {g, g, g};
    // Each shell's translations and scale stay inside its own push and pop, so they do not
    // accumulate.
    glPushMatrix();
    if (object.flexOn) {
      SoftBodyShell(scene, object, history, k, n, layers, g, time, lights);
    } else {
      TrackShell(scene, objectIndex, k, n, time, lights);
    }
    glPopMatrix();
  }
  // The newest shape goes back, whatever shell was drawn last.
  if (history.length > 0) CopyShape(object.vertexFrames[history.newest], object.vertices, object.vertexCount);
  object.furOffset = offset;
  object.furShellScale = {};
  SwapFurTexture(object);
  // Restores the state that kEffectPassSave saved, after the shell state and per-shell colours.
  saved.Restore();
}
