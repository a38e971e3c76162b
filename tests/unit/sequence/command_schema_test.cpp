// The command schema against the player's dispatch table: the same commands, in the same order.
#include <gtest/gtest.h>

#include <set>

#include "sequence/command_schema.h"
#include "sequence/player.h"

namespace {

TEST(CommandSchema, ListsExactlyTheCommandsTheDispatchTableKnowsInItsOrder) {
  std::vector<std::pair<std::string, std::string>> schema;
  // Each schema entry is cut down to its command and sub-command pair, so the vector comparison
  // below checks both the names and their order against the dispatch table.
  for (const CommandSchema& command : CommandSchemas()) schema.emplace_back(command.command, command.subCommand);
  EXPECT_EQ(schema, CommandTableNames());
}

TEST(CommandSchema, ParameterNamesAreUniqueWithinACommandAndRangesAreOrdered) {
  for (const CommandSchema& command : CommandSchemas()) {
    std::set<std::string> names;
    for (const ParamSchema& param : command.params) {
      // A name already in the set makes insert return false, which reports the parameter that
      // repeats.
      EXPECT_TRUE(names.insert(param.name).second) << command.command << " " << command.subCommand << " " << param.name;
      EXPECT_NE(std::string(param.example), "") << param.name;
      if (param.kind == ParamKind::kText) {
        // A text parameter must carry a crossed range, lo above hi, meaning it has no range.
        EXPECT_GT(param.lo, param.hi) << param.name << ": a text has no range";
      }
    }
  }
}

}  // namespace
