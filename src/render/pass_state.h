// The GL state that the particle and fur passes change, saved before and put back after, so that
// each pass leaves the renderer's state as it found it.
#pragma once

#include <GL/gl.h>

struct SavedPassState {
  GLfloat color[4];
  GLboolean fog, lighting, blend, cullFace, depthMask;
  GLint blendSrc, blendDst;
};

SavedPassState SavePassState();
void RestorePassState(const SavedPassState& saved);
