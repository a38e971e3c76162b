/*
 * Draws one scene per call. It sets the ambient light, light colours and fog, places the camera,
 * moves the lights and draws the terrain. It then steps the soft bodies and runs, in order, the
 * opaque pass, shadows, the blended pass, particles, flares and the refraction pass. The opaque
 * pass reports in PassNeeds whether the blended and refraction passes have anything to draw; when
 * they do not, they are skipped. A GlSave of colour and blending, taken at the start, is restored
 * before each object draw of the opaque and refraction passes and again at the end.
 */
#include "render/render_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "data/convert.h"
#include "gl/gl_save.h"
#include "render/draw_object.h"
#include "render/fur_shells.h"
#include "render/light_flares.h"
#include "render/particle_drawing.h"
#include "render/scene_targets.h"
#include "render/shadow_volumes.h"
#include "render/terrain_mesh.h"
#include "render/transforms.h"
#include "scene/budgets.h"
#include "scene/particle_system.h"
#include "scene/scene_tables.h"
#include "scene/soft_body.h"

namespace {


bool SceneLit(const Scene& scene) { return scene.lightingEnabled && LightCount(scene) > 0; }

void SetLightColors(const Scene& scene, int32_t time) {
  if (!SceneLit(scene)) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  static constexpr GLfloat kBlack[4] = {0, 0, 0, 1};
  static constexpr GLfloat kWhite[4] = {1, 1, 1, 1};
  for (int32_t i = 0; i < LightCount(scene); ++i) {
    const SceneLight& light = scene.lights[i];
    // The diffuse colour pulses. pulse = sin((pulsePhase + time) x pi x pulseFrequency) x
    // pulseAmplitude is added to each channel and clamped to 0..1, so a red of 0.9 gives 1.0 with
    // a pulse of 0.3 and 0.6 with -0.3. Light i drives GL light unit i.
    const float pulse = std::sin((light.pulsePhase + static_cast<float>(time)) * kPiFloat * light.pulseFrequency) *
                        light.pulseAmplitude;
    GLfloat diffuse[4] = {0, 0, 0, 1};
    for (int c = 0; c < 3; ++c) diffuse[c] = std::clamp(light.color[c] + pulse, 0.0f, 1.0f);
    glEnable(GL_LIGHT0 + i);
    glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0 + i, GL_AMBIENT, kBlack);
    glLightfv(GL_LIGHT0 + i, GL_SPECULAR, kWhite);
  }
}

void SetFog(const Scene& scene) {
  if (!scene.fogEnabled) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  const GLfloat color[4] = {scene.fogColor[0], scene.fogColor[1], scene.fogColor[2], 1};
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_DENSITY, scene.fogDensity);
  glFogf(GL_FOG_START, scene.fogStart);
  glFogf(GL_FOG_END, scene.fogEnd);
}

bool NeedsObjectSpaceLights(const SceneObject& object) {
  return object.bumpMapOn || object.toonOn || object.castsShadow;
}

// The clone offset is a scene-space translation applied before the object's own transform; a
// flexOn object gets only the offset. The push and pop leave the modelview matrix as the caller
// had it.
void DrawTransformed(Scene& scene, int32_t i, int32_t time, Vec3 offset, const ObjectLights& lights) {
  glPushMatrix();
  glTranslatef(offset.x, offset.y, offset.z);
  if (!scene.objects[i].flexOn) ApplyObjectTransform(scene, i, time, PivotUse::WithPivot, TransformDirection::ObjectToScene);
  DrawObject(scene.objects[i], scene, time, lights);
  glPopMatrix();
}

// Any negative count (NaN and -inf round to the least integer) draws no clone at all, so -1 is as
// far down as a count needs to go, and the loops below can negate it.
int32_t CloneCount(float count) { return std::clamp(RoundHalfEven(count), -1, kMaxCopyCount); }

// Counts 6, 6, 6 give 13 x 13 x 13 = 2197 draws, computed in 64 bits. A count of -1 on any axis
// gives 0, which matches DrawClones, whose loop over that axis then never runs.
int64_t Clones(int32_t nx, int32_t ny, int32_t nz) {
  if (nx < 0 || ny < 0 || nz < 0) return 0;
  return (2 * int64_t{nx} + 1) * (2 * int64_t{ny} + 1) * (2 * int64_t{nz} + 1);
}

