// The "GL" command: direct control over OpenGL state between the layers that draw.
#pragma once

#include <cstdint>

#include "sequence/player.h"

void GlFullScreenPoly(const CommandContext& context);
void GlClearColor(const CommandContext& context);
void GlState(const CommandContext& context);
void GlViewport(const CommandContext& context);
void GlGrab(const CommandContext& context);
