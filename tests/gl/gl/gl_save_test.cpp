// GlSave puts back exactly the state its flags name, as it was read, and leaves every other state
// as the pass left it.
#include "gl/gl_save.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

GLint Integer(GLenum name) {
  GLint value[4] = {};
  glGetIntegerv(name, value);
  return value[0];
}

std::array<GLfloat, 4> Floats(GLenum name) {
  std::array<GLfloat, 4> value{};
  glGetFloatv(name, value.data());
  return value;
}

bool Enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

void SetEnabled(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

GLuint NewTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}

// One row a flag: how to put its state into form A and form B, and whether it is in form A.
struct SavedState {
  const char* name;
  uint32_t flag;
  std::function<void(bool a)> set;
  std::function<bool()> isA;
};

std::vector<SavedState> States(GLuint textureA, GLuint textureB) {
  return {
      {"colour", kSaveColor,
       [](bool a) { a ? glColor4f(0.25f, 0.5f, 0.75f, 0.5f) : glColor4f(1, 0, 0, 0.125f); },
       [] { return Floats(GL_CURRENT_COLOR) == std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 0.5f}; }},
      // Shares the colour with the row above and looks at its red, green and blue only (what
      // glColor3f does to alpha differs between drivers).
      {"colour rgb", kSaveColorRgb, [](bool) {},
       [] {
         const std::array<GLfloat, 4> color = Floats(GL_CURRENT_COLOR);
         return color[0] == 0.25f && color[1] == 0.5f && color[2] == 0.75f;
       }},
      {"lighting", kSaveLighting, [](bool a) { SetEnabled(GL_LIGHTING, a); }, [] { return Enabled(GL_LIGHTING); }},
      {"texture 2d", kSaveTexture2d, [](bool a) { SetEnabled(GL_TEXTURE_2D, a); },
       [] { return Enabled(GL_TEXTURE_2D); }},
      {"blend", kSaveBlend,
       [](bool a) {
         SetEnabled(GL_BLEND, a);
         a ? glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA) : glBlendFunc(GL_ONE, GL_ONE);
       },
       [] {
         return Enabled(GL_BLEND) && Integer(GL_BLEND_SRC) == GL_DST_COLOR && Integer(GL_BLEND_DST) == GL_SRC_ALPHA;
       }},
      {"fog", kSaveFog, [](bool a) { SetEnabled(GL_FOG, a); }, [] { return Enabled(GL_FOG); }},
      {"fog colour", kSaveFogColor,
       [](bool a) {
         const GLfloat colorA[4] = {0.5f, 0.25f, 0.125f, 1};
         const GLfloat colorB[4] = {0, 1, 0, 0.5f};
         glFogfv(GL_FOG_COLOR, a ? colorA : colorB);
       },
       [] { return Floats(GL_FOG_COLOR) == std::array<GLfloat, 4>{0.5f, 0.25f, 0.125f, 1}; }},
      {"depth mask", kSaveDepthMask, [](bool a) { glDepthMask(a ? GL_FALSE : GL_TRUE); },
       [] { return Integer(GL_DEPTH_WRITEMASK) == GL_FALSE; }},
      {"depth test", kSaveDepthTest, [](bool a) { SetEnabled(GL_DEPTH_TEST, !a); },
       [] { return !Enabled(GL_DEPTH_TEST); }},
      {"cull face", kSaveCullFace, [](bool a) { SetEnabled(GL_CULL_FACE, a); }, [] { return Enabled(GL_CULL_FACE); }},
      {"front face", kSaveFrontFace, [](bool a) { glFrontFace(a ? GL_CW : GL_CCW); },
       [] { return Integer(GL_FRONT_FACE) == GL_CW; }},
      {"texture binding", kSaveTextureBinding,
       [textureA, textureB](bool a) { glBindTexture(GL_TEXTURE_2D, a ? textureA : textureB); },
       [textureA] { return Integer(GL_TEXTURE_BINDING_2D) == static_cast<GLint>(textureA); }},
      {"texture environment", kSaveTextureEnvMode,
       [](bool a) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, a ? GL_REPLACE : GL_ADD); },
       [] {
         GLint mode = 0;
         glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
         return mode == GL_REPLACE;
       }},
      {"unpack alignment", kSaveUnpackAlignment, [](bool a) { glPixelStorei(GL_UNPACK_ALIGNMENT, a ? 1 : 8); },
       [] { return Integer(GL_UNPACK_ALIGNMENT) == 1; }},
      {"matrix mode", kSaveMatrixMode, [](bool a) { glMatrixMode(a ? GL_PROJECTION : GL_TEXTURE); },
       [] { return Integer(GL_MATRIX_MODE) == GL_PROJECTION; }},
  };
}

bool SharesTheColour(const SavedState& a, const SavedState& b) {
  return (a.flag | b.flag) == (kSaveColor | kSaveColorRgb);
}

TEST(GlSave, RestoresWhatItsFlagNamesAndNothingElse) {
  const GLuint textureA = NewTexture(), textureB = NewTexture();
  const std::vector<SavedState> states = States(textureA, textureB);
  for (const SavedState& saved : states) {
    SCOPED_TRACE(saved.name);
    for (const SavedState& s : states) s.set(true);
    const GlSave save(saved.flag);
    for (const SavedState& s : states) s.set(false);
    save.Restore();
    for (const SavedState& s : states) {
      if (s.flag == saved.flag || !SharesTheColour(s, saved)) {
        EXPECT_EQ(s.isA(), s.flag == saved.flag) << s.name;
      }
    }
    // A second Restore gives the same state again (a pass may hand it to several objects).
    for (const SavedState& s : states) s.set(false);
    save.Restore();
    EXPECT_TRUE(saved.isA());
  }
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlSave, FlagsTogetherRestoreTogether) {
  const GLuint textureA = NewTexture(), textureB = NewTexture();
  const std::vector<SavedState> states = States(textureA, textureB);
  uint32_t all = 0;
  for (const SavedState& s : states)
    if (s.flag != kSaveColorRgb) all |= s.flag;  // the full colour covers its red, green and blue
  for (const SavedState& s : states) s.set(true);
  const GlSave save(all);
  EXPECT_FLOAT_EQ(save.color[3], 0.5f);  // what a pass finds is there to read
  for (const SavedState& s : states) s.set(false);
  save.Restore();
  for (const SavedState& s : states) EXPECT_TRUE(s.isA()) << s.name;
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace
