// Loads a scene from a chunked 3DS mesh file: meshes, omni lights, cameras, the ambient light and
// the keyframer's tracks, pivots, hierarchy and dummy nodes. Every file is untrusted: chunks are
// read only inside their parent, counts are bounded by the bytes present, and malformed chunk
// headers end the level they appear in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene_records.h"

// Initialises the scene with the file name as its name, then fills it from the file (read
// through the resource streams: disk first, then the data archive). A missing file or one that
// is not a 3DS file leaves the scene empty; a file that did not load whole is named on stderr.
void Load3dsScene(const std::string& fileName, Scene& scene);

// The same from bytes in memory, silently. Returns why the bytes did not load whole (empty, not
// a 3DS file, cut short), or an empty text when they did.
std::string Load3dsSceneFromBytes(const uint8_t* data, size_t size, const std::string& name,
                                  Scene& scene);
