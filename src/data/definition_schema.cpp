#include "data/definition_schema.h"

namespace {

using V = ValueKind;

constexpr const char* kModes = "MODULATE REPLACE";

// ---------------------------------------------------------------- MATERIALS
constexpr ValueSchema kMaterialParam[] = {
    {"name", V::kText, "", "the material's name (at most 100 characters)"},
    {"source", V::kText, "", "a texture program (a name containing .TEX), ? for a blank canvas, or an image file"},
    {"size", V::kText, "pixels", "program: edge of the square canvas; canvas: its edge or ?; image: ? or the alpha "
     "image file"},
    {"format", V::kWord, "", "texture format", 1, 0, "RGBA RGB RGBA4 RGB4 RGBA8 RGB8"},
    {"filter", V::kWord, "", "minification: MIP mipmaps, NORMAL linear, NEAREST", 1, 0, "MIP NORMAL NEAREST"},
    {"wrap", V::kWord, "", "texture wrap", 1, 0, "REPEAT CLAMP"},
    {"opacity", V::kNumber, "0 to 1", "alpha of the whole texture (below 1: the material is translucent)", 0, 1},
    {"invert", V::kSwitch, "", "not 0: red, green and blue inverted"},
    {"compress", V::kSwitch, "", "not 0: the texture may be compressed when compression is on"},
};
constexpr KeySchema kMaterialKeys[] = {
    {"PARAM", "defines one material: a named texture", 9, 9, kMaterialParam,
     "PARAM=CLOUDS,TEX\\CLOUDS.TEX,256,RGB,MIP,REPEAT,1,0,1"},
};

// ---------------------------------------------------------------- SPRITES, MOVELISTS
constexpr ValueSchema kSpriteParam[] = {
    {"name", V::kText, "", "the sprite's name; SPRITE commands select sprites whose name contains their NAME"},
    {"material", V::kMaterial, "", "the material whose texture the sprite shows"},
    {"mode", V::kWord, "", "MODULATE: texture times the corner colours; REPLACE: texture alone", 1, 0, kModes},
    {"width", V::kNumber, "sprite-screen units", "width (the sprite screen is 1.3333 x 1)", 0, 100},
    {"height", V::kNumber, "sprite-screen units", "height", 0, 100},
    {"columns", V::kInteger, "vertices", "grid vertices per row (with rows; leave both out for a plain quad)", 2, 1024,
     "", true},
    {"rows", V::kInteger, "vertices", "grid rows", 2, 1024, "", true},
};
constexpr KeySchema kSpriteKeys[] = {
    {"PARAM", "defines one sprite: a textured quad, or a grid with columns and rows", 5, 7, kSpriteParam,
     "PARAM=PLASMAGRID,PLASMA,MODULATE,1.3333,1,33,25"},
};

constexpr ValueSchema kPictureParam[] = {
    {"name", V::kText, "", "the picture's name; MOVELIST commands select pictures whose name contains their NAME"},
    {"material", V::kMaterial, "", "the material (a blank canvas of the picture's size) the picture is uploaded to"},
    {"width", V::kInteger, "pixels", "picture width", 2, 256},
    {"height", V::kInteger, "pixels", "picture height", 2, 256},
    {"red or image", V::kText, "0 to 1", "with 7 or more values: start colour red; with 5 or 6: an image file", 1, 0,
     "", true},
    {"green or mode", V::kText, "0 to 1", "with 7 or more values: start colour green; with 6: the image mode", 1, 0,
     "", true},
    {"blue", V::kNumber, "0 to 1", "start colour blue", 0, 1, "", true},
    {"image", V::kFile, "", "an image drawn into the picture", 1, 0, "", true},
    {"image mode", V::kWord, "", "how the image is drawn", 1, 0, "SOLID CHROMA TRANS ADD", true},
};
constexpr KeySchema kPictureKeys[] = {
    {"PARAM", "defines one picture: a feedback image warped by move lists", 4, 9, kPictureParam,
     "PARAM=STREAM,FEEDSTREAM,256,256,0,0,0.05"},
};

// ---------------------------------------------------------------- 3DS
constexpr ValueSchema kFileValue[] = {
    {"file", V::kFile, "", "the 3DS mesh file; it is also the scene's name"}};
constexpr ValueSchema kTerrainName[] = {{"terrain", V::kText, "", "a landscape of a LODTERRAIN section"}};
constexpr ValueSchema kSwitchValue[] = {{"on", V::kSwitch, "", "0 off, anything else on"}};
constexpr ValueSchema kStrength[] = {{"strength", V::kNumber, "0 to 1", "darkness of the shadows", 0, 1}};
constexpr ValueSchema kColour[] = {
    {"r", V::kNumber, "0 to 1", "red", 0, 1},
    {"g", V::kNumber, "0 to 1", "green", 0, 1},
    {"b", V::kNumber, "0 to 1", "blue", 0, 1},
};
constexpr ValueSchema kFog[] = {
    {"r", V::kNumber, "0 to 1", "red", 0, 1},
    {"g", V::kNumber, "0 to 1", "green", 0, 1},
    {"b", V::kNumber, "0 to 1", "blue", 0, 1},
    {"density", V::kNumber, "", "fog density", 0, 10},
    {"start", V::kNumber, "scene units", "distance where the fog begins"},
    {"end", V::kNumber, "scene units", "distance where the fog is full"},
};
constexpr ValueSchema kMorph[] = {
    {"frame time", V::kInteger, "frames", "time from one key shape to the next", 1, 100000},
    {"sx", V::kNumber, "", "scale x (with sy and sz; default 1)", 1, 0, "", true},
    {"sy", V::kNumber, "", "scale y", 1, 0, "", true},
    {"sz", V::kNumber, "", "scale z", 1, 0, "", true},
};
constexpr ValueSchema kParsys[] = {
    {"name", V::kText, "", "lights whose name contains it emit one system each, named after the light; with no such "
     "light one system of this name"},
    {"material", V::kMaterial, "", "the particles' texture (no such material: the last material)"},
    {"r", V::kNumber, "0 to 1", "red; ? takes the light's", 0, 1, "", false, true},
    {"g", V::kNumber, "0 to 1", "green; ? takes the light's", 0, 1, "", false, true},
    {"b", V::kNumber, "0 to 1", "blue; ? takes the light's", 0, 1, "", false, true},
    {"x", V::kNumber, "scene units", "emitter x (a light's position when a light matched)"},
    {"y", V::kNumber, "scene units", "emitter y"},
    {"z", V::kNumber, "scene units", "emitter z"},
    {"vx", V::kNumber, "scene units per frame", "start velocity x"},
    {"vy", V::kNumber, "scene units per frame", "start velocity y"},
    {"vz", V::kNumber, "scene units per frame", "start velocity z"},
    {"gx", V::kNumber, "scene units per frame^2", "gravity x"},
    {"gy", V::kNumber, "scene units per frame^2", "gravity y"},
    {"gz", V::kNumber, "scene units per frame^2", "gravity z"},
    {"count", V::kInteger, "particles", "number of particles", 0, 100000},
    {"lifetime", V::kInteger, "frames", "life of a particle", 0, 100000},
    {"random lifetime", V::kInteger, "frames", "random extra life", 0, 100000},
    {"size", V::kNumber, "scene units", "particle size"},
    {"position spread", V::kNumber, "scene units", "random spread of the start position"},
    {"velocity spread", V::kNumber, "scene units per frame", "random spread of the start velocity"},
    {"box", V::kSwitch, "", "not 0: the system gets a culling box"},
    {"invert growth", V::kSwitch, "", "not 0: particles grow as they age"},
};
constexpr KeySchema kSceneKeys[] = {
    {"SCENENAME", "starts a scene loaded from a 3DS file; the keys after it (and its OBJS and LIGHTS sections) set it "
     "up", 1, 1, kFileValue, "SCENENAME=OBJ\\PLANET.3DS"},
    {"LODTERRAIN", "the scene draws this landscape", 1, 1, kTerrainName, "LODTERRAIN=VALLEY"},
    {"AMBIENT", "ambient light and lighting on; with no values lighting off (1 or 2 values: ignored)", 3, 3, kColour,
     "AMBIENT=0.08,0.08,0.12", true},
    {"SHADOW", "stencil shadows of the objects that cast them", 1, 1, kSwitchValue, "SHADOW=1"},
    {"ADDSHADOW", "shadows drawn additively", 1, 1, kSwitchValue, "ADDSHADOW=0"},
    {"SHADOWSTRENGTH", "how dark the shadows are", 1, 1, kStrength, "SHADOWSTRENGTH=0.4"},
    {"FOG", "fog on with this colour, density and distances", 6, 6, kFog, "FOG=0.02,0.02,0.05,0.35,8,45"},
    {"MORPH", "folds the scene's key shapes into one morphing object", 1, 4, kMorph, "MORPH=120,1,1,1"},
    {"PARSYS", "adds particle systems", 22, 22, kParsys,
     "PARSYS=FIRE,GLOW,?,?,0.1,0,0,0,0,0,0.015,0,0,0.0004,150,40,30,0.45,0.5,0.012,1,1"},
};

// ---------------------------------------------------------------- OBJS
constexpr ValueSchema kName[] = {{"name", V::kText, "", "the text the names must contain"}};
constexpr ValueSchema kSurface[] = {
    {"ambient r", V::kNumber, "0 to 1", "ambient reflection red", 0, 1},
    {"ambient g", V::kNumber, "0 to 1", "ambient reflection green", 0, 1},
    {"ambient b", V::kNumber, "0 to 1", "ambient reflection blue", 0, 1},
    {"diffuse r", V::kNumber, "0 to 1", "diffuse red", 0, 1},
    {"diffuse g", V::kNumber, "0 to 1", "diffuse green", 0, 1},
    {"diffuse b", V::kNumber, "0 to 1", "diffuse blue", 0, 1},
    {"specular r", V::kNumber, "0 to 1", "specular red", 0, 1},
    {"specular g", V::kNumber, "0 to 1", "specular green", 0, 1},
    {"specular b", V::kNumber, "0 to 1", "specular blue", 0, 1},
    {"shininess", V::kNumber, "", "specular exponent", 0, 128},
};
constexpr ValueSchema kCopy[] = {
    {"nx", V::kNumber, "copies", "clones along x"},
    {"sx", V::kNumber, "object sizes", "gap along x"},
    {"ny", V::kNumber, "copies", "clones along y", 1, 0, "", true},
    {"sy", V::kNumber, "object sizes", "gap along y", 1, 0, "", true},
    {"nz", V::kNumber, "copies", "clones along z", 1, 0, "", true},
    {"sz", V::kNumber, "object sizes", "gap along z", 1, 0, "", true},
    {"fit", V::kNumber, "", "how the texture spreads over the clones", 1, 0, "", true},
};
constexpr ValueSchema kBlendFunc[] = {
    {"src", V::kWord, "", "source factor: SRCA source alpha, DSTC destination colour, ONE", 1, 0, "SRCA DSTC ONE"},
    {"dst", V::kWord, "", "destination factor: ONE, SRCC source colour, ONEM one minus source alpha", 1, 0,
     "ONE SRCC ONEM"},
};
constexpr ValueSchema kFlex[] = {
    {"stiffness", V::kText, "", "spring stiffness; with fewer than 11 values: BBOX, VERTEX or NONE (collider) and "
     "the object is no soft body"},
    {"damping", V::kNumber, "", "spring damping", 1, 0, "", true},
    {"contact", V::kNumber, "", "collision response (times 0.3333)", 1, 0, "", true},
    {"mass", V::kNumber, "", "node mass (0 or below: fixed)", 1, 0, "", true},
    {"drag", V::kNumber, "", "air drag", 1, 0, "", true},
    {"gx", V::kNumber, "", "gravity x", 1, 0, "", true},
    {"gy", V::kNumber, "", "gravity y", 1, 0, "", true},
    {"gz", V::kNumber, "", "gravity z", 1, 0, "", true},
    {"thickness", V::kNumber, "scene units", "outward offset of the surface and collision radius", 1, 0, "", true},
    {"curvature", V::kNumber, "", "weight of the edge curves' end tangents", 1, 0, "", true},
    {"edge points", V::kInteger, "points", "points per edge curve (even: one more)", 3, 64, "", true},
};
constexpr ValueSchema kToon[] = {
    {"r", V::kNumber, "0 to 1", "ramp colour red", 0, 1},
    {"g", V::kNumber, "0 to 1", "ramp colour green", 0, 1},
    {"b", V::kNumber, "0 to 1", "ramp colour blue", 0, 1},
    {"src", V::kWord, "", "blend source factor", 1, 0, "SRCA DSTC ONE", true},
    {"dst", V::kWord, "", "blend destination factor", 1, 0, "ONE SRCC", true},
};
constexpr ValueSchema kTextureMap[] = {
    {"material", V::kMaterial, "", "the texture; with no values at all the texture map is switched off", 1, 0, "",
     true},
    {"mode", V::kWord, "", "texture mode (default MODULATE)", 1, 0, kModes, true},
    {"sx", V::kNumber, "", "with sy: texture coordinates rescaled for a screen-sized texture", 1, 0, "", true},
    {"sy", V::kNumber, "", "vertical rescale", 1, 0, "", true},
};
constexpr ValueSchema kRefractMap[] = {
    {"material", V::kMaterial, "", "the texture seen through the object (usually a screen grab)"},
    {"amount", V::kNumber, "", "how far the view is bent"},
    {"mode", V::kWord, "", "texture mode (default REPLACE)", 1, 0, kModes, true},
};
constexpr ValueSchema kFurMap[] = {
    {"material", V::kMaterial, "", "the strands' texture"},
    {"layers", V::kNumber, "shells", "number of shells (rounded; at most 50 on a soft body)", 0, 50},
    {"length", V::kNumber, "scene units", "strand length"},
    {"tip alpha", V::kNumber, "0 to 1", "alpha of the strand tips", 0, 1},
    {"time", V::kNumber, "frames", "how far the strands trail the motion", 0, 600},
    {"gx", V::kNumber, "", "pull x"},
    {"gy", V::kNumber, "", "pull y"},
    {"gz", V::kNumber, "", "pull z"},
    {"mode", V::kWord, "", "texture mode (default MODULATE)", 1, 0, kModes, true},
};
constexpr ValueSchema kGlossMap[] = {
    {"material", V::kMaterial, "", "the gloss texture"},
    {"mode", V::kWord, "", "texture mode (default MODULATE)", 1, 0, kModes, true},
};
constexpr ValueSchema kBumpMap[] = {
    {"material 1", V::kMaterial, "", "first bump pass texture"},
    {"material 2", V::kMaterial, "", "second bump pass texture"},
    {"image", V::kFile, "", "the height image the bumps come from", 1, 0, "", true},
};
constexpr ValueSchema kEnvMap[] = {
    {"material", V::kMaterial, "", "the reflected texture"},
    {"LINEAR", V::kWord, "", "LINEAR: object-linear mapping with the planes below (needs all 8 values)", 1, 0,
     "LINEAR", true},
    {"s1", V::kNumber, "", "s plane x", 1, 0, "", true},
    {"s2", V::kNumber, "", "s plane y", 1, 0, "", true},
    {"s3", V::kNumber, "", "s plane z", 1, 0, "", true},
    {"t1", V::kNumber, "", "t plane x", 1, 0, "", true},
    {"t2", V::kNumber, "", "t plane y", 1, 0, "", true},
    {"t3", V::kNumber, "", "t plane z", 1, 0, "", true},
};
constexpr ValueSchema kSilhouette[] = {
    {"width", V::kInteger, "pixels", "outline width", 0, 32},
    {"flag", V::kSwitch, "", "not 0: outline drawn", 1, 0, "", true},
};
constexpr ValueSchema kVertexFx[] = {{"n", V::kInteger, "frames", "copies of the mesh kept for vertex effects", 0, 50}};
constexpr KeySchema kObjectKeys[] = {
    {"CURRENTOBJ", "the following keys act on every object of the scene whose name contains this text", 1, 1, kName,
     "CURRENTOBJ=PLANET"},
    {"SURFACE", "lighting colours of the objects", 10, 10, kSurface, "SURFACE=0.3,0.3,0.35,0.9,0.9,1,0.4,0.4,0.4,20"},
    {"SHADOW", "the objects cast stencil shadows", 1, 1, kSwitchValue, "SHADOW=1"},
    {"COPY", "draws the objects as a block of clones", 2, 7, kCopy, "COPY=3,0.5,1,0,1,0"},
    {"BLENDFUNC", "the objects are blended with these factors (without it, objects and landscapes of a translucent "
     "material are added: SRCA,ONE)", 2, 2, kBlendFunc, "BLENDFUNC=SRCA,ONEM"},
    {"FLEX", "the objects become soft bodies (11 values), or a collider word", 1, 11, kFlex,
     "FLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,7"},
    {"TOON", "toon shading with a ramp of this colour (switches the texture map off)", 3, 5, kToon,
     "TOON=0.9,0.5,0.2"},
    {"TEXTUREMAP", "the objects' texture (switches toon shading off); no values: no texture", 1, 4, kTextureMap,
     "TEXTUREMAP=MARBLE", true},
    {"REFRACTMAP", "a refraction pass", 2, 3, kRefractMap, "REFRACTMAP=REFRACT,0.02"},
    {"FURMAP", "fur shells", 8, 9, kFurMap, "FURMAP=FUR,16,0.12,0.1,30,0,0,0"},
    {"GLOSSMAP", "a gloss pass", 1, 2, kGlossMap, "GLOSSMAP=CLOUDVEIL"},
    {"BUMPMAP", "bump mapping (switches toon shading off)", 2, 3, kBumpMap, "BUMPMAP=LAVA,LAVA,PIC\\GLOW"},
    {"ENVMAP", "environment mapping", 1, 8, kEnvMap, "ENVMAP=CLOUDS"},
    {"SILHOUETTE", "an outline", 1, 2, kSilhouette, "SILHOUETTE=2,1"},
    {"VERTEXFX", "keeps copies of the mesh for vertex effects", 1, 1, kVertexFx, "VERTEXFX=2"},
};

// ---------------------------------------------------------------- LIGHTS
constexpr ValueSchema kFlareMaps[] = {
    {"material 1", V::kMaterial, "", "the glow texture"},
    {"material 2", V::kMaterial, "", "the flare texture"},
};
constexpr ValueSchema kSize[] = {{"size", V::kNumber, "scene units", "size of the flare (0: none)", 0, 100}};
constexpr ValueSchema kPulsate[] = {
    {"frequency", V::kNumber, "", "pulse speed"},
    {"phase", V::kNumber, "", "phase of the first matching light; the n-th gets n times it"},
    {"amplitude", V::kNumber, "", "how much the size pulses"},
};
constexpr KeySchema kLightKeys[] = {
    {"CURRENTLIGHT", "the following keys act on every light of the scene whose name contains this text", 1, 1, kName,
     "CURRENTLIGHT=SUN"},
    {"TEXTUREMAP", "the light's glow and flare textures", 2, 2, kFlareMaps, "TEXTUREMAP=GLOW,SUNSET"},
    {"SIZE", "the flare's size", 1, 1, kSize, "SIZE=1.5"},
    {"PULSATE", "the flare pulses", 3, 3, kPulsate, "PULSATE=0.05,0.5,0.3"},
};

// ---------------------------------------------------------------- LODTERRAIN
constexpr ValueSchema kTerrainParam[] = {
    {"name", V::kText, "", "the landscape's name, also its scene's (SCENE3D NAME) and generated material's"},
    {"width", V::kInteger, "cells", "height-map width (a power of two)", 2, 4096},
    {"height", V::kInteger, "cells", "height-map height (a power of two)", 2, 4096},
    {"heights", V::kText, "", "a texture program (.TEX) for the heights, or a roughness number"},
    {"r", V::kNumber, "0 to 1", "generated material red", 0, 4},
    {"g", V::kNumber, "0 to 1", "generated material green", 0, 4},
    {"b", V::kNumber, "0 to 1", "generated material blue", 0, 4},
    {"detail", V::kNumber, "", "detail texture strength (0: none)"},
    {"detail level", V::kInteger, "", "the renderer's detail table row", 0, 3},
    {"material", V::kText, "", "a material name, or the opacity 0 to 1 of a generated material"},
    {"extent x", V::kNumber, "scene units", "landscape width"},
    {"extent y", V::kNumber, "scene units", "landscape depth"},
    {"extent z", V::kNumber, "scene units", "landscape height"},
    {"shift", V::kInteger, "", "placement shift: higher places fewer objects", 0, 31},
    {"mode or file", V::kText, "", "MODULATE or REPLACE, or the 3DS file of objects to scatter", 1, 0, "", true},
    {"file", V::kFile, "", "the 3DS file, when the value before is the mode", 1, 0, "", true},
};
constexpr KeySchema kTerrainKeys[] = {
    {"PARAM", "defines a landscape and a scene of its own (what lies more than 50 units ahead of the camera, the far "
     "plane, is not drawn)", 14, 16, kTerrainParam,
     "PARAM=VALLEY,256,256,0.1,0.9,1.15,0.6,0.25,2,1,120,120,14,3,MODULATE,OBJ\\STONES.3DS"},
};

constexpr SectionSchema kSections[] = {
    {"MATERIALS", "materials: named textures from texture programs, images or blank canvases", kMaterialKeys},
    {"3DS", "a 3D scene; its OBJS and LIGHTS sections follow it", kSceneKeys},
    {"OBJS", "settings of the objects of the scene before it", kObjectKeys},
    {"LIGHTS", "settings of the lights of the scene before it", kLightKeys},
    {"LODTERRAIN", "a landscape; its OBJS section may follow", kTerrainKeys},
    {"SPRITES", "sprites for the SPRITE command", kSpriteKeys},
    {"MOVELISTS", "pictures for the MOVELIST command", kPictureKeys},
};

}  // namespace

std::span<const SectionSchema> DefinitionSchemas() { return kSections; }

const SectionSchema* FindSectionSchema(const std::string& name) {
  for (const SectionSchema& section : kSections)
    if (name == section.name) return &section;
  return nullptr;
}

const KeySchema* FindKeySchema(const SectionSchema& section, const std::string& key) {
  for (const KeySchema& entry : section.keys)
    if (key == entry.key) return &entry;
  return nullptr;
}

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kText: return "text";
    case ValueKind::kNumber: return "number";
    case ValueKind::kInteger: return "integer";
    case ValueKind::kSwitch: return "on/off";
    case ValueKind::kWord: return "word";
    case ValueKind::kMaterial: return "material";
    case ValueKind::kFile: return "file";
  }
  return "";
}
