#include "sequence/scene_adaptors.h"

#include "render/scene_commands.h"
#include "scene/scene_tables.h"

namespace {

// How a sub-command finds what its names select: one list per name it selects scenes by.
using FindTargets = std::vector<SceneTargets> (*)(const CommandContext& c);

// The effect's targets as found before, found again (names read and compared) only when the scene
// tables' names have moved on since: a new timeline, scenes set up after the timeline was read.
const std::vector<SceneTargets>& Targets(const CommandContext& c, FindTargets find) {
  EffectSceneTargets& found = c.effect.sceneTargets;
  const uint64_t version = SceneNamesVersion();
  if (found.namesVersion != version) {
    found.lists = find(c);
    found.namesVersion = version;
  }
  return found.lists;
}

// For the sub-commands with one scene name, which their finders give one list for.
const SceneTargets& OnlyTargets(const CommandContext& c, FindTargets find) { return Targets(c, find).front(); }

std::vector<SceneTargets> DrawnScenes(const CommandContext& c) {
  std::vector<SceneTargets> lists;
  for (const std::string& name : c.Texts("NAME")) lists.push_back(FindDrawnScenes(name));
  return lists;
}

std::vector<SceneTargets> SelectedRecords(const CommandContext& c, SceneRecords records, const char* recordName) {
  return {FindSceneTargets(c.Text("NAME"), records, c.Text(recordName))};
}

std::vector<SceneTargets> FogScenes(const CommandContext& c) { return {FindSceneTargets(c.Text("NAME"))}; }
std::vector<SceneTargets> Cameras(const CommandContext& c) { return SelectedRecords(c, SceneRecords::Camera, "CNAME"); }
std::vector<SceneTargets> Lights(const CommandContext& c) { return SelectedRecords(c, SceneRecords::Lights, "LNAME"); }
std::vector<SceneTargets> ParticleSystems(const CommandContext& c) {
  return SelectedRecords(c, SceneRecords::ParticleSystems, "PNAME");
}
std::vector<SceneTargets> Objects(const CommandContext& c) { return SelectedRecords(c, SceneRecords::Objects, "ONAME"); }

}  // namespace

void SceneRenderCommand(const CommandContext& c) {
  for (const SceneTargets& drawn : Targets(c, DrawnScenes)) SceneRender(drawn, c.localTime, c.previousLocalTime);
}

void SceneFogCommand(const CommandContext& c) {
  SceneFog(OnlyTargets(c, FogScenes), {c.Flag("ENABLE"), c.Number("R"), c.Number("G"), c.Number("B"), c.Number("START"),
                                       c.Number("END"), c.Number("DENSITY")});
}

void SceneCamCommand(const CommandContext& c) { SceneCameraSelect(OnlyTargets(c, Cameras), {c.Number("ZSCALE")}); }

void SceneLightCommand(const CommandContext& c) {
  SceneLightChange(OnlyTargets(c, Lights), {c.Number("R"), c.Number("G"), c.Number("B"), c.Number("SIZE")});
}

void SceneParsysCommand(const CommandContext& c) {
  ParticleSystemArgs p;
  p.amount = c.Integer("AMOUNT");
  p.lifetime = c.Integer("LIFETIME");
  p.randomLifetime = c.Integer("RLIFETIME");
  p.randomPosition = c.Number("RPOS");
  p.randomVelocity = c.Number("RVEC");
  p.invertGrowth = c.Flag("INVERTGROWTH");
  p.enable = c.Flag("ENABLE");
  p.size = c.Number("SIZE");
  p.r = c.Number("R");
  p.g = c.Number("G");
  p.b = c.Number("B");
  p.position = {c.Number("XPOS"), c.Number("YPOS"), c.Number("ZPOS")};
  p.velocity = {c.Number("XVEC"), c.Number("YVEC"), c.Number("ZVEC")};
  p.gravity = {c.Number("XGRAV"), c.Number("YGRAV"), c.Number("ZGRAV")};
  p.blendFunc = c.Integer("BLENDFUNC");
  SceneParticleSystems(OnlyTargets(c, ParticleSystems), p);
}

// OBJ reads its scene and object names and changes nothing: accepted so that it is not an unknown
// command, and its names are the schema's like every other command's.
void SceneObjCommand(const CommandContext& c) {
  c.Text("NAME");
  c.Text("ONAME");
}

void SceneFurCommand(const CommandContext& c) {
  SceneFur(OnlyTargets(c, Objects), {c.Integer("LAYERS"),
                                     c.Number("LENGTH"),
                                     c.Number("STRENGTH"),
                                     {c.Number("XGRAV"), c.Number("YGRAV"), c.Number("ZGRAV")},
                                     c.Number("LAXITY")});
}

void SceneObjCopyCommand(const CommandContext& c) {
  SceneObjectCopy(OnlyTargets(c, Objects), {{c.Number("X"), c.Number("Y"), c.Number("Z")},
                                            {c.Number("XOFF"), c.Number("YOFF"), c.Number("ZOFF")},
                                            c.Number("TEXSCALE")});
}

void SceneObjDistortCommand(const CommandContext& c) {
  SceneObjectDistort(OnlyTargets(c, Objects),
                     {c.Integer("STYLE"),
                      {c.Number("AX"), c.Number("AY"), c.Number("AZ")},
                      {c.Number("SX"), c.Number("SY"), c.Number("SZ")}},
                     c.localTime);
}
