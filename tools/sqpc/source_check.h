// The checks as sqpc runs them: definition files named with --ini, then the timeline text files
// against the schema and the names those definitions hold. Messages go to stderr.
#pragma once

#include <string>
#include <vector>

// Moves every "--ini FILE" pair out of args into iniFiles; false when --ini has no file after it.
bool TakeIniOptions(std::vector<std::string>& args, std::vector<std::string>& iniFiles);
// Returns the number of errors (warnings are printed and not counted).
int CheckSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles);
