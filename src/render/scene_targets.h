// The scene records a SCENE3D command acts on, as indices into the scene tables. Selection by name
// is done here once, when the names or the tables change (scene/scene_tables.h,
// SceneNamesVersion), so that a frame walks the lists and compares no text. A scene is selected
// when its name contains the given name (an empty name selects none); lights, particle systems
// and objects when their upper-cased name contains the given text; a camera when its upper-cased
// name equals it, the first such camera of each scene. Scenes and records keep table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One selected scene and the records of it that were selected.
struct SceneTarget {
  int32_t scene = 0;
  std::vector<int32_t> records;
};

struct SceneTargets {
  std::string name;  // the scene name that selected them, for the messages that name it
  std::vector<SceneTarget> scenes;
};

enum class SceneRecords { None, Lights, ParticleSystems, Objects, Camera };

struct ParticleSystem;
struct Scene;
struct SceneLight;

// Every selected scene; with records other than None, only the scenes in which recordName selects
// at least one record of that kind, with those records.
SceneTargets FindSceneTargets(const std::string& name, SceneRecords records = SceneRecords::None,
                              const std::string& recordName = {});
// The selected scenes that RENDER draws: every one that no terrain owns (a terrain's own scene is
// drawn through the scenes that name the terrain).
SceneTargets FindDrawnScenes(const std::string& name);

// A particle system follows the light whose name equals its own, as written; of several, the last,
// where the emitter ended when it followed each in turn. -1 when no light has the name.
int32_t FollowedLight(const Scene& scene, const std::string& systemName);
// Sets every particle system's followedLight when the names have moved on since they were found
// (SceneNamesVersion); a frame then compares no names.
void FindFollowedLights(Scene& scene);
// The light found for the system; null for none, and for an index found before lights were taken
// away by hand, which is skipped, never followed.
const SceneLight* FollowedLightOf(const Scene& scene, const ParticleSystem& system);