// Clones x faces within the production's budget: the widest axis gives up clones first, and the
// object itself is always drawn.
void FitCloneBudget(const Scene& scene, const SceneObject& object, int32_t& nx, int32_t& ny, int32_t& nz) {
  // Trace: counts 2, 2, 2 make 125 draws. With 30 allowed, x drops to 1 (75), then y, which wins
  // its tie with z (45), then z (27). Because allowed is at least 1 and counts 0, 0, 0 make
  // exactly 1 draw, the loop always ends.
  if (Clones(nx, ny, nz) <= 1) return;
  const int64_t fit = CopiesWithinFaceBudget(Clones(nx, ny, nz), object.faceCount, "COPY", scene.name, object.name);
  const int64_t allowed = std::max<int64_t>(fit, 1);
  while (Clones(nx, ny, nz) > allowed) {
    int32_t& widest = nx >= ny && nx >= nz ? nx : ny >= nz ? ny : nz;
    --widest;
  }
}

// The object and its COPY clones, x outermost and z innermost; with copyFit each clone shows its
// own part of the texture.
void DrawClones(Scene& scene, int32_t i, int32_t time, const GlSave& saved) {
  const SceneObject& object = scene.objects[i];
  const Vec3 count = object.copyCount;
  int32_t nx = CloneCount(count.x), ny = CloneCount(count.y), nz = CloneCount(count.z);
  FitCloneBudget(scene, object, nx, ny, nz);
  const float fit = object.copyFit;
  // Per axis, the texture is split into 2 x count + 1 cells, taken from the keyed counts; each
  // clone below moves the texture matrix onto its own cell.
  if (fit != 0) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glScalef(fit / (2 * count.x + 1), fit / (2 * count.y + 1), fit / (2 * count.z + 1));
  }
  // Offsets are measured in box extents: with a spacing of 1.5 and an x extent of 2, clone cx = 1
  // sits 3 units along x.
  const Vec3 extent = object.boxCorners[7] - object.boxCorners[0];
  ObjectLights lights{};
  for (int32_t cx = -nx; cx <= nx; ++cx)
    for (int32_t cy = -ny; cy <= ny; ++cy)
      for (int32_t cz = -nz; cz <= nz; ++cz) {
        if (fit != 0) {
          glPushMatrix();
          glTranslatef(count.x + static_cast<float>(cx), count.y - static_cast<float>(cy) + 1,
                       count.z + static_cast<float>(cz));
          glMatrixMode(GL_MODELVIEW);
        }
        const Vec3 offset{object.copySpacing.x * static_cast<float>(cx) * extent.x,
                          object.copySpacing.y * static_cast<float>(cy) * extent.y,
                          object.copySpacing.z * static_cast<float>(cz) * extent.z};
        // Lights are recomputed for each clone, because its offset moves it relative to them. The
        // saved colour and blending are restored so that no clone inherits state from the previous
        // draw.
        if (NeedsObjectSpaceLights(object)) ComputeObjectSpaceLights(scene, i, time, offset, lights);
        saved.Restore();
        DrawTransformed(scene, i, time, offset, lights);
        if (fit != 0) {
          glMatrixMode(GL_TEXTURE);
          glPopMatrix();
        }
      }
  if (fit != 0) {
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
}

struct PassNeeds {
  bool blended = false;
  bool refraction = false;
};

// Blended, refract-mapped and dummy objects wait for later passes. A fur object draws its base
// mesh here and flags the blended pass for its shells.
PassNeeds OpaquePass(Scene& scene, int32_t time, const GlSave& saved) {
  PassNeeds needs;
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const SceneObject& object = scene.objects[i];
    if (object.blended) needs.blended = true;
    if (object.refractMapOn) needs.refraction = true;
    if (object.blended || object.refractMapOn || object.dummy) continue;
    if (object.furOn) needs.blended = true;
    DrawClones(scene, static_cast<int32_t>(i), time, saved);
  }
  return needs;
}

