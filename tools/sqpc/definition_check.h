// Checks definition files against the definition schema: unknown sections and keys (with the
// closest known name), too few or too many values, numbers that do not convert, words outside a
// key's choices, values outside their useful range, and materials no MATERIALS line defines.
// Files are read with the engine's own definition reader, so a line means here what it means
// to the engine.
#pragma once

#include <string>
#include <vector>

#include "check_message.h"

// Adds the names the files define (materials, sprites, pictures, scenes) to names. A file that
// cannot be read is an error in messages.
void CollectDefinedNames(const std::vector<std::string>& files, DefinedNames& names,
                         std::vector<CheckMessage>& messages);
void CheckDefinitionFile(const std::string& file, const DefinedNames& names, std::vector<CheckMessage>& messages);
