// The SCENE3D sub-commands, given the parameter values the player has already read. Each acts on
// every record its targets hold (render/scene_targets.h: FindSceneTargets with the kind of record
// it changes, FindDrawnScenes for RENDER), found once by the caller and kept while the names hold.
#pragma once

#include <cstdint>

#include "render/scene_targets.h"
#include "scene/scene_records.h"

struct SceneFogArgs {
  bool enable = false;
  float r = 0, g = 0, b = 0;
  float start = 0, end = 0, density = 0;
};
struct SceneCameraArgs {
  float zScale = 0;
};
struct SceneLightArgs {
  float r = 0, g = 0, b = 0;
  float size = 0;
};
struct ParticleSystemArgs {
  int32_t amount = 0;
  int32_t lifetime = 0;
  int32_t randomLifetime = 0;
  float randomPosition = 0;
  float randomVelocity = 0;
  bool invertGrowth = false;
  bool enable = false;
  float size = 0;
  float r = 0, g = 0, b = 0;
  Vec3 position;
  Vec3 velocity;
  Vec3 gravity;
  int32_t blendFunc = 0;
};
struct FurArgs {
  int32_t layers = 0;
  float length = 0;
  float strength = 0;
  Vec3 gravity;
  float laxity = 0;
};
struct ObjectCopyArgs {
  Vec3 count;
  Vec3 offset;  // added to 1 for the stored spacing
  float texScale = 0;
};
struct ObjectDistortArgs {
  int32_t style = 0;
  Vec3 rate;    // AX, AY, AZ
  Vec3 amount;  // SX, SY, SZ
};

// Draws the scenes in order while the frame's budget of scene renders lasts.
void SceneRender(const SceneTargets& drawn, int32_t time, int32_t previousTime);
void SceneFog(const SceneTargets& scenes, const SceneFogArgs& args);
void SceneCameraSelect(const SceneTargets& cameras, const SceneCameraArgs& args);
void SceneLightChange(const SceneTargets& lights, const SceneLightArgs& args);
void SceneParticleSystems(const SceneTargets& systems, const ParticleSystemArgs& args);
void SceneFur(const SceneTargets& objects, const FurArgs& args);
void SceneObjectCopy(const SceneTargets& objects, const ObjectCopyArgs& args);
void SceneObjectDistort(const SceneTargets& objects, const ObjectDistortArgs& args, int32_t time);
