// Checks a timeline as the compiler parsed it against the command schema and, when given, the
// names the definition files define: unknown commands, sub-commands and parameters (with the
// closest known name), texts where numbers belong and the reverse, names no definition has,
// values outside their useful range, depths the player never draws, keys out of order or after
// the layer's end, and layers of zero length. Text that does not parse gives the compiler's own
// message, as an error.
#pragma once

#include <string>
#include <vector>

#include "check_message.h"
#include "timeline_model.h"
#include "timeline_text.h"

// names null: names are not checked (no definition files were given). The messages carry the
// lines the text form gave and no file name.
void CheckTimeline(const Timeline& timeline, const DefinedNames* names, std::vector<CheckMessage>& messages);

// Parses sources as one timeline and checks it; every message names the file and line it is about.
// False when the text does not parse (the one message then says why); parsed then holds nothing
// usable. True otherwise, whatever the checks found.
bool CheckTimelineSources(const TimelineSources& sources, const DefinedNames* names, Timeline& parsed,
                          std::vector<CheckMessage>& messages);

// One file's text, checked as above.
void CheckTimelineText(const std::string& file, const std::string& text, const DefinedNames* names,
                       std::vector<CheckMessage>& messages);
