#include "sequence/command_schema.h"

namespace {

using K = ParamKind;
using N = NameKind;


// ---------------------------------------------------------------- SPRITE
constexpr ParamSchema kSpriteName{"NAME", K::kText, "", "sprites whose name contains this text", 1, 0,
                                  N::kSprite, "", "\"SUNDISC\""};

constexpr ParamSchema kSpriteRender[] = {
    kSpriteName,
    {"DEPTH", K::kFlag, "", "on: the sprite is depth-tested against what is drawn; off: drawn over it", 0, 1, N::kNone,
     "", "0"},
    {"STYLE", K::kInteger, "", "0 quad, 1 grid, 2 mirrored tiles of quads, 3 mirrored tiles of grids, 4 fan; other "
     "values draw nothing", 0, 4, N::kNone, "", "0"},
    {"PATTERNS", K::kInteger, "tiles per side", "STYLE 2 and 3: n x n mirrored tiles (below 2: one); STYLE 4: 12 x n "
     "rim segments", 0, 64, N::kNone, "", "2"},
    {"SPEED", K::kNumber, "half turns per frame", "STYLE 4: how fast the fan's texture swirls", 1, 0, N::kNone, "",
     "0.01"},
    {"SCALING", K::kNumber, "texture units", "STYLE 4: size of the swirl in the texture", 1, 0, N::kNone, "", "0.2"},
};

constexpr ParamSchema kSpriteAnimate[] = {
    kSpriteName,
    {"X", K::kNumber, "screen widths", "centre, 0 left edge to 1 right edge (the sprite screen is 1.3333 x 1)", 0, 1,
     N::kNone, "", "0.5"},
    {"Y", K::kNumber, "screen heights", "centre, 0 bottom to 1 top", 0, 1, N::kNone, "", "0.5"},
    {"DX", K::kNumber, "sprite-screen units", "width (1.3333 is the whole screen)", 1, 0, N::kNone, "", "1.3333"},
    {"DY", K::kNumber, "sprite-screen units", "height (1 is the whole screen)", 1, 0, N::kNone, "", "1"},
    {"ROT", K::kNumber, "turns", "rotation about the centre, counter-clockwise (1 = 360 degrees)", 1, 0, N::kNone, "",
     "0.25"},
};

constexpr ParamSchema kSpriteColor1[] = {
    kSpriteName,
    {"R1", K::kNumber, "0 to 1", "red of the lower-left corner", 0, 1, N::kNone, "", "1"},
    {"G1", K::kNumber, "0 to 1", "green of the lower-left corner", 0, 1, N::kNone, "", "1"},
    {"B1", K::kNumber, "0 to 1", "blue of the lower-left corner", 0, 1, N::kNone, "", "1"},
    {"R2", K::kNumber, "0 to 1", "red of the lower-right corner", 0, 1, N::kNone, "", "1"},
    {"G2", K::kNumber, "0 to 1", "green of the lower-right corner", 0, 1, N::kNone, "", "1"},
    {"B2", K::kNumber, "0 to 1", "blue of the lower-right corner", 0, 1, N::kNone, "", "1"},
};

constexpr ParamSchema kSpriteColor2[] = {
    kSpriteName,
    {"R3", K::kNumber, "0 to 1", "red of the upper-right corner", 0, 1, N::kNone, "", "1"},
    {"G3", K::kNumber, "0 to 1", "green of the upper-right corner", 0, 1, N::kNone, "", "1"},
    {"B3", K::kNumber, "0 to 1", "blue of the upper-right corner", 0, 1, N::kNone, "", "1"},
    {"R4", K::kNumber, "0 to 1", "red of the upper-left corner", 0, 1, N::kNone, "", "1"},
    {"G4", K::kNumber, "0 to 1", "green of the upper-left corner", 0, 1, N::kNone, "", "1"},
    {"B4", K::kNumber, "0 to 1", "blue of the upper-left corner", 0, 1, N::kNone, "", "1"},
};

constexpr ParamSchema kSpriteState[] = {
    kSpriteName,
    {"FLIPX", K::kFlag, "", "mirror left-right", 0, 1, N::kNone, "", "1"},
    {"FLIPY", K::kFlag, "", "mirror top-bottom", 0, 1, N::kNone, "", "0"},
};

constexpr ParamSchema kSpriteExplode[] = {
    kSpriteName,
    {"STRENGTH", K::kNumber, "", "how hard the grid's cells are thrown apart (grid sprites only)", 1, 0, N::kNone, "",
     "0.02"},
    {"X", K::kNumber, "grid fraction", "centre of the explosion across the grid, 0 to 1", 0, 1, N::kNone, "", "0.5"},
    {"Y", K::kNumber, "grid fraction", "centre of the explosion up the grid, 0 to 1", 0, 1, N::kNone, "", "0.5"},
    {"ROT", K::kNumber, "", "spin given to the cells", 1, 0, N::kNone, "", "2"},
    {"GX", K::kNumber, "per frame", "sideways pull on the cells", 1, 0, N::kNone, "", "0"},
    {"GY", K::kNumber, "per frame", "downward pull on the cells (negative falls)", 1, 0, N::kNone, "", "-0.0005"},
    {"XYDAMP", K::kNumber, "factor per frame", "what the cells keep of their speed each frame, 0 to 1", 0, 1,
     N::kNone, "", "0.98"},
    {"ROTDAMP", K::kNumber, "factor per frame", "what the cells keep of their spin each frame, 0 to 1", 0, 1,
     N::kNone, "", "0.98"},
};

constexpr ParamSchema kSpriteExtended[] = {
    kSpriteName,
    {"STYLE", K::kInteger, "", "how the grid's texture coordinates and colours are shaped: 0 plasma, 1 screen mapping "
     "for GL GRAB pictures, 2 screen rescale, 3 swirl, 4 tunnel, 5 radial wave", 0, 5, N::kNone, "", "0"},
    {"X", K::kNumber, "", "how far the texture is warped across (styles 0, 3 to 5)", 1, 0, N::kNone, "", "0.3"},
    {"Y", K::kNumber, "", "how far the texture is warped up", 1, 0, N::kNone, "", "0.2"},
    {"R", K::kNumber, "0 to 1", "how much the pattern varies the red (0: none, 1: fully)", 0, 1, N::kNone, "", "1"},
    {"G", K::kNumber, "0 to 1", "how much the pattern varies the green (0: none, 1: fully)", 0, 1, N::kNone, "", "1"},
    {"B", K::kNumber, "0 to 1", "how much the pattern varies the blue (0: none, 1: fully)", 0, 1, N::kNone, "", "1"},
    {"A", K::kNumber, "0 to 1", "how much the pattern varies the alpha (0: none, 1: fully)", 0, 1, N::kNone, "", "0"},
    {"SPEED", K::kNumber, "half turns per frame", "how fast the pattern moves", 1, 0, N::kNone, "", "0.01"},
};

constexpr ParamSchema kSpriteMaterial[] = {
    kSpriteName,
    {"MATERIALN", K::kText, "", "the material whose texture the sprite shows from now on (exact name)", 1, 0,
     N::kMaterial, "", "\"PLASMA\""},
    {"ENV", K::kText, "", "MODULATE (texture times colours) or REPLACE (texture alone); another word keeps the "
     "sprite's mode", 1, 0, N::kWord, "MODULATE REPLACE", "\"MODULATE\""},
};

// ---------------------------------------------------------------- MOVELIST
constexpr ParamSchema kPictureName{"NAME", K::kText, "", "pictures whose name contains this text", 1, 0,
                                   N::kPicture, "", "\"STREAM\""};

constexpr ParamSchema kMoveListRender[] = {
    kPictureName,
    {"NAME2", K::kText, "", "the picture whose move list warps it (exact name); the same as NAME: its own second "
     "list", 1, 0, N::kPictureExact, "", "\"STREAM\""},
    {"SPEED", K::kNumber, "half turns per frame", "how fast the warp blends between its two lists", 1, 0, N::kNone,
     "", "0.005"},
};

constexpr ParamSchema kMoveListRefresh[] = {
    kPictureName,
    {"AMOUNT", K::kNumber, "fraction per frame", "part of the picture's move list rebuilt each frame, 0 to 1 (0: "
     "none)", 0, 1, N::kNone, "", "0.1"},
    {"SCALING", K::kNumber, "", "zoom of the new move list", 1, 0, N::kNone, "", "0.1"},
    {"ROT", K::kNumber, "", "rotation of the new move list", 1, 0, N::kNone, "", "2.5"},
    {"MODE", K::kFlag, "", "on: radial move list; off: plain", 0, 1, N::kNone, "", "1"},
};

constexpr ParamSchema kMoveListRender2Pic[] = {
    kPictureName,
    {"AMOUNT", K::kInteger, "", "how much is drawn: lines, strokes or spectrum columns", 0, 100000, N::kNone, "",
     "200"},
    {"SPEED", K::kNumber, "half turns per frame", "how fast the drawing moves", 1, 0, N::kNone, "", "0.01"},
    {"STYLE", K::kInteger, "", "0 sprayed lines, 1 strokes, 10 spectrum dots, 11 spectrum circles", 0, 11,
     N::kNone, "", "10"},
};

// ---------------------------------------------------------------- GL
constexpr ParamSchema kGlColour[] = {
    {"R", K::kNumber, "0 to 1", "red", 0, 1, N::kNone, "", "0"},
    {"G", K::kNumber, "0 to 1", "green", 0, 1, N::kNone, "", "0"},
    {"B", K::kNumber, "0 to 1", "blue", 0, 1, N::kNone, "", "0"},
    {"A", K::kNumber, "0 to 1", "alpha (opacity when blending is on)", 0, 1, N::kNone, "", "1"},
};

constexpr ParamSchema kGlState[] = {
    {"NAME", K::kText, "", "the state to set (see the table of GL STATE names)", 1, 0, N::kWord,
     "DEPTHFUNC BLEND BLENDFUNC ALPHA CLEAR STENCIL STIPPLE", "\"BLEND\""},
    {"VALUE", K::kNumber, "", "the value for that state (rounded, except for ALPHA)", 1, 0, N::kNone, "", "1"},
};

constexpr ParamSchema kGlViewport[] = {
    {"X", K::kNumber, "pixels", "left edge; all four negative: fractions of the window", 1, 0, N::kNone, "", "0"},
    {"Y", K::kNumber, "pixels", "bottom edge", 1, 0, N::kNone, "", "0"},
    {"DX", K::kNumber, "pixels", "width; a second VIEWPORT with a value 0 or below returns to the full window", 1, 0,
     N::kNone, "", "256"},
    {"DY", K::kNumber, "pixels", "height", 1, 0, N::kNone, "", "256"},
};

constexpr ParamSchema kGlGrab[] = {
    {"NAME", K::kText, "", "the material whose texture receives the copy (exact name)", 1, 0, N::kMaterial, "",
     "\"GRABSCREEN\""},
    {"X", K::kNumber, "pixels", "width of the lower-left area copied", 0, 4096, N::kNone, "", "512"},
    {"Y", K::kNumber, "pixels", "height of the lower-left area copied", 0, 4096, N::kNone, "", "512"},
    {"TIMEPOS", K::kNumber, "seconds", "below 0: copy what this frame drew so far; above 0: draw depths RANGE1 to "
     "RANGE2 at that moment and copy them, once; 0: nothing", 1, 0, N::kNone, "", "-1"},
    {"RANGE1", K::kInteger, "depth", "first depth drawn for a TIMEPOS above 0", 0, 63, N::kNone, "", "0"},
    {"RANGE2", K::kInteger, "depth", "last depth drawn for a TIMEPOS above 0", 0, 63, N::kNone, "", "63"},
};

// ---------------------------------------------------------------- SCENE3D
constexpr ParamSchema kSceneName{"NAME", K::kText, "", "scenes whose name (the 3DS file or landscape name) contains "
                                 "this text", 1, 0, N::kScene, "", "\"PLANET\""};
constexpr ParamSchema kObjectName{"ONAME", K::kText, "", "objects whose upper-cased name contains this text", 1, 0,
                                  N::kObject, "", "\"MOON\""};

constexpr ParamSchema kSceneRender[] = {
    {"NAME", K::kText, "", "draws every scene whose name contains this text (every NAME of the effect draws)", 1, 0,
     N::kScene, "", "\"PLANET\""},
};

constexpr ParamSchema kSceneFog[] = {
    kSceneName,
    {"ENABLE", K::kFlag, "", "fog on or off", 0, 1, N::kNone, "", "1"},
    {"R", K::kNumber, "0 to 1", "fog red", 0, 1, N::kNone, "", "0.1"},
    {"G", K::kNumber, "0 to 1", "fog green", 0, 1, N::kNone, "", "0.1"},
    {"B", K::kNumber, "0 to 1", "fog blue", 0, 1, N::kNone, "", "0.2"},
    {"START", K::kNumber, "scene units", "distance where linear fog begins", 1, 0, N::kNone, "", "10"},
    {"END", K::kNumber, "scene units", "distance where linear fog is full", 1, 0, N::kNone, "", "40"},
    {"DENSITY", K::kNumber, "", "fog density", 0, 10, N::kNone, "", "0.3"},
};

constexpr ParamSchema kSceneCam[] = {
    kSceneName,
    {"CNAME", K::kText, "", "the camera to look through (exact name, upper-cased)", 1, 0, N::kCamera, "",
     "\"CAMERA01\""},
    {"ZSCALE", K::kNumber, "", "depth scale of that camera", 1, 0, N::kNone, "", "1"},
};

constexpr ParamSchema kSceneLight[] = {
    kSceneName,
    {"LNAME", K::kText, "", "lights whose upper-cased name contains this text", 1, 0, N::kLight, "", "\"SUN\""},
    {"R", K::kNumber, "0 to 1", "light red", 1, 0, N::kNone, "", "1"},
    {"G", K::kNumber, "0 to 1", "light green", 1, 0, N::kNone, "", "0.9"},
    {"B", K::kNumber, "0 to 1", "light blue", 1, 0, N::kNone, "", "0.7"},
    {"SIZE", K::kNumber, "scene units", "size of the light's flare (0: no flare)", 1, 0, N::kNone, "", "1"},
};

constexpr ParamSchema kSceneParsys[] = {
    kSceneName,
    {"PNAME", K::kText, "", "particle systems whose upper-cased name contains this text", 1, 0, N::kParticleSystem,
     "", "\"FIRE\""},
    {"AMOUNT", K::kInteger, "particles", "number of particles (a change keeps the live ones and seeds new ones)", 0,
     100000, N::kNone, "", "150"},
    {"LIFETIME", K::kInteger, "frames", "life of a particle", 0, 100000, N::kNone, "", "40"},
    {"RLIFETIME", K::kInteger, "frames", "random extra life", 0, 100000, N::kNone, "", "30"},
    {"RPOS", K::kNumber, "scene units", "random spread of the start position", 1, 0, N::kNone, "", "0.5"},
    {"RVEC", K::kNumber, "scene units per frame", "random spread of the start velocity", 1, 0, N::kNone, "", "0.01"},
    {"INVERTGROWTH", K::kFlag, "", "on: particles grow as they age instead of shrinking", 0, 1, N::kNone, "", "0"},
    {"ENABLE", K::kFlag, "", "the system runs (off: nothing else changes)", 0, 1, N::kNone, "", "1"},
    {"SIZE", K::kNumber, "scene units", "particle size", 1, 0, N::kNone, "", "0.4"},
    {"R", K::kNumber, "0 to 1", "particle red; negative: random per particle", 1, 0, N::kNone, "", "1"},
    {"G", K::kNumber, "0 to 1", "particle green; negative: random", 1, 0, N::kNone, "", "0.6"},
    {"B", K::kNumber, "0 to 1", "particle blue; negative: random", 1, 0, N::kNone, "", "0.2"},
    {"XPOS", K::kNumber, "scene units", "emitter x", 1, 0, N::kNone, "", "0"},
    {"YPOS", K::kNumber, "scene units", "emitter y", 1, 0, N::kNone, "", "0"},
    {"ZPOS", K::kNumber, "scene units", "emitter z", 1, 0, N::kNone, "", "0"},
    {"XVEC", K::kNumber, "scene units per frame", "start velocity x", 1, 0, N::kNone, "", "0"},
    {"YVEC", K::kNumber, "scene units per frame", "start velocity y", 1, 0, N::kNone, "", "0"},
    {"ZVEC", K::kNumber, "scene units per frame", "start velocity z", 1, 0, N::kNone, "", "0.015"},
    {"XGRAV", K::kNumber, "scene units per frame^2", "gravity x", 1, 0, N::kNone, "", "0"},
    {"YGRAV", K::kNumber, "scene units per frame^2", "gravity y", 1, 0, N::kNone, "", "0"},
    {"ZGRAV", K::kNumber, "scene units per frame^2", "gravity z", 1, 0, N::kNone, "", "0.0004"},
    {"BLENDFUNC", K::kInteger, "", "0 alpha, 1 additive with alpha, 2 additive, 3 multiply, 4 alpha over colour; "
     "other values keep the blending", 0, 4, N::kNone, "", "1"},
};

constexpr ParamSchema kSceneObj[] = {kSceneName, kObjectName};

constexpr ParamSchema kSceneFur[] = {
    kSceneName,
    kObjectName,
    {"LAYERS", K::kInteger, "shells", "number of fur shells (at most 50 on a soft body; 1 or less keeps the shells)",
     0, 50, N::kNone, "", "16"},
    {"LENGTH", K::kNumber, "scene units", "length of the strands", 1, 0, N::kNone, "", "0.12"},
    {"STRENGTH", K::kNumber, "0 to 1", "alpha of the strand tips", 0, 1, N::kNone, "", "0.1"},
    {"XGRAV", K::kNumber, "scene units per second", "pull on the strands, x", 1, 0, N::kNone, "", "0"},
    {"YGRAV", K::kNumber, "scene units per second", "pull on the strands, y", 1, 0, N::kNone, "", "0"},
    {"ZGRAV", K::kNumber, "scene units per second", "pull on the strands, z", 1, 0, N::kNone, "", "-0.1"},
    {"LAXITY", K::kNumber, "frames", "how far the strands trail the motion (0 keeps the shells)", 0, 600,
     N::kNone, "", "30"},
};

constexpr ParamSchema kSceneObjCopy[] = {
    kSceneName,
    kObjectName,
    {"X", K::kNumber, "copies", "clones along x (rounded)", 0, 1000, N::kNone, "", "3"},
    {"Y", K::kNumber, "copies", "clones along y (rounded)", 0, 1000, N::kNone, "", "1"},
    {"Z", K::kNumber, "copies", "clones along z (rounded)", 0, 1000, N::kNone, "", "1"},
    {"XOFF", K::kNumber, "object sizes", "gap between clones along x, beyond the object's own size", 1, 0,
     N::kNone, "", "0.5"},
    {"YOFF", K::kNumber, "object sizes", "gap along y", 1, 0, N::kNone, "", "0"},
    {"ZOFF", K::kNumber, "object sizes", "gap along z", 1, 0, N::kNone, "", "0"},
    {"TEXSCALE", K::kNumber, "", "how the texture spreads over the clones (0: each clone its own)", 1, 0, N::kNone,
     "", "0"},
};

constexpr ParamSchema kSceneObjDistort[] = {
    kSceneName,
    kObjectName,
    {"STYLE", K::kInteger, "", "-1 restore the rest shape, 0 wave, 1 taper and twist, 2 bend", -1, 2, N::kNone, "",
     "0"},
    {"AX", K::kNumber, "", "amount along x", 1, 0, N::kNone, "", "0.2"},
    {"AY", K::kNumber, "", "amount along y", 1, 0, N::kNone, "", "0"},
    {"AZ", K::kNumber, "", "amount along z", 1, 0, N::kNone, "", "0"},
    {"SX", K::kNumber, "", "speed or scale along x", 1, 0, N::kNone, "", "0.05"},
    {"SY", K::kNumber, "", "speed or scale along y", 1, 0, N::kNone, "", "0"},
    {"SZ", K::kNumber, "", "speed or scale along z", 1, 0, N::kNone, "", "0"},
};

constexpr CommandSchema kCommands[] = {
    {"SPRITE", "RENDER", "draws the sprites at the layer's time", kSpriteRender},
    {"SPRITE", "ANIMATE", "places, sizes and turns the sprites", kSpriteAnimate},
    {"SPRITE", "COLOR1", "colours of the two lower corners", kSpriteColor1},
    {"SPRITE", "COLOR2", "colours of the two upper corners", kSpriteColor2},
    {"SPRITE", "STATE", "mirrors the sprites", kSpriteState},
    {"SPRITE", "EXPLODE", "throws a grid sprite's cells apart, a step per frame that passes", kSpriteExplode},
    {"SPRITE", "EXTENDED", "shapes a grid sprite's texture coordinates and colours", kSpriteExtended},
    {"SPRITE", "MATERIAL", "gives the sprites another material's texture", kSpriteMaterial},
    {"MOVELIST", "RENDER", "warps the picture by a move list and uploads it to its material", kMoveListRender},
    {"MOVELIST", "REFRESH", "rebuilds the picture's move list over the next frames", kMoveListRefresh},
    {"MOVELIST", "RENDER2PIC", "draws a pattern into the picture", kMoveListRender2Pic},
    {"GL", "FULLSCREENPOLY", "covers the screen with one colour (blended when GL STATE BLEND is on)", kGlColour},
    {"GL", "CLEARCOLOR", "the colour GL STATE CLEAR clears to", kGlColour},
    {"GL", "STATE", "sets a drawing state for the depths drawn after it", kGlState},
    {"GL", "VIEWPORT", "draws the depths after it into a part of the window", kGlViewport},
    {"GL", "GRAB", "copies the screen, now or at another moment, into a material's texture", kGlGrab},
    {"SCENE3D", "RENDER", "draws 3D scenes at the layer's time", kSceneRender},
    {"SCENE3D", "FOG", "sets the scenes' fog", kSceneFog},
    {"SCENE3D", "CAM", "chooses the camera the scenes are seen through", kSceneCam},
    {"SCENE3D", "LIGHT", "colours and sizes lights", kSceneLight},
    {"SCENE3D", "PARSYS", "changes particle systems", kSceneParsys},
    {"SCENE3D", "OBJ", "selects objects and changes nothing (kept for old timelines)", kSceneObj},
    {"SCENE3D", "FUR", "changes objects' fur", kSceneFur},
    {"SCENE3D", "OBJCOPY", "draws objects as a block of clones", kSceneObjCopy},
    {"SCENE3D", "OBJDISTORT", "bends, twists or waves objects", kSceneObjDistort},
};

constexpr GlStateSchema kGlStates[] = {
    {"DEPTHFUNC", "-1 less-or-equal, 0 always, 1 greater-or-equal", -1, 1},
    {"BLEND", "0 off, 1 on", 0, 1},
    {"BLENDFUNC", "0 alpha, 1 additive with alpha, 2 additive, 3 multiply, 4 alpha over colour", 0, 4},
    {"ALPHA", "the current colour's alpha, 0 to 1 (not rounded)", 0, 1},
    {"CLEAR", "bit mask: 1 colour, 2 depth, 4 stencil", 0, 7},
    {"STENCIL", "0 write the mask, 1 draw inside it, -1 off", -1, 1},
    {"STIPPLE", "1 on, 0 off, -1 a new random pattern and on", -1, 1},
};

}  // namespace

std::span<const CommandSchema> CommandSchemas() { return kCommands; }

std::span<const GlStateSchema> GlStateSchemas() { return kGlStates; }

const CommandSchema* FindCommandSchema(const std::string& command, const std::string& subCommand) {
  for (const CommandSchema& entry : kCommands)
    if (command == entry.command && subCommand == entry.subCommand) return &entry;
  return nullptr;
}

const ParamSchema* FindParamSchema(const CommandSchema& command, const std::string& name) {
  for (const ParamSchema& param : command.params)
    if (name == param.name) return &param;
  return nullptr;
}

std::string ParamFallbackText(const ParamSchema& param) {
  switch (param.kind) {
    case ParamKind::kText: return "empty";
    case ParamKind::kFlag: return "off";
    default: return "0";
  }
}

const char* ParamKindName(ParamKind kind) {
  switch (kind) {
    case ParamKind::kText: return "text";
    case ParamKind::kNumber: return "number";
    case ParamKind::kInteger: return "integer";
    case ParamKind::kFlag: return "flag";
  }
  return "";
}
