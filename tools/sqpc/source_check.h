// The checks as sqpc and the live client run them: definition files named with --ini, then the
// timeline text files, read as one timeline, against the schema and the names those definitions
// hold.
#pragma once

#include <string>
#include <vector>

#include "check_message.h"
#include "timeline_text.h"

// Moves every "--ini FILE" pair out of args into iniFiles; false when --ini has no file after it.
bool TakeIniOptions(std::vector<std::string>& args, std::vector<std::string>& iniFiles);

// Checks, then compiles the timeline files into compiled (when given) unless something is wrong
// that the engine would not play as written. messages get every finding, warnings too. True when
// no check found an error (and, with compiled, the timeline compiled).
bool CheckAndCompileSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles,
                            CompiledTimeline* compiled, std::vector<CheckMessage>& messages);

// Checks and prints the messages on stderr; returns the number of errors.
int CheckSources(const std::vector<std::string>& iniFiles, const std::vector<std::string>& timelineFiles);
