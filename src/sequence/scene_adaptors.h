// The SCENE3D command as the player dispatches it: each sub-command reads its parameters and
// hands the values to the renderer, which knows nothing of the timeline.
#pragma once

#include "sequence/player.h"

// Every NAME parameter of the effect renders, in the order written.
void SceneRenderCommand(const CommandContext& context);
void SceneFogCommand(const CommandContext& context);
void SceneCamCommand(const CommandContext& context);
void SceneLightCommand(const CommandContext& context);
void SceneParsysCommand(const CommandContext& context);
// Selects scenes and objects and changes nothing.
void SceneObjCommand(const CommandContext& context);
void SceneFurCommand(const CommandContext& context);
void SceneObjCopyCommand(const CommandContext& context);
void SceneObjDistortCommand(const CommandContext& context);
