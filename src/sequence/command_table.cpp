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
  CommandDrawing drawing = CommandDrawing::None;
};

constexpr CommandDrawing kViewport = CommandDrawing::Viewport;
constexpr CommandDrawing kOverlay = CommandDrawing::Overlay;
constexpr CommandDrawing kScene = CommandDrawing::Scene;

constexpr CommandEntry kCommands[] = {
    {"SPRITE", "RENDER", SpriteRenderCommand, kOverlay},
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
    {"GL", "FULLSCREENPOLY", GlFullScreenPoly, kViewport},
    {"GL", "CLEARCOLOR", GlClearColor},
    {"GL", "STATE", GlState},
    {"GL", "VIEWPORT", GlViewport},
    {"GL", "GRAB", GlGrab},
    {"SCENE3D", "RENDER", SceneRenderCommand, kScene},
    {"SCENE3D", "FOG", SceneFogCommand},
    {"SCENE3D", "CAM", SceneCamCommand},
    {"SCENE3D", "LIGHT", SceneLightCommand},
    {"SCENE3D", "PARSYS", SceneParsysCommand},
    {"SCENE3D", "OBJ", SceneObjCommand},
    {"SCENE3D", "FUR", SceneFurCommand},
    {"SCENE3D", "OBJCOPY", SceneObjCopyCommand},
    {"SCENE3D", "OBJDISTORT", SceneObjDistortCommand},
};

const CommandEntry* FindEntry(const std::string& command, const std::string& subCommand) {
  for (const CommandEntry& entry : kCommands)
    if (command == entry.command && subCommand == entry.subCommand) return &entry;
  return nullptr;
}

}  // namespace

CommandHandler FindCommandHandler(const std::string& command, const std::string& subCommand) {
  const CommandEntry* entry = FindEntry(command, subCommand);
  return entry != nullptr ? entry->handler : nullptr;
}

CommandDrawing FindCommandDrawing(const std::string& command, const std::string& subCommand) {
  const CommandEntry* entry = FindEntry(command, subCommand);
  return entry != nullptr ? entry->drawing : CommandDrawing::None;
}

void ResolveCommandHandlers(Sequence& sequence) {
  for (SequenceLayer& layer : sequence.layers)
    for (SequenceEffect& effect : layer.effects) {
      const CommandEntry* entry = FindEntry(effect.command, effect.subCommand);
      effect.handler = entry != nullptr ? entry->handler : nullptr;
      effect.drawing = entry != nullptr ? entry->drawing : CommandDrawing::None;
    }
}

std::vector<std::pair<std::string, std::string>> CommandTableNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const CommandEntry& entry : kCommands) names.emplace_back(entry.command, entry.subCommand);
  return names;
}
