// The binary half of the timeline compiler: a Timeline to ".sqp" bytes and back, field by field in
// the order of base/sequence_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline_model.h"

// The file's last text: the last parameter's text, or the last effect's sub-command when it has
// no parameters. Null when the file ends otherwise (a last layer without effects ends with a
// count, and a tail or a negative layer count puts other bytes last).
const std::string* LastTimelineText(const Timeline& timeline);

std::vector<uint8_t> WriteTimelineBytes(const Timeline& timeline);

// Reads the fields where the engine's loader finds them, with its line reader, but keeps them as
// they stand: whole doubles, texts with their case, their every byte and their line ends. When the
// data ends before the last layer is whole, problems names it (the engine does not load such a
// file); the layers read whole are kept.
Timeline ReadTimelineBytes(const uint8_t* data, size_t size, std::vector<std::string>& problems);
