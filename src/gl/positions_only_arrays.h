// Drawing from a buffer of positions alone while the engine's other client arrays stay enabled
// for the object passes: they would be read past the end of the positions.
#pragma once

#include <GL/gl.h>

// While one lives only the vertex array is on; the client array state comes back when it ends.
struct PositionsOnlyArrays {
  PositionsOnlyArrays() {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
  }
  ~PositionsOnlyArrays() { glPopClientAttrib(); }
  PositionsOnlyArrays(const PositionsOnlyArrays&) = delete;
  PositionsOnlyArrays& operator=(const PositionsOnlyArrays&) = delete;
};
