// Keys of the "OBJS" section: each acts on every object of the current scene whose name contains
// the current CURRENTOBJ name.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "base/display_config.h"
#include "base/report.h"
#include "data/convert.h"
#include "scene/flex_object.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "textures/image_codec.h"
#include "textures/materials.h"
#include "textures/texture_creation.h"

namespace {

using Values = ValueList;

void SetBlendSource(int32_t& factor, const std::string& word) {
  if (word == "SRCA") factor = GL_SRC_ALPHA;
  if (word == "DSTC") factor = GL_DST_COLOR;
  if (word == "ONE") factor = GL_ONE;
}

void Copy(SceneObject& o, const Values& v, int32_t count) {
  float* counts[3] = {&o.copyCount.x, &o.copyCount.y, &o.copyCount.z};
  float* spacings[3] = {&o.copySpacing.x, &o.copySpacing.y, &o.copySpacing.z};
  for (int axis = 0; axis < 3 && count >= 2 * axis + 2; ++axis) {
    *counts[axis] = SceneNumber(v[2 * axis]);
    *spacings[axis] = SceneNumber(v[2 * axis + 1]) + 1.0f;
  }
  if (count >= 7) o.copyFit = SceneNumber(v[6]);
}

void BlendFunc(SceneObject& o, const Values& v) {
  o.blended = 1;
  SetBlendSource(o.blendSrc, v[0]);
  if (v[1] == "ONE") o.blendDst = GL_ONE;
  if (v[1] == "SRCC") o.blendDst = GL_SRC_COLOR;
  if (v[1] == "ONEM") o.blendDst = GL_ONE_MINUS_SRC_ALPHA;
}

void Flex(SceneObject& o, const DefinitionEntry& e) {
  const Values& v = e.values;
  if (e.count >= 11) {
    for (int i = 0; i < 11; ++i) o.flexValues[i] = SceneNumber(v[i]);
    o.flexPlace = DefinitionPlace(e);
    const std::string problem = FlexValuesProblem(o.flexValues);
    o.flexOn = problem.empty();
    if (!problem.empty()) {
      Warn("scene", DefinitionPlace(e) + ": object \"" + o.name + "\" stays rigid: " + problem);
    }
    return;
  }
  o.flexOn = 0;
  if (v[0] == "BBOX") o.colliderBox = 1;
  if (v[0] == "VERTEX") o.colliderBox = 0;
  if (v[0] == "NONE") o.colliderNone = 1;
}

void Toon(SceneObject& o, const Values& v, int32_t count) {
  o.toonOn = 1;
  for (TexCoord& t : o.texCoords) t.v = 0.0f;
  o.textureMapOn = 0;
  o.bumpMapOn = 0;
  o.toonTexture = CreateToonRamp(SceneNumber(v[0]), SceneNumber(v[1]), SceneNumber(v[2]));
  o.toonEnv = GL_MODULATE;
  if (count >= 5) {
    SetBlendSource(o.toonBlendSrc, v[3]);
    if (v[4] == "ONE") o.toonBlendDst = GL_ONE;
    if (v[4] == "SRCC") o.toonBlendDst = GL_SRC_COLOR;
  }
}

// Coordinates made for the whole window, rescaled into the part of a screen-copy texture that the
// window covers at this moment.
void ScaleForScreenTexture(SceneObject& o, float sx, float sy) {
  const int windowWidth = displayConfig.windowWidth;
  const int windowHeight = displayConfig.windowHeight;
  int w = 0;
  int h = 0;
  ScreenCanvasSize(w, h);
  if (w <= 0 || h <= 0) return;
  for (TexCoord& t : o.texCoords) {
    t.u = t.u * windowWidth * sx / w;
    t.v = t.v * windowHeight * sy / h;
  }
}

void TextureMap(SceneObject& o, const Values& v, int32_t count) {
  if (count == 0) {
    o.textureMapOn = 0;
    return;
  }
  o.textureMapOn = 1;
  o.toonOn = 0;
  const int32_t index = FindMaterial(v[0]);
  if (index >= 0) {
    o.texture = materialTable.materials[index].texture;
    o.blended = materialTable.materials[index].translucent;
  }
  if (count == 1) {
    o.textureEnv = GL_MODULATE;
  } else {
    SetTextureEnvMode(o.textureEnv, v[1]);
  }
  if (count >= 4) ScaleForScreenTexture(o, SceneNumber(v[2]), SceneNumber(v[3]));
}

void FurMap(SceneObject& o, const DefinitionEntry& e) {
  const Values& v = e.values;
  const int32_t count = e.count;
  o.furOn = 1;
  o.furPlace = DefinitionPlace(e);
  o.furLayers = RoundHalfEven(SceneNumber(v[1]));
  o.furLength = SceneNumber(v[2]);
  o.furTipAlpha = SceneNumber(v[3]);
  o.furTime = SceneNumber(v[4]);
  o.furOffset = Vec3{SceneNumber(v[5]), SceneNumber(v[6]), SceneNumber(v[7])} * (o.furTime / 60.0f);
  TextureFromMaterial(v[0], o.furTexture);
  if (count >= 9) {
    SetTextureEnvMode(o.furEnv, v[8]);
  } else {
    o.furEnv = GL_MODULATE;
  }
}

BumpPicture DecodeBumpPicture(const std::string& file) {
  BumpPicture picture;
  picture.file = file;
  std::vector<uint8_t> pixels;
  ImageHeader header;
  if (!DecodeImage(pixels, header, file)) return picture;
  const size_t count = static_cast<size_t>(header.width) * header.height;
  std::vector<uint8_t> rgba(count * 4);
  if (header.bitsPerPixel == 8) {
    ExpandGreyToRgba(pixels.data(), rgba.data(), count);
  } else {
    std::copy_n(pixels.begin(), std::min(pixels.size(), rgba.size()), rgba.begin());
    SwapRedBlue(rgba.data(), count);
  }
  picture.pixels.assign(count, 0);
  std::memcpy(picture.pixels.data(), rgba.data(), rgba.size());
  picture.width = header.width;
  picture.height = header.height;
  return picture;
}

// The animated heights are written into the bump textures every frame. A material's texture is
// shared with every other object, light and sprite that names the material, so the heights get a
// texture of their own, with the material's wrap and filtering, holding the whole picture (cut to
// the largest texture size). It starts with the picture's heights, inverted for the second role.
uint32_t AnimatedBumpTexture(BumpPicture& picture, uint32_t material, bool inverted) {
  for (const BumpPicture::AnimatedTexture& known : picture.animatedTextures)
    if (known.material == material && known.inverted == inverted) return known.texture;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLint wrap = GL_REPEAT, magFilter = GL_LINEAR;
  if (material != 0) {
    glBindTexture(GL_TEXTURE_2D, material);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  }
  const int32_t limit = displayConfig.textureSettings.maxTextureSize;
  const int32_t w = std::min(picture.width, limit);
  const int32_t h = std::min(picture.height, limit);
  std::vector<uint32_t> heights(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width, w,
                heights.begin() + static_cast<ptrdiff_t>(y) * w);
  if (inverted)
    for (uint32_t& pixel : heights) pixel ^= 0x00FFFFFFu;
  const uint32_t texture = UploadTexture(reinterpret_cast<const uint8_t*>(heights.data()), w, h, GL_RGBA,
                                         static_cast<GLenum>(magFilter), static_cast<GLenum>(wrap), false);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  picture.animatedTextures.push_back({material, inverted, texture});
  return texture;
}

// The height image is kept as 32-bit pixels, red first. A file is decoded (and a bad one named)
// once; every object that names it gets the same picture.
void LoadBumpImage(SceneObject& o, const std::string& file) {
  std::vector<BumpPicture>& pictures = sceneTables.bumpPictures;
  auto known = std::find_if(pictures.begin(), pictures.end(), [&](const BumpPicture& p) { return p.file == file; });
  if (known == pictures.end()) known = pictures.insert(pictures.end(), DecodeBumpPicture(file));
  if (known->pixels.empty()) return;
  o.bumpImage = known->pixels;
  o.bumpImageWidth = known->width;
  o.bumpImageHeight = known->height;
  o.bumpTexture = AnimatedBumpTexture(*known, o.bumpTexture, false);
  o.bumpTexture2 = AnimatedBumpTexture(*known, o.bumpTexture2, true);
}

void BumpMap(SceneObject& o, const Values& v, int32_t count) {
  o.bumpMapOn = 1;
  o.toonOn = 0;
  TextureFromMaterial(v[0], o.bumpTexture);
  TextureFromMaterial(v[1], o.bumpTexture2);
  o.bumpEnv = GL_REPLACE;
  o.bumpEnv2 = GL_REPLACE;
  if (count >= 3) LoadBumpImage(o, v[2]);
}

void EnvMap(SceneObject& o, const Values& v, int32_t count) {
  o.envMapOn = 1;
  TextureFromMaterial(v[0], o.envTexture);
  o.envTextureEnv = GL_REPLACE;
  if (count >= 8 && v[1] == "LINEAR") {
    o.envLinear = 1;
    o.envPlaneS = {SceneNumber(v[2]), SceneNumber(v[3]), SceneNumber(v[4]), 0.0f};
    o.envPlaneT = {SceneNumber(v[5]), SceneNumber(v[6]), SceneNumber(v[7]), 0.0f};
  }
}

void VertexEffect(SceneObject& o, int32_t n) {
  const std::vector<Vec3> vertices(o.vertices.begin(), o.vertices.begin() + o.vertexCount);
  const std::vector<Vec3> normals(o.normals.begin(),
                                  o.normals.begin() + std::min<size_t>(o.normals.size(), o.vertexCount));
  for (int32_t i = 0; i < n; ++i) {
    if (!AppendVertexFrame(o, vertices, &normals)) return;
  }
}

void ApplyToObject(SceneObject& o, const DefinitionEntry& e) {
  const Values& v = e.values;
  const int32_t n = e.count;
  const std::string& key = e.key;
  if (key == "SURFACE" && n >= 10) {
    for (int i = 0; i < 10; ++i) o.surface[i] = SceneNumber(v[i]);
  }
  if (key == "SHADOW" && n >= 1) o.castsShadow = SceneSwitch(v[0]);
  if (key == "COPY" && n >= 2) Copy(o, v, n);
  if (key == "BLENDFUNC" && n >= 2) BlendFunc(o, v);
  if (key == "FLEX" && n >= 1) Flex(o, e);
  if (key == "TOON" && n >= 3) Toon(o, v, n);
  if (key == "TEXTUREMAP") TextureMap(o, v, n);
  if (key == "REFRACTMAP" && n >= 2) {
    o.refractMapOn = 1;
    TextureFromMaterial(v[0], o.refractTexture);
    o.refractAmount = SceneNumber(v[1]);
    if (n >= 3) {
      SetTextureEnvMode(o.refractEnv, v[2]);
    } else {
      o.refractEnv = GL_REPLACE;
    }
  }
  if (key == "FURMAP" && n >= 8) FurMap(o, e);
  if (key == "GLOSSMAP" && n >= 1) {
    o.glossMapOn = 1;
    TextureFromMaterial(v[0], o.glossTexture);
    if (n >= 2) {
      SetTextureEnvMode(o.glossEnv, v[1]);
    } else {
      o.glossEnv = GL_MODULATE;
    }
  }
  if (key == "BUMPMAP" && n >= 2) BumpMap(o, v, n);
  if (key == "ENVMAP" && n >= 1) EnvMap(o, v, n);
  if (key == "SILHOUETTE" && n >= 1) {
    o.silhouetteWidth = StrToInt(v[0]);
    if (n >= 2) o.silhouetteFlag = SceneSwitch(v[1]);
  }
  if (key == "VERTEXFX" && n >= 1) VertexEffect(o, StrToInt(v[0]));
}

}  // namespace

void ApplyObjectKey(SceneParserState& state, const DefinitionEntry& e) {
  if (e.key == "CURRENTOBJ") {
    if (e.count >= 1) state.currentName = e.values[0];
    return;
  }
  Scene* scene = CurrentScene();
  if (!scene) return;
  for (SceneObject& object : scene->objects) {
    if (NameMatches(object.name, state.currentName)) ApplyToObject(object, e);
  }
}
