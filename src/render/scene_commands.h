// The SCENE3D sub-commands, given the parameter values the player has already read. A scene is
// selected when its name contains `name` (an empty name selects none); lights, particle systems
// and objects when their upper-cased name contains the given text; a camera when its upper-cased
// name equals it. Every selected scene and every matching record is changed.
#pragma once

#include <cstdint>
#include <string>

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

bool SceneSelected(const Scene& scene, const std::string& name);
// Draws every selected scene that no terrain owns.
void SceneRender(const std::string& name, int32_t time, int32_t previousTime);
void SceneFog(const SceneFogArgs& args);
void SceneCameraSelect(const SceneCameraArgs& args);
void SceneLightChange(const SceneLightArgs& args);
void SceneParticleSystems(const ParticleSystemArgs& args);
void SceneFur(const FurArgs& args);
void SceneObjectCopy(const ObjectCopyArgs& args);
void SceneObjectDistort(const ObjectDistortArgs& args, int32_t time);