// Blended objects are drawn once here, without COPY clones, with their own blend factors, no depth
// writes and no face culling. Fog stays off when the source factor is GL_ONE. Afterwards culling
// and depth writes are left on, and blending, fog and lighting off.
void BlendedPass(Scene& scene, int32_t time, const GlSave& saved) {
  if (SceneLit(scene)) glEnable(GL_LIGHTING);
  ObjectLights lights{};
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const SceneObject& object = scene.objects[i];
    const int32_t index = static_cast<int32_t>(i);
    if (object.dummy) continue;
    if (object.furOn) {
      // The base mesh was drawn in the opaque pass; a culled object grows no shells.
      if (!object.visible) continue;
      glColor4fv(saved.color);
      DrawFurShells(scene, index, time, lights);
      continue;
    }
    if (!object.blended) continue;
    // A blended caster prepares its shadow faces here too, so it needs the lights in its space.
    if (NeedsObjectSpaceLights(object)) ComputeObjectSpaceLights(scene, index, time, {}, lights);
    glColor4fv(saved.color);
    glEnable(GL_BLEND);
    glBlendFunc(object.blendSrc, object.blendDst);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    scene.fogEnabled && object.blendSrc != GL_ONE ? glEnable(GL_FOG) : glDisable(GL_FOG);
    DrawTransformed(scene, index, time, {}, lights);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
}

// Runs after particles and flares, so they are already in the window when refract-mapped objects
// draw. Here only bump and toon need the lights in object space.
void RefractionPass(Scene& scene, int32_t time, const GlSave& saved) {
  if (SceneLit(scene)) glEnable(GL_LIGHTING);
  ObjectLights lights{};
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const SceneObject& object = scene.objects[i];
    if (!object.refractMapOn || object.dummy) continue;
    const int32_t index = static_cast<int32_t>(i);
    if (object.bumpMapOn || object.toonOn) ComputeObjectSpaceLights(scene, index, time, {}, lights);
    saved.Restore();
    DrawTransformed(scene, index, time, {}, lights);
  }
  glDisable(GL_LIGHTING);
}

// Systems named like a light move with it before their particles step on.
void MoveParticles(Scene& scene, int32_t steps) {
  FindFollowedLights(scene);
  for (ParticleSystem& system : scene.particleSystems) {
    if (const SceneLight* light = FollowedLightOf(scene, system)) FollowLight(system, *light);
    UpdateParticleSystem(system, steps);
  }
}

}  // namespace

void RenderScene(Scene& scene, int32_t time, int32_t previousTime) {
  // Each object starts from the colour and blending the scene found, and the scene leaves them so.
  const GlSave saved(kSaveColor | kSaveBlend);
  const GLfloat ambient[4] = {scene.ambient[0], scene.ambient[1], scene.ambient[2], 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Every light unit is switched off first, because SetLightColors enables only as many as this
  // scene has; extra lights left by an earlier scene would otherwise stay on.
  for (int i = 0; i < kMaxSceneLights; ++i) glDisable(GL_LIGHT0 + i);
  SetLightColors(scene, time);
  SetFog(scene);

  // COPY clones with copyFit change the texture matrix, so it starts from identity.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetupCamera(scene, time);
  glPushMatrix();
  // The difference is taken in 64 bits and clamped, since time INT32_MAX with previousTime -1
  // would overflow in 32 bits. A backward jump gives negative steps; particles move only when time
  // went forward.
  const int64_t elapsed = static_cast<int64_t>(time) - previousTime;
  const int32_t steps = static_cast<int32_t>(std::clamp<int64_t>(elapsed, INT32_MIN, INT32_MAX));
  UpdateLights(scene, time, steps);
  glPopMatrix();
  // Receiver collection restarts before anything draws. A drawn terrain marks the receivers
  // unbounded, so shadow volumes are not cut off at the objects' box.
  ResetShadowReceivers();
  const auto& terrains = sceneTables.terrainTable;
  if (scene.terrainIndex >= 0 && static_cast<size_t>(scene.terrainIndex) < terrains.size() &&
      scene.cameraIndex >= 0 && static_cast<size_t>(scene.cameraIndex) < scene.cameras.size()) {
    DrawTerrain(sceneTables.terrainTable[scene.terrainIndex], time, scene.cameras[scene.cameraIndex]);
    MarkShadowReceiversUnbounded();
    saved.Restore();
  }
  SimulateSoftBodies(scene, time, previousTime);

  const PassNeeds needs = OpaquePass(scene, time, saved);
  glDisable(GL_FOG);
  // Shadows come after the opaque pass, which drew the receivers, and before the blended objects.
  if (scene.shadows) DrawShadowPass(scene, time);
  if (needs.blended) BlendedPass(scene, time, saved);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  if (previousTime < time) MoveParticles(scene, steps);
  glPushMatrix();
  DrawParticleSystems(scene);
  glPopMatrix();
  glPushMatrix();
  DrawLightFlares(scene, time, steps);
  glPopMatrix();
  if (needs.refraction) RefractionPass(scene, time, saved);
  saved.Restore();
}
