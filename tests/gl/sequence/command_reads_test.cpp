// Every handler reads exactly the parameters the command schema lists for it: a name the schema
// lacks would be undocumented and flagged as unknown by the checker, a name the handler ignores
// would be documented but do nothing.
#include <gtest/gtest.h>

#include <set>

#include "base/display_config.h"
#include "sequence/command_schema.h"
#include "sequence/player.h"
#include "support/gl_test_window.h"

namespace {

TEST(CommandReads, EveryHandlerReadsTheParametersItsSchemaLists) {
  displayConfig.textureSettings.maxTextureSize = 2048;
  Sequence sequence;
  sequence.endFrame = 10;
  SequenceLayer layer;
  layer.length = 5;
  for (const CommandSchema& command : CommandSchemas()) {
    const CommandHandler handler = FindCommandHandler(command.command, command.subCommand);
    ASSERT_NE(handler, nullptr) << command.command << " " << command.subCommand;
    SequenceEffect effect;
    effect.command = command.command;
    effect.subCommand = command.subCommand;
    PlayState state;
    std::set<std::string> read;
    CommandContext context{sequence, layer, effect, 1, 1, 0, true, state};
    context.namesRead = &read;
    handler(context);
    if (state.viewportSet) glViewport(0, 0, kGlTestWidth, kGlTestHeight);
    std::set<std::string> listed;
    for (const ParamSchema& param : command.params) listed.insert(param.name);
    EXPECT_EQ(read, listed) << command.command << " " << command.subCommand;
  }
}

}  // namespace
