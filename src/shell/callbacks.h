// The four GLUT callbacks of the main loop.
#pragma once

void OnDisplay();
void OnKey(unsigned char key, int x, int y);
void OnReshape(int width, int height);
void OnIdle();

// Everything OnDisplay does before swapping the buffers: one loading step, or one frame of the
// production. Frame capture calls it directly and reads the back buffer before the swap. False
// when nothing was drawn (debug mode, the position standing still).
bool DrawDisplayFrame();
