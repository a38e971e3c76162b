// The records of the 3D content: scenes with their objects, cameras, lights and particle systems,
// and the level-of-detail terrains. Built during loading (definition parser, 3DS loader, mesh
// preparation), read by the renderer every frame. Element counts of the scene's arrays are the
// sizes of the vectors; an object's counts are kept apart because its arrays may be reserved larger
// than what is in use (terrain meshes, flexible display meshes).
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/camera_view.h"
#include "base/spline_track.h"
#include "base/vec_math.h"

constexpr uint16_t kNoParent = 65535;
constexpr int kMaxSceneLights = 8;
constexpr int kMaxVertexFrames = 50;
// Values 0xFFFD to 0xFFFF of EdgeRecord::faceB mark a border edge starting at corner faceB - 0xFFFD.
constexpr uint16_t kBorderEdge = 0xFFFD;

struct TexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

using Face = std::array<int32_t, 3>;

struct EdgeRecord {
  uint16_t faceA = 0;
  uint16_t faceB = 0;
};

// Per point mass of a soft body.
struct ParticleState {
  Vec3 velocity;
  Vec3 force;
};

// One block of a soft body's state. Block 0 holds everything; blocks 1 to 4 only use
// particleState and controlVertices, as the integrator's scratch.
struct FlexBlock {
  std::vector<ParticleState> particleState;
  std::vector<float> restLengths;
  std::vector<Vec3> controlVertices;
  float springStiffness = 0.0f;
  float springDamping = 0.0f;
  float collisionRange = 0.0f;
  float inverseMass = 0.0f;
  float mass = 0.0f;
  float drag = 0.0f;
  Vec3 gravity;
  float thickness = 0.0f;
  float thicknessSquared = 0.0f;
  float curvature = 0.0f;
  int32_t edgePoints = 0;
  std::vector<Face> controlFaces;
  std::vector<Vec3> controlNormals;
  std::vector<Vec3> controlFaceNormals;
  std::vector<EdgeRecord> controlEdges;
  int32_t controlVertexCount = 0;
  int32_t controlFaceCount = 0;
  int32_t controlEdgeCount = 0;
};

constexpr int kFlexBlockCount = 5;

struct RotationKey {
  int32_t time = 0;
  Quat rotation;
  Quat inControl;
  Quat outControl;
};

struct RotationTrack {
  uint32_t capacity = 0;
  int32_t count = 0;
  std::vector<RotationKey> keys;
};

struct SceneObject {
  std::vector<Vec3> vertices;
  std::vector<TexCoord> texCoords;
  std::vector<TexCoord> bumpTexCoords;
  std::vector<Vec3> tangents;
  std::vector<Vec3> binormals;
  std::vector<Face> faces;
  std::vector<uint16_t> faceFlags;
  std::vector<Vec3> normals;
  std::vector<Vec3> faceNormals;
  std::vector<EdgeRecord> edges;
  std::vector<std::vector<Vec3>> vertexFrames;  // at most kMaxVertexFrames
  std::vector<std::vector<Vec3>> normalFrames;  // slots of VERTEXFX copies
  int32_t vertexCount = 0;
  int32_t vertexFrameCount = 0;
  int32_t faceCount = 0;
  int32_t edgeCount = 0;
  uint8_t textureMapOn = 1;
  uint8_t glossMapOn = 0;
  uint8_t envMapOn = 0;
  uint8_t blended = 0;
  uint8_t bumpMapOn = 0;
  uint8_t refractMapOn = 0;
  uint8_t toonOn = 0;
  uint8_t castsShadow = 0;
  uint8_t flexOn = 0;
  uint8_t furOn = 0;
  // DOT3 bump passes (the light vector as a colour, times a texture on unit 1) rather than emboss.
  // Decided once when the scene is finished, from the capabilities; the preparation, every
  // per-frame update and the drawing follow this one decision, since the two forms keep different
  // things in tangents, bumpTexCoords and bumpTexture2.
  uint8_t dot3On = 0;
  // "FILE, line N" of the FLEX and FURMAP keys, for the message when a budget cuts what they ask.
  std::string flexPlace;
  std::string furPlace;
  int32_t silhouetteWidth = 0;
  uint8_t silhouetteFlag = 0;
  int32_t toonBlendSrc = GL_DST_COLOR;
  int32_t toonBlendDst = GL_SRC_COLOR;
  int32_t blendSrc = GL_SRC_ALPHA;
  int32_t blendDst = GL_ONE;
  float refractAmount = 0.0f;
  float refractShiftU = 0.0f;  // screen-copy shifts of the chromatic passes, set each frame
  float refractShiftV = 0.0f;
  std::vector<uint32_t> bumpImage;
  int32_t bumpImageWidth = 0;
  int32_t bumpImageHeight = 0;
  int32_t envLinear = 0;
  std::array<float, 4> envPlaneS{};
  std::array<float, 4> envPlaneT{};
  Matrix4 worldToLocal = IdentityMatrix();
  Matrix4 localToWorld = IdentityMatrix();
  Vec3 pivot;
  SplineTrack positionTrack;
  SplineTrack scaleTrack;
  RotationTrack rotationTrack;
  int32_t morphFrameTime = 0;
  Vec3 copyCount;
  Vec3 copySpacing;
  float copyFit = 0.0f;
  Vec3 furShellScale;
  Vec3 furOffset;
  int32_t furLayers = 0;
  float furLength = 0.0f;
  float furTipAlpha = 0.0f;
  float furTime = 0.0f;
  int32_t furHistoryIndex = 0;
  float furLodFactor = 0.0f;
  // FLEX values 1 to 11 as given, for the flexible-object set-up.
  std::array<float, 11> flexValues{};
  std::vector<FlexBlock> flexBlocks;  // kFlexBlockCount once set up, empty otherwise
  uint8_t colliderBox = 1;
  uint8_t colliderNone = 0;
  uint8_t drawn = 0;
  std::array<Vec3, 8> boxCorners{};
  uint8_t visible = 1;
  std::array<uint8_t, kMaxSceneLights> lightFlags{};
  uint32_t texture = 0;
  uint32_t envTexture = 0;
  uint32_t bumpTexture = 0;
  uint32_t bumpTexture2 = 0;
  uint32_t toonTexture = 0;
  uint32_t glossTexture = 0;
  uint32_t refractTexture = 0;
  uint32_t furTexture = 0;
  int32_t textureEnv = GL_MODULATE;
  int32_t envTextureEnv = 0;
  int32_t bumpEnv = 0;
  int32_t bumpEnv2 = 0;
  int32_t toonEnv = 0;
  int32_t glossEnv = 0;
  int32_t refractEnv = 0;
  int32_t furEnv = 0;
  std::array<float, 10> surface{1, 1, 1, 1, 1, 1, 1, 1, 1, 0.1f};
  std::string name;
  std::string parentName;
  int32_t parentIndex = -1;  // the object named parentName, found once (ResolveObjectParents)
  uint16_t parentId = kNoParent;
  uint8_t dummy = 0;
};

struct Attractor {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float strength = 0.0f;
};

struct SceneLight {
  Vec3 position;
  std::array<float, 3> color{};
  SplineTrack positionTrack;
  uint32_t flareTexture = 0;
  uint32_t flareTexture2 = 0;
  int32_t flareEnv = 0;
  int32_t flareEnv2 = 0;
  float size = 1.0f;
  float flareFade = 1.0f;
  float pulseFrequency = 0.0f;
  float pulseAmplitude = 0.0f;
  float pulsePhase = 0.0f;
  uint8_t onScreen = 1;
  Vec3 screenPosition;
  Vec3 velocity;
  int32_t attractorCount = 0;
  std::vector<Attractor> attractors;
  std::string name;
};

struct SceneCamera {
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;  // degrees
  float lens = 0.0f;  // focal length in millimetres
  float zScale = 1.0f;
  SplineTrack eyeTrack;
  SplineTrack targetTrack;
  SplineTrack rollTrack;
  SplineTrack unusedTrack;  // a slot the file format never fills
  SplineTrack fovTrack;
  std::string name;
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  int32_t life = 0;
  std::array<float, 3> color{};
};

struct ParticleSystem {
  int32_t lifetime = 0;
  int32_t particleCount = 0;
  int32_t attractorCount = 0;
  std::vector<Attractor> attractors;
  int32_t randomLifetime = 0;
  float size = 0.0f;
  float randomPosition = 0.0f;
  float randomVelocity = 0.0f;
  std::vector<Particle> particles;
  Vec3 emitter;
  Vec3 velocity;
  Vec3 gravity;
  std::array<float, 3> color{};
  int32_t blendSrc = GL_SRC_ALPHA;
  int32_t blendDst = GL_ONE;
  uint8_t hasBox = 0;
  std::array<Vec3, 8> boxCorners{};
  uint8_t enabled = 1;
  uint8_t invertGrowth = 1;
  uint32_t texture = 0;
  int32_t textureEnvMode = GL_MODULATE;
  std::string name;
  // The light the emitter follows, -1 for none (render/scene_targets.h: FindFollowedLights).
  int32_t followedLight = -1;
};

struct Scene {
  std::vector<SceneObject> objects;
  std::vector<SceneCamera> cameras;
  std::vector<SceneLight> lights;  // at most kMaxSceneLights after loading
  std::vector<ParticleSystem> particleSystems;
  std::array<float, 3> ambient{};
  std::array<float, 3> fogColor{};
  float fogDensity = 0.5f;
  float fogStart = 0.2f * kFarPlane;
  float fogEnd = kFarPlane;
  int32_t cameraIndex = 0;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  uint8_t shadows = 0;
  uint8_t additiveShadows = 0;
  uint8_t lightingEnabled = 1;
  uint8_t fogEnabled = 0;
  float shadowStrength = 0.5f;
  int32_t terrainIndex = -1;
  std::string name;
  // The SceneNamesVersion its particle systems' followedLight were found at; 0 for not yet.
  uint64_t followedLightsVersion = 0;
};

// The lights that light, cast shadows and flare: the first kMaxSceneLights (GL's eight).
inline int32_t LightCount(const Scene& scene) {
  return std::min(static_cast<int32_t>(scene.lights.size()), kMaxSceneLights);
}

// One object of a terrain's scene placed on the landscape this frame.
struct TerrainInstance {
  int32_t objectIndex = 0;
  float angle = 0.0f;  // degrees about z
  Vec3 position;
};

constexpr int32_t kMaxTerrainInstances = 299;
// detailLevel selects one entry of the mesh builder's table of this many.
constexpr int32_t kTerrainDetailLevels = 5;

// A landscape declared by a LODTERRAIN PARAM line: its maps and the scene that carries its mesh.
// A terrain refused at load keeps its scene but has no maps (width and height 0) and draws nothing.
struct Terrain {
  int32_t width = 0;
  int32_t height = 0;
  int32_t detailLevel = 0;
  int32_t faceCapacity = 5000;
  int32_t vertexCapacity = 7500;
  std::vector<uint8_t> heightMap;
  std::vector<uint8_t> roughnessMap;
  std::vector<uint8_t> placementMap;
  int32_t sceneIndex = -1;
  int32_t objectIndex = -1;
  std::array<float, 3> lodParams{};
  int32_t instanceCount = 0;
  std::array<TerrainInstance, kMaxTerrainInstances> instances{};
  std::string name;
  // Render-time scratch of the mesh builder: one flag per possible quadtree node centre.
  std::vector<uint8_t> nodeFlags;
};
