// Reading drawn frames back from the back buffer, for capture and export. A frame is read into
// one of two slots and handed out from there, so the reader of one frame (a PNG writer, the
// encoder's pipe) can work while the next is drawn and read into the other slot. Where the driver
// has pixel buffer objects the slots are two of them: the read of a frame can run on in the
// driver while the program goes on, and the pixels are handed out as the mapped buffer itself,
// without a copy. Without them each slot is plain memory that glReadPixels fills directly.
// Both give the same bytes: the plan's output frame, RGB rows from the bottom up, black where the
// picture does not reach (the black is written once, when the slots are made; reads only ever
// touch the kept rectangle).
// Threads: every call on the thread that holds the GL context; the pixels of a slot may be read
// on another thread until the slot is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/letterbox.h"

struct FrameReadback {
  FramePlan plan;
  bool pixelBuffers = false;             // slots are pixel buffer objects
  unsigned buffers[2] = {0, 0};          // their names
  std::vector<uint8_t> memory[2];        // the slots without them
  const uint8_t* mapped[2] = {nullptr, nullptr};  // a slot's pixels while handed out
};

// Whether the current context offers pixel buffer objects (extension and entry points).
bool PixelBuffersAvailable();
// Makes the two slots for frames of the plan's output size, in pixel buffers when asked and
// available, else in memory. False (with the reason on stderr) when the driver refuses the buffers.
bool OpenFrameReadback(FrameReadback& readback, const FramePlan& plan, bool usePixelBuffers);
size_t FrameBytes(const FramePlan& plan);
// Starts reading the back buffer's kept part into slot (0 or 1), which must not be handed out.
void ReadFrameIntoSlot(FrameReadback& readback, int slot);
// The slot's frame, FrameBytes long, valid until ReleaseSlot; null when the driver cannot map it.
const uint8_t* SlotPixels(FrameReadback& readback, int slot);
void ReleaseSlot(FrameReadback& readback, int slot);
// Releases both slots and frees the buffers.
void CloseFrameReadback(FrameReadback& readback);
// "pixel buffers" or "plain reads", for summaries.
const char* ReadbackPathName(const FrameReadback& readback);
