// The reference pages of the authoring surface, written from the command and definition schemas:
// docs/reference/timeline.md and docs/reference/definitions.md are exactly what these return.
#pragma once

#include <string>

std::string TimelineReference();
std::string DefinitionsReference();
