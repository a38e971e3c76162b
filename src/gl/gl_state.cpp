/*
 * SetDefaultGlState lays down the whole contract once, working on unit 1 first and ending on unit
 * 0 with the modelview matrix selected. RestoreTimelineGlState resets only the part that the
 * timeline's commands change.
 */
#include "gl/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "base/display_config.h"

void SetDefaultGlState() {
  // Unit 1 off first, so that everything below lands on unit 0 whichever unit was selected.
  const GlEntryPoints& entry = displayConfig.glEntryPoints;
  // Both entry points are needed to reach unit 1; without them unit 1 is left as found.
  if (entry.activeTexture != nullptr && entry.clientActiveTexture != nullptr) {
    entry.activeTexture(GL_TEXTURE1);
    entry.clientActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    entry.clientActiveTexture(GL_TEXTURE0);
    entry.activeTexture(GL_TEXTURE0);
  }
  // The shade model is set only on hardware-accelerated displays; otherwise it keeps whatever the
  // context had.
  if (displayConfig.glCapabilities.hardwareAccelerated) glShadeModel(GL_SMOOTH);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  if (displayConfig.textureSettings.compressionActive) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
  if (displayConfig.glCapabilities.hasSeparateSpecular)
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DITHER);
  glEnableClientState(GL_VERTEX_ARRAY);
  // This lands on unit 0, because the client-active unit was returned to unit 0 above.
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_NORMALIZE);
  glHint(GL_FOG_HINT, GL_FASTEST);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glDisable(GL_STENCIL_TEST);
  // GL starts so; set again so that the function alone gives the whole contract.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glLineWidth(1);
  glDisable(GL_TEXTURE_1D);
  // These two switch off generation on unit 0; unit 1's were switched off in the first block.
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisableClientState(GL_COLOR_ARRAY);
  glMatrixMode(GL_MODELVIEW);
}

void RestoreTimelineGlState() {
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  // Unlike SetDefaultGlState, this also sets the current colour, to opaque white.
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
