#include "render/draw_object.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "base/display_config.h"
#include "gl/gl_save.h"
#include "gl/texture_bind.h"
#include "render/render_state.h"
#include "scene/flex_object.h"
#include "scene/mesh_view.h"
#include "scene/object_geometry.h"

namespace {

const GlCapabilities& Caps() { return displayConfig.glCapabilities; }

const TexCoord* FirstSet(const SceneObject& object) { return object.texCoords.data(); }
const TexCoord* SecondSet(const SceneObject& object) { return object.bumpTexCoords.data(); }

// The gloss layer is the picture blended over the environment map by its alpha; without an
// environment map there is nothing to gloss, and the object draws as it would without GLOSSMAP
// (its texture, its emboss texture pass) instead of not at all.
bool Glossed(const SceneObject& object) { return object.glossMapOn && object.envMapOn; }

bool SinglePassAdd() { return Caps().hasMultitexture && (Caps().hasCombine || Caps().hasEnvAdd); }
bool SinglePassCombine() { return Caps().hasMultitexture && Caps().hasCombine; }

// The base layer leaves unit 1 prepared for the environment map only in this case, and only then
// may the environment layer draw on both units and hand unit 0 back; any other object keeps unit 0
// client-active throughout, and switching off "unit 1's" array would switch off unit 0's.
bool EnvironmentAddedToBase(const SceneObject& object) {
  return object.textureMapOn && !Glossed(object) && !object.bumpMapOn && object.envMapOn && SinglePassAdd();
}

void ClientUnit(int unit) { displayConfig.glEntryPoints.clientActiveTexture(GL_TEXTURE0 + unit); }

void TextureEnv(GLenum name, GLint value) { glTexEnvi(GL_TEXTURE_ENV, name, value); }

void UnlockArrays() {
  if (!renderState.arraysLocked) return;
  displayConfig.glEntryPoints.unlockArrays();
  renderState.arraysLocked = false;
}

void SetArrays(const SceneObject& object, const TexCoord* coords) {
  UnlockArrays();
  glVertexPointer(3, GL_FLOAT, 0, object.vertices.data());
  glNormalPointer(GL_FLOAT, 0, object.normals.data());
  if (Caps().hasLockArrays && object.vertexCount > 0) {
    displayConfig.glEntryPoints.lockArrays(0, object.vertexCount);
    renderState.arraysLocked = true;
  }
  glTexCoordPointer(2, GL_FLOAT, 0, coords);
}

void ArrayDraw(const SceneObject& object, const TexCoord* coords) {
  SetArrays(object, coords);
  glDrawElements(GL_TRIANGLES, 3 * object.faceCount, GL_UNSIGNED_INT, object.faces.data());
}

// Unit 1 ready for a second texture in the same draw, reading the given coordinate set.
void PrepareUnit1(const TexCoord* coords) {
  ClientUnit(1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, coords);
  ActivateTextureUnit(1);
  glEnable(GL_TEXTURE_2D);
}

// From unit 1 (active and client-active) back to unit 0 with unit 1 switched off.
void ReturnToUnit0() {
  glDisable(GL_TEXTURE_2D);
  ActivateTextureUnit(0);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  ClientUnit(0);
}

void SetTexGen(const SceneObject& object) {
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  const GLint mode = object.envLinear ? GL_OBJECT_LINEAR : GL_SPHERE_MAP;
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
  if (object.envLinear) {
    glTexGenfv(GL_S, GL_OBJECT_PLANE, object.envPlaneS.data());
    glTexGenfv(GL_T, GL_OBJECT_PLANE, object.envPlaneT.data());
  }
}

void DisableTexGen() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// The state every draw of an object restores at its end.
constexpr uint32_t kObjectDrawSave =
    kSaveColor | kSaveLighting | kSaveTexture2d | kSaveBlend | kSaveFog | kSaveFogColor | kSaveDepthMask;

void Blend(GLenum src, GLenum dst) {
  glEnable(GL_BLEND);
  glBlendFunc(src, dst);
}

void ScaledFogColor(const GlSave& saved, float scale) {
  if (!saved.fog) return;
  const GLfloat color[4] = {saved.fogColor[0] * scale, saved.fogColor[1] * scale, saved.fogColor[2] * scale,
                            saved.fogColor[3]};
  glFogfv(GL_FOG_COLOR, color);
}

void RestoreFogColor(const GlSave& saved) { glFogfv(GL_FOG_COLOR, saved.fogColor); }

// Both forms start alike: the first height map unlit, over the refraction when there is one.
void BeginEmboss(const SceneObject& object) {
  glDisable(GL_LIGHTING);
  if (object.refractMapOn)
    Blend(GL_DST_COLOR, GL_SRC_COLOR);
  else
    glDisable(GL_BLEND);
  BindTexture(object.bumpTexture, GL_REPLACE);
}

void EmbossTwoPass(const SceneObject& object, const GlSave& saved) {
  BeginEmboss(object);
  ArrayDraw(object, FirstSet(object));
  Blend(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  BindTexture(object.bumpTexture2, GL_REPLACE);
  ArrayDraw(object, SecondSet(object));
  if (object.textureMapOn && !Glossed(object)) {
    ScaledFogColor(saved, 0.25f);
    glEnable(GL_LIGHTING);
    Blend(GL_DST_COLOR, GL_SRC_COLOR);
    BindTexture(object.texture, object.textureEnv);
    ArrayDraw(object, FirstSet(object));
    RestoreFogColor(saved);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void EmbossSinglePass(const SceneObject& object, const GlSave& saved) {
  BeginEmboss(object);
  SetArrays(object, FirstSet(object));
  PrepareUnit1(SecondSet(object));
  glBindTexture(GL_TEXTURE_2D, object.bumpTexture2);
  if (Caps().hasCombine) {
    TextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    TextureEnv(GL_COMBINE_RGB, GL_ADD_SIGNED);
  } else {
    TextureEnv(GL_TEXTURE_ENV_MODE, GL_ADD);
  }
  glDrawElements(GL_TRIANGLES, 3 * object.faceCount, GL_UNSIGNED_INT, object.faces.data());
  if (Caps().hasCombine) TextureEnv(GL_COMBINE_RGB, GL_MODULATE);
  TextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
  ReturnToUnit0();
  if (object.textureMapOn && !Glossed(object)) {
    ScaledFogColor(saved, 0.5f);
    Blend(GL_DST_COLOR, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    glEnable(GL_LIGHTING);
    BindTexture(object.texture, object.textureEnv);
    ArrayDraw(object, FirstSet(object));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    RestoreFogColor(saved);
  } else if (object.refractMapOn) {
    glDisable(GL_BLEND);
  }
}

void DefaultCombine(GLint source1) {
  TextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
  TextureEnv(GL_COMBINE_RGB, GL_MODULATE);
  TextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
  TextureEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
  TextureEnv(GL_SOURCE1_RGB, source1);
  TextureEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
}

void ChromaticPasses(SceneObject& object) {
  glDepthMask(GL_FALSE);
  Blend(GL_ONE, GL_ONE);
  const struct {
    float r, g;
    float du, dv;
  } passes[] = {{1, 0.5f, 1, 0}, {0, 0.5f, -2, 0}, {0.5f, 1, 1, 1}, {0.5f, 0, 0, -2}};
  const size_t n = MeshView(object).texCoords;
  for (const auto& pass : passes) {
    for (size_t v = 0; v < n; ++v) {
      object.texCoords[v].u += pass.du * object.refractShiftU;
      object.texCoords[v].v += pass.dv * object.refractShiftV;
    }
    glColor4f(pass.r, pass.g, 0.5f, 1);
    glTexCoordPointer(2, GL_FLOAT, 0, FirstSet(object));  // unit 1 is client-active
    glDrawElements(GL_TRIANGLES, 3 * object.faceCount, GL_UNSIGNED_INT, object.faces.data());
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void Dot3Bump(SceneObject& object, const GlSave& saved) {
  glDisable(GL_LIGHTING);
  ScaledFogColor(saved, 0.5f);
  if (!object.refractMapOn) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, object.tangents.data());
  } else {
    glColor4f(0.5f, 0.5f, 0.7f, 1);
  }
  SetArrays(object, object.refractMapOn ? SecondSet(object) : FirstSet(object));
  glBindTexture(GL_TEXTURE_2D, object.bumpTexture);
  TextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
  TextureEnv(GL_COMBINE_RGB, GL_DOT3_RGB_EXT);
  TextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
  TextureEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
  TextureEnv(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
  TextureEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
  PrepareUnit1(FirstSet(object));
  glBindTexture(GL_TEXTURE_2D, object.refractMapOn ? object.refractTexture
                               : object.textureMapOn ? object.texture
                                                     : object.bumpTexture);
  TextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
  TextureEnv(GL_COMBINE_RGB, GL_MODULATE);
  TextureEnv(GL_SOURCE0_RGB, GL_PREVIOUS);
  TextureEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
  TextureEnv(GL_SOURCE1_RGB, GL_TEXTURE);
  TextureEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
  const bool scaled = !object.bumpImage.empty();
  if (scaled) TextureEnv(GL_RGB_SCALE, 2);
  glDrawElements(GL_TRIANGLES, 3 * object.faceCount, GL_UNSIGNED_INT, object.faces.data());
  if (object.refractMapOn) ChromaticPasses(object);
  DefaultCombine(GL_PREVIOUS);
  if (scaled) TextureEnv(GL_RGB_SCALE, 1);
  ReturnToUnit0();
  DefaultCombine(GL_PRIMARY_COLOR);
  if (!object.refractMapOn) glDisableClientState(GL_COLOR_ARRAY);
  RestoreFogColor(saved);
  if (object.refractMapOn && object.textureMapOn) {
    glEnable(GL_LIGHTING);
    Blend(GL_DST_COLOR, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    BindTexture(object.texture, object.textureEnv);
    ArrayDraw(object, SecondSet(object));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else if (!(object.refractMapOn && object.refractEnv == GL_REPLACE)) {
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    Blend(GL_DST_COLOR, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    ArrayDraw(object, FirstSet(object));
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

void BaseLayer(SceneObject& object, const GlSave& saved) {
  if (object.bumpMapOn) {
    if (object.dot3On)
      Dot3Bump(object, saved);
    else if (SinglePassAdd())
      EmbossSinglePass(object, saved);
    else
      EmbossTwoPass(object, saved);
    return;
  }
  if (!object.textureMapOn || Glossed(object)) return;
  BindTexture(object.texture, object.textureEnv);
  if (!object.envMapOn) {
    ArrayDraw(object, FirstSet(object));
  } else if (EnvironmentAddedToBase(object)) {
    SetArrays(object, FirstSet(object));
    PrepareUnit1(FirstSet(object));  // the environment map is added in the same draw
  } else {
    ArrayDraw(object, FirstSet(object));
  }
}

void RestoreBlend(const GlSave& saved) {
  if (saved.blend) {
    glEnable(GL_BLEND);
    glBlendFunc(saved.blendSrc, saved.blendDst);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(saved.depthMask);
}

void EnvironmentLayer(SceneObject& object, const GlSave& saved) {
  SetTexGen(object);
  const bool overBase = object.textureMapOn || object.bumpMapOn;
  if (overBase) {
    if (object.textureMapOn)
      Blend(GL_SRC_ALPHA, GL_ONE);
    else
      Blend(GL_DST_COLOR, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
  }
  BindTexture(object.envTexture, object.envTextureEnv);
  if (!Glossed(object) || object.textureMapOn) {
    if (!overBase) {
      ArrayDraw(object, FirstSet(object));
    } else if (EnvironmentAddedToBase(object)) {
      RestoreBlend(saved);
      if (!Caps().hasEnvAdd) {
        TextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        TextureEnv(GL_COMBINE_RGB, GL_ADD);
      } else {
        TextureEnv(GL_TEXTURE_ENV_MODE, GL_ADD);
      }
      ArrayDraw(object, FirstSet(object));
      DisableTexGen();
      ReturnToUnit0();
    } else {
      glDisable(GL_FOG);
      ArrayDraw(object, FirstSet(object));
    }
    if (overBase) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    DisableTexGen();
    return;
  }
  if (!object.bumpMapOn) SetArrays(object, FirstSet(object));
  if (SinglePassCombine()) {
    if (object.bumpMapOn) glEnable(GL_LIGHTING);
    DisableTexGen();
    BindTexture(object.glossTexture, object.glossEnv);
    PrepareUnit1(FirstSet(object));
  } else {
    glDisable(GL_FOG);
    ArrayDraw(object, FirstSet(object));
  }
}

void GlossLayer(SceneObject& object, const GlSave& saved) {
  if (SinglePassCombine()) {
    SetTexGen(object);
    glBindTexture(GL_TEXTURE_2D, object.envTexture);
    TextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    TextureEnv(GL_COMBINE_RGB, GL_INTERPOLATE);
    TextureEnv(GL_SOURCE2_RGB, GL_PREVIOUS);
    TextureEnv(GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA);
    ArrayDraw(object, FirstSet(object));
    TextureEnv(GL_COMBINE_RGB, GL_MODULATE);
    TextureEnv(GL_SOURCE2_RGB, GL_CONSTANT);
    TextureEnv(GL_OPERAND2_RGB, GL_SRC_ALPHA);
    DisableTexGen();
    ReturnToUnit0();
  } else {
    BindTexture(object.glossTexture, object.glossEnv);
    DisableTexGen();
    if (object.bumpMapOn) glEnable(GL_LIGHTING);
    if (saved.fog) glEnable(GL_FOG);
    Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    ArrayDraw(object, FirstSet(object));
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void ToonLayer(const SceneObject& object) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, object.toonTexture);
  TextureEnv(GL_TEXTURE_ENV_MODE, EnvModeOrModulate(object.toonEnv));
  if (object.envMapOn) {
    Blend(object.toonBlendSrc, object.toonBlendDst);
    glColor4f(1, 1, 1, 1);
  }
  ArrayDraw(object, FirstSet(object));
  if (object.envMapOn) glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_1D);
}

void SilhouetteLayer(const SceneObject& object, const GlSave& saved) {
  if (saved.fog) glEnable(GL_FOG);
  glColor4f(0, 0, 0, 1);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glCullFace(GL_FRONT);
  glLineWidth(static_cast<GLfloat>(object.silhouetteWidth));
  glPolygonMode(GL_BACK, GL_LINE);
  if (object.silhouetteFlag) {
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glBegin(GL_TRIANGLES);
  for (int32_t f = 0; f < object.faceCount; ++f)
    for (int32_t corner : object.faces[f]) {
      glNormal3f(object.normals[corner].x, object.normals[corner].y, object.normals[corner].z);
      glTexCoord2f(object.texCoords[corner].u, object.texCoords[corner].v);
      glVertex3f(object.vertices[corner].x, object.vertices[corner].y, object.vertices[corner].z);
    }
  glEnd();
  if (object.silhouetteFlag) {
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
  }
  glPolygonMode(GL_BACK, GL_FILL);
  glLineWidth(1);
  glCullFace(GL_BACK);
}

void VertexWork(SceneObject& object, const Scene& scene, int32_t time, const ObjectLights& lights) {
  MorphKeyShapes(object, time);
  if (object.flexOn) RebuildFlexMesh(object);
  if (object.bumpMapOn) {
    AnimateBumpImage(object, time);
    UpdateBumpLighting(object, scene, lights);
  }
  if (object.toonOn) UpdateToonCoordinates(object, scene, lights);
  if (object.refractMapOn) UpdateRefraction(object);
}

}  // namespace

void DrawObject(SceneObject& object, const Scene& scene, int32_t time, const ObjectLights& lights) {
  if (object.dummy) return;
  const bool furShell = object.furOn && object.furShellScale.x * object.furShellScale.y * object.furShellScale.z != 0;
  if (furShell && !object.visible) return;
  // A record that breaks the mesh contract is not drawn rather than read outside its arrays.
  const MeshView mesh(object);
  if (!mesh.Drawable()) return;
  if (!furShell) {
    const CornerVectors corners = CullObject(object);
    if (!object.visible) {
      // A caster out of view may still throw its shadow into it: prepared, not drawn.
      if (object.castsShadow && PrepareHiddenCaster(object, scene, corners)) {
        MorphKeyShapes(object, time);
        ComputeFaceLightMasks(object, scene, lights);
      }
      return;
    }
    VertexWork(object, scene, time, lights);
    if (object.castsShadow) PrepareVisibleCaster(object, scene, corners, lights);
  }
  // The scene's finish sized these, or the bump vertex work above did for an object flagged later.
  if (!mesh.BumpArraysHold()) return;
  const GlSave saved(kObjectDrawSave);
  if (!furShell) glColor4f(1, 1, 1, saved.color[3]);
  const std::array<float, 10>& s = object.surface;
  const GLfloat ambient[4] = {s[0], s[1], s[2], 1};
  const GLfloat diffuse[4] = {s[3], s[4], s[5], 1};
  const GLfloat specular[4] = {s[6], s[7], s[8], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(128 * s[9], 0.0f, 128.0f));
  if ((!object.textureMapOn && !Glossed(object)) || object.textureEnv == GL_REPLACE) glDisable(GL_LIGHTING);

  BaseLayer(object, saved);
  if (object.envMapOn) EnvironmentLayer(object, saved);
  if (Glossed(object) && !object.textureMapOn) GlossLayer(object, saved);
  if (object.toonOn && !object.bumpMapOn && !object.textureMapOn && !Glossed(object)) ToonLayer(object);
  if (object.silhouetteWidth != 0) SilhouetteLayer(object, saved);

  saved.Restore();
  // The arrays point into this object's vectors, which may move before the next draw.
  UnlockArrays();
  ++renderState.statistics.objectsDrawn;
  renderState.statistics.polygonsDrawn += object.faceCount;
}
