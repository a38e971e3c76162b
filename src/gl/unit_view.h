// The 2D view in which the window runs from 0 to 1 both ways, for full-window quads and text.
#pragma once

// Pushes both matrices and loads the unit view; the modelview matrix is selected afterwards.
void PushUnitView();
// Pops both matrices; the projection matrix is selected afterwards.
void PopUnitView();
// Draws the whole window as one quad (a strip) in the unit view; both matrices are as they were,
// and the modelview matrix is selected afterwards.
void DrawUnitQuad();
