// The reference pages of the authoring surface, written from the command and definition schemas:
// docs/reference/timeline.md and docs/reference/definitions.md are exactly what these return.
#pragma once

#include <string>

std::string TimelineReference();
std::string DefinitionsReference();

// Every name an author can write, one a line, for checks that read the schema from scripts:
// "command CMD SUB", then "param CMD SUB NAME" for each of its parameters and "word CMD SUB NAME
// WORD" for each word a word parameter accepts; "key SECTION KEY", then "choice SECTION KEY N
// WORD" for each word its N-th value (counted from 1) accepts.
std::string SchemaListing();
