// The soundtrack's waveform as the page draws it: the loudest sample of each slice of time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes the MP3 at path with the engine's own decoder set-up and gives, for each 1/perSecond s,
// the peak of both channels scaled to 0..255. False with why when the file holds no audio.
bool SoundtrackPeaks(const std::string& path, int perSecond, std::vector<uint8_t>& peaks, std::string& why);
