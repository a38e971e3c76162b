// Frames drawn ahead during loading, so that what a scene, a texture or an effect costs the first
// time it is drawn (above all the driver building its code for each new combination of state:
// llvmpipe compiles a rasteriser for every one) is paid on the loading screen instead of in the
// frame that shows it. The frames are drawn into the back buffer, which the loading screen clears
// after them, and everything that playing them changed is put back: the scene and sprite tables,
// the player's state, the random generator, the renderer's state and the whole GL state. What
// stays is only what the driver and the GL keep for themselves (compiled code, texture storage);
// grabs copy nothing into their textures meanwhile, since a grab's picture lasts from frame to frame.
// Threads: the GL thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "sequence/sequence.h"

// The frames worth drawing ahead: the first frame at which each enabled layer is shown (1 to the
// timeline's end; at each depth the player shows the first layer of the list that covers the
// frame, so a layer shows first where the layers listed before it at its depth have ended), and
// the frame playback starts at, each once, in order. A layer that is not yet playing has never
// been drawn, so its first frame is where its first-use work falls.
std::vector<int32_t> FramesToDrawAhead(const Sequence& timeline, int32_t playbackStart);

// Draws those frames of the loaded production as playback would (each as the frame after the one
// before it), then puts back everything they changed; leaves the back buffer drawn over.
void DrawFramesAhead(const std::vector<int32_t>& frames);
