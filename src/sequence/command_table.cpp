// The one dispatch table of the timeline's commands, tested in this order.
#include "sequence/gl_commands.h"
#include "sequence/player.h"
#include "sequence/scene_adaptors.h"
#include "sequence/sprite_adaptors.h"

namespace {

struct CommandEntry {
  const char* command;
  const char* subCommand;
  CommandHandler handler;
};

constexpr CommandEntry kCommands[] = {
    {"SPRITE", "RENDER", SpriteRenderCommand},
    {"SPRITE", "ANIMATE", SpriteAnimateCommand},
    {"SPRITE", "COLOR1", SpriteColor1Command},
    {"SPRITE", "COLOR2", SpriteColor2Command},
    {"SPRITE", "STATE", SpriteStateCommand},
    {"SPRITE", "EXPLODE", SpriteExplodeCommand},
    {"SPRITE", "EXTENDED", SpriteExtendedCommand},
    {"SPRITE", "MATERIAL", SpriteMaterialCommand},
    {"MOVELIST", "RENDER", MoveListRenderCommand},
    {"MOVELIST", "REFRESH", MoveListRefreshCommand},
    {"MOVELIST", "RENDER2PIC", MoveListRender2PicCommand},
    {"GL", "FULLSCREENPOLY", GlFullScreenPoly},
    {"GL", "CLEARCOLOR", GlClearColor},
    {"GL", "STATE", GlState},
    {"GL", "VIEWPORT", GlViewport},
    {"GL", "GRAB", GlGrab},
    {"SCENE3D", "RENDER", SceneRenderCommand},
    {"SCENE3D", "FOG", SceneFogCommand},
    {"SCENE3D", "CAM", SceneCamCommand},
    {"SCENE3D", "LIGHT", SceneLightCommand},
    {"SCENE3D", "PARSYS", SceneParsysCommand},
    {"SCENE3D", "OBJ", SceneObjCommand},
    {"SCENE3D", "FUR", SceneFurCommand},
    {"SCENE3D", "OBJCOPY", SceneObjCopyCommand},
    {"SCENE3D", "OBJDISTORT", SceneObjDistortCommand},
};

}  // namespace

CommandHandler FindCommandHandler(const std::string& command, const std::string& subCommand) {
  for (const CommandEntry& entry : kCommands)
    if (command == entry.command && subCommand == entry.subCommand) return entry.handler;
  return nullptr;
}

void ResolveCommandHandlers(Sequence& sequence) {
  for (SequenceLayer& layer : sequence.layers)
    for (SequenceEffect& effect : layer.effects) effect.handler = FindCommandHandler(effect.command, effect.subCommand);
}

std::vector<std::pair<std::string, std::string>> CommandTableNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const CommandEntry& entry : kCommands) names.emplace_back(entry.command, entry.subCommand);
  return names;
}
