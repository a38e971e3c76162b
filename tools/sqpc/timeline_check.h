// Checks the text form of a timeline against the command schema and, when given, the names the
// definition files define: unknown commands, sub-commands and parameters (with the closest known
// name), texts where numbers belong and the reverse, names no definition has, values outside
// their useful range, depths the player never draws, keys out of order or after the layer's end,
// and layers of zero length. It reads the text line by line and needs nothing but the lines; a
// line it does not understand is left to the compiler, which reports syntax.
#pragma once

#include <string>
#include <vector>

#include "check_message.h"

// names null: names are not checked (no definition files were given).
void CheckTimelineText(const std::string& file, const std::string& text, const DefinedNames* names,
                       std::vector<CheckMessage>& messages);
