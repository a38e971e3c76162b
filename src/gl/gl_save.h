// GlSave: the GL state one pass changes, read before the pass and put back by an explicit
// Restore(). The flags say what is read; Restore() writes exactly that and nothing else, and may be
// called more than once (a pass that hands each object the state it started from). The values read
// are plain fields, so that a pass can also look at what it found (the fog colour it scales, the
// alpha it draws with).
#pragma once

#include <GL/gl.h>

#include <cstdint>

enum GlSaveFlag : uint32_t {
  kSaveColor = 1u << 0,      // the current colour, all four channels
  kSaveColorRgb = 1u << 1,   // the current colour put back as red, green, blue (alpha becomes 1)
  kSaveLighting = 1u << 2,   // GL_LIGHTING on or off
  kSaveTexture2d = 1u << 3,  // GL_TEXTURE_2D on or off (the active unit)
  kSaveBlend = 1u << 4,      // GL_BLEND on or off and the blend function
  kSaveFog = 1u << 5,        // GL_FOG on or off
  kSaveFogColor = 1u << 6,
  kSaveDepthMask = 1u << 7,
  kSaveDepthTest = 1u << 8,
  kSaveCullFace = 1u << 9,   // GL_CULL_FACE on or off
  kSaveFrontFace = 1u << 10,
  kSaveMatrixMode = 1u << 11,
  kSaveTextureBinding = 1u << 12,  // the 2D texture bound to the active unit
  kSaveTextureEnvMode = 1u << 13,  // GL_TEXTURE_ENV_MODE of the active unit
  kSaveUnpackAlignment = 1u << 14,
  kSaveScissor = 1u << 15,  // GL_SCISSOR_TEST on or off and the scissor box
};

struct GlSave {
  uint32_t what = 0;
  GLfloat color[4] = {};
  GLboolean lighting = GL_FALSE;
  GLboolean texture2d = GL_FALSE;
  GLboolean blend = GL_FALSE;
  GLint blendSrc = GL_ONE;
  GLint blendDst = GL_ZERO;
  GLboolean fog = GL_FALSE;
  GLfloat fogColor[4] = {};
  GLboolean depthMask = GL_TRUE;
  GLboolean depthTest = GL_FALSE;
  GLboolean cullFace = GL_FALSE;
  GLint frontFace = GL_CCW;
  GLint matrixMode = GL_MODELVIEW;
  GLint textureBinding = 0;
  GLint textureEnvMode = GL_MODULATE;
  GLint unpackAlignment = 4;
  GLboolean scissorTest = GL_FALSE;
  GLint scissorBox[4] = {};

  GlSave() = default;
  // Reads the state the flags name.
  explicit GlSave(uint32_t flags);
  // Puts that state back, the matrix mode last (after any matrix pops of the pass).
  void Restore() const;
};

// Every piece of GL state that drawing can change, for drawing that must leave no trace on what
// is drawn after it (frames drawn ahead during loading, the timedemo's fill measurement): every
// attribute group (the active unit and every unit's enables, bindings and environment with it),
// the client state, and the modelview and projection matrices and the texture matrix of units 0
// and 1 (unit 1 where the driver has multitexture), the current colour, normal and texture
// coordinates. Read when made, put back when it goes. Only
// for drawing that ends where it began: the attribute stacks hold one more level meanwhile.
class GlWholeStateSave {
 public:
  GlWholeStateSave();
  ~GlWholeStateSave();
  GlWholeStateSave(const GlWholeStateSave&) = delete;
  GlWholeStateSave& operator=(const GlWholeStateSave&) = delete;

 private:
  GLfloat modelview_[16] = {};
  GLfloat projection_[16] = {};
  GLfloat texture_[2][16] = {};
  int units_ = 1;
  // Mesa keeps a second copy of the current vertex values for immediate mode, and after
  // glPopAttrib the colour read back can be the one set last instead of the one pushed: they are
  // read and written like the matrices.
  GLfloat color_[4] = {};
  GLfloat normal_[3] = {};
  GLfloat texCoord_[4] = {};
};
