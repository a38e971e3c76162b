#include "sequence/scene_adaptors.h"

#include "render/scene_commands.h"

void SceneRenderCommand(const CommandContext& c) {
  for (const std::string& name : c.Texts("NAME")) SceneRender(name, c.localTime, c.previousLocalTime);
}

void SceneFogCommand(const CommandContext& c) {
  SceneFog({c.Text("NAME"), c.Flag("ENABLE"), c.Number("R"), c.Number("G"), c.Number("B"), c.Number("START"),
            c.Number("END"), c.Number("DENSITY")});
}

void SceneCamCommand(const CommandContext& c) {
  SceneCameraSelect({c.Text("NAME"), c.Text("CNAME"), c.Number("ZSCALE")});
}

void SceneLightCommand(const CommandContext& c) {
  SceneLightChange({c.Text("NAME"), c.Text("LNAME"), c.Number("R"), c.Number("G"), c.Number("B"), c.Number("SIZE")});
}

void SceneParsysCommand(const CommandContext& c) {
  ParticleSystemArgs p;
  p.name = c.Text("NAME");
  p.systemName = c.Text("PNAME");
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
  SceneParticleSystems(p);
}

// OBJ reads its scene and object names and changes nothing: accepted so that it is not an unknown
// command, and its names are the schema's like every other command's.
void SceneObjCommand(const CommandContext& c) {
  c.Text("NAME");
  c.Text("ONAME");
}

void SceneFurCommand(const CommandContext& c) {
  SceneFur({c.Text("NAME"), c.Text("ONAME"), c.Integer("LAYERS"), c.Number("LENGTH"), c.Number("STRENGTH"),
            {c.Number("XGRAV"), c.Number("YGRAV"), c.Number("ZGRAV")}, c.Number("LAXITY")});
}

void SceneObjCopyCommand(const CommandContext& c) {
  SceneObjectCopy({c.Text("NAME"), c.Text("ONAME"), {c.Number("X"), c.Number("Y"), c.Number("Z")},
                   {c.Number("XOFF"), c.Number("YOFF"), c.Number("ZOFF")}, c.Number("TEXSCALE")});
}

void SceneObjDistortCommand(const CommandContext& c) {
  SceneObjectDistort({c.Text("NAME"), c.Text("ONAME"), c.Integer("STYLE"),
                      {c.Number("AX"), c.Number("AY"), c.Number("AZ")},
                      {c.Number("SX"), c.Number("SY"), c.Number("SZ")}},
                     c.localTime);
}
