// Fur: an object with a fur map drawn again as a stack of translucent shells, each slightly
// larger, lighter and more transparent, lagging behind the object's motion (earlier track times
// pulled most of the way back, or older shapes of a soft body from a history ring) and bent by
// the offset vector. Distant objects get fewer shells through furLodFactor.
#pragma once

#include <cstdint>

#include "render/transforms.h"
#include "scene/scene_records.h"

// A keyed or hostile layer count must not make one frame draw an unbounded number of shells.
constexpr int32_t kMaxFurShells = 100;

// Draws the shells of a visible fur object in the blended pass; leaves the GL state and the
// object's fields as it found them, apart from the soft body's history ring.
void DrawFurShells(Scene& scene, int32_t objectIndex, int32_t time, const ObjectLights& lights);
// The soft body's shape history: the slots the loader and the FUR command filled, of which the
// ring uses layers x laxity / 60. Keyed values can ask for none or for more than were filled; the
// ring then holds what exists, and without any slot every shell shows the current shape.
struct FurHistory {
  int32_t length = 0;
  int32_t newest = 0;  // the slot written this frame
};

// Stores the current shape in the ring and advances its index (once per drawn frame).
FurHistory AdvanceFurHistory(SceneObject& object, int32_t layers);
// The ring slot whose shape shell k of n shows; history.length must be at least 1.
int32_t FurHistorySlot(const SceneObject& object, const FurHistory& history, int32_t k, int32_t n, int32_t layers,
                       int32_t time);
// The number of shells drawn this frame: layers x furLodFactor, rounded, at most kMaxFurShells.
int32_t FurShellCount(const SceneObject& object);
// The frame shell k of n shows for an object on tracks; below 0 when it would be before the start.
int32_t FurLayerTime(const SceneObject& object, int32_t k, int32_t n, int32_t time);
