// Kept apart from the player's drawing code: the timeline parser forgets snapshots without
// pulling OpenGL into the tools that parse timelines.
#include "sequence/player.h"

PlayerState playerState;

void ForgetGrabSnapshots() { playerState.grabSnapshotsTaken.clear(); }
