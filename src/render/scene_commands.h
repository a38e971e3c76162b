// The SCENE3D sub-commands, given the parameter values the player has already read. Each acts on
// every record its targets hold (render/scene_targets.h: FindSceneTargets with the kind of record
// it changes, FindDrawnScenes for RENDER); the names in the arguments are not read then. The forms
// without targets find them from those names first, for a caller that plays a command once.
#pragma once

#include <cstdint>
#include <string>

#include "render/scene_targets.h"
#include "scene/scene_records.h"

struct SceneFogArgs {
  std::string name;
  bool enable = false;
  float r = 0, g = 0, b = 0;
  float start = 0, end = 0, density = 0;
};
struct SceneCameraArgs {
  std::string name;
  std::string cameraName;
  float zScale = 0;
};
struct SceneLightArgs {
  std::string name;
  std::string lightName;
  float r = 0, g = 0, b = 0;
  float size = 0;
};
struct ParticleSystemArgs {
  std::string name;
  std::string systemName;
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
  std::string name;
  std::string objectName;
  int32_t layers = 0;
  float length = 0;
  float strength = 0;
  Vec3 gravity;
  float laxity = 0;
};
struct ObjectCopyArgs {
  std::string name;
  std::string objectName;
  Vec3 count;
  Vec3 offset;  // added to 1 for the stored spacing
  float texScale = 0;
};
struct ObjectDistortArgs {
  std::string name;
  std::string objectName;
  int32_t style = 0;
  Vec3 rate;    // AX, AY, AZ
  Vec3 amount;  // SX, SY, SZ
};

// Draws the scenes in order while the frame's budget of scene renders lasts.
void SceneRender(const SceneTargets& drawn, int32_t time, int32_t previousTime);
void SceneRender(const std::string& name, int32_t time, int32_t previousTime);
void SceneFog(const SceneTargets& scenes, const SceneFogArgs& args);
void SceneFog(const SceneFogArgs& args);
void SceneCameraSelect(const SceneTargets& cameras, const SceneCameraArgs& args);
void SceneCameraSelect(const SceneCameraArgs& args);
void SceneLightChange(const SceneTargets& lights, const SceneLightArgs& args);
void SceneLightChange(const SceneLightArgs& args);
void SceneParticleSystems(const SceneTargets& systems, const ParticleSystemArgs& args);
void SceneParticleSystems(const ParticleSystemArgs& args);
void SceneFur(const SceneTargets& objects, const FurArgs& args);
void SceneFur(const FurArgs& args);
void SceneObjectCopy(const SceneTargets& objects, const ObjectCopyArgs& args);
void SceneObjectCopy(const ObjectCopyArgs& args);
void SceneObjectDistort(const SceneTargets& objects, const ObjectDistortArgs& args, int32_t time);
void SceneObjectDistort(const ObjectDistortArgs& args, int32_t time);
