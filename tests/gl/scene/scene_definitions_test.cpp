// The scene sections of a definition file, read from real files in a scratch folder: 3DS files
// from our writer, materials added to the table directly.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/display_config.h"
#include "definition_folder.h"
#include "imgenc/image_encoder.h"
#include "procedural_meshes.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "support/gl_texels.h"
#include "textures/materials.h"

namespace {

class SceneDefinitions : public DefinitionFolder {
 protected:
  SceneDefinitions() : DefinitionFolder("scene-definitions") {}
  void SetUp() override {
    DefinitionFolder::SetUp();
    AddMaterial("FLARE", false, 14);
    AddMaterial("FLARE", false, 15);
  }

  void WriteScene(const std::string& name, const std::vector<std::string>& meshes,
                  const std::vector<WriterLight>& lights = {}) {
    WriterScene scene;
    float x = 0;
    for (const std::string& mesh : meshes) {
      scene.meshes.push_back(MakeBox(mesh, {1, 1, 1}));
      PlaceMesh(scene.meshes.back(), {x += 2, 0, 0});
    }
    scene.lights = lights;
    ASSERT_TRUE(Write3dsFile(scene, (dir_ / "obj" / name).string()));
  }

  static const SceneObject& Object(const Scene& scene, const std::string& name) {
    for (const SceneObject& object : scene.objects) {
      if (object.name == name) return object;
    }
    static const SceneObject none;
    ADD_FAILURE() << "no object " << name;
    return none;
  }
};

}  // namespace

TEST_F(SceneDefinitions, ObjectKeysMatchBySubstring) {
  WriteScene("a.3ds", {"Box01", "BigBox", "SmallBox2", "Sphere"});
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\n[OBJS]\nSHADOW=1\nCURRENTOBJ=BOX\nSHADOW=1\n"
       "CURRENTOBJ=NOTHING\nSHADOW=0\n");
  ASSERT_EQ(sceneTables.sceneTable.size(), 1u);
  const Scene& scene = sceneTables.sceneTable[0];
  EXPECT_EQ(scene.name, "OBJ\\A.3DS");
  for (const char* name : {"Box01", "BigBox", "SmallBox2"}) {
    EXPECT_EQ(Object(scene, name).castsShadow, 1) << name;
    EXPECT_GT(Object(scene, name).edgeCount, 0) << name;  // finished: edges for shadows
  }
  EXPECT_EQ(Object(scene, "Sphere").castsShadow, 0);
  EXPECT_EQ(Object(scene, "Sphere").edgeCount, 0);
  EXPECT_EQ(Object(scene, "Sphere").drawn, 1);
}

TEST_F(SceneDefinitions, SceneKeys) {
  WriteScene("a.3ds", {"A"});
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\nAMBIENT=0.1,0.2,0.3\nAMBIENT=0.9,0.9\nSHADOW=1\nADDSHADOW=2\n"
       "SHADOWSTRENGTH=0.25\nFOG=0.1,0.2,0.3,0.4,5,60\n");
  ASSERT_EQ(sceneTables.sceneTable.size(), 1u);
  const Scene& scene = sceneTables.sceneTable[0];
  EXPECT_EQ(scene.ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));  // two values: ignored
  EXPECT_EQ(scene.lightingEnabled, 1);
  EXPECT_EQ(scene.shadows, 1);
  EXPECT_EQ(scene.additiveShadows, 1);
  EXPECT_EQ(scene.shadowStrength, 0.25f);
  EXPECT_EQ(scene.fogEnabled, 1);
  EXPECT_EQ(scene.fogDensity, 0.4f);
  EXPECT_EQ(scene.fogEnd, 60.0f);
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\nAMBIENT\n");
  EXPECT_EQ(sceneTables.sceneTable.back().lightingEnabled, 0);
}

TEST_F(SceneDefinitions, MaterialKeysAndTheirOrder) {
  WriteScene("a.3ds", {"A", "B", "C", "D"});
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\n[OBJS]\n"
       "CURRENTOBJ=A\nTEXTUREMAP=GLASS,REPLACE\nTOON=1,0.5,0,DSTC,ONE\n"
       "CURRENTOBJ=B\nTOON=1,1,1\nTEXTUREMAP=STONE\n"
       "CURRENTOBJ=C\nTEXTUREMAP=MISSING\nCOPY=2,0.5\nBLENDFUNC=ONE,ONEM\nSURFACE=1,2,3,4,5,6,7,8,9,10\n"
       "CURRENTOBJ=D\nREFRACTMAP=STONE,0.3\nGLOSSMAP=GLASS,REPLACE\nENVMAP=STONE,LINEAR,1,2,3,4,5,6\n"
       "FURMAP=SPARK,2.5,0.2,0.5,30,6,0,-6\nSILHOUETTE=3,1\nFLEX=BBOX,0,0,0,0,0,0,0,0,0\n");
  const Scene& scene = sceneTables.sceneTable[0];
  const SceneObject& a = Object(scene, "A");  // TOON after TEXTUREMAP: toon wins
  EXPECT_EQ(a.toonOn, 1);
  EXPECT_EQ(a.textureMapOn, 0);
  EXPECT_EQ(a.texture, 12u);
  EXPECT_EQ(a.blended, 1);  // GLASS is translucent
  EXPECT_EQ(a.textureEnv, GL_REPLACE);
  EXPECT_NE(a.toonTexture, 0u);
  EXPECT_EQ(a.toonBlendSrc, GL_DST_COLOR);
  EXPECT_EQ(a.toonBlendDst, GL_ONE);
  for (const TexCoord& t : a.texCoords) EXPECT_EQ(t.v, 0.0f);
  const SceneObject& b = Object(scene, "B");  // TEXTUREMAP after TOON: the texture wins
  EXPECT_EQ(b.toonOn, 0);
  EXPECT_EQ(b.textureMapOn, 1);
  EXPECT_EQ(b.texture, 11u);
  EXPECT_EQ(b.textureEnv, GL_MODULATE);
  const SceneObject& c = Object(scene, "C");
  EXPECT_EQ(c.textureMapOn, 1);
  EXPECT_EQ(c.texture, 0u);  // no such material: the texture stays
  EXPECT_EQ(c.copyCount, (Vec3{2, 0, 0}));
  EXPECT_EQ(c.copySpacing, (Vec3{1.5f, 0, 0}));
  EXPECT_EQ(c.blended, 1);
  EXPECT_EQ(c.blendSrc, GL_ONE);
  EXPECT_EQ(c.blendDst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(c.surface[9], 10.0f);
  const SceneObject& d = Object(scene, "D");
  EXPECT_EQ(d.refractMapOn, 1);
  EXPECT_EQ(d.refractTexture, 11u);
  EXPECT_EQ(d.refractEnv, GL_REPLACE);
  EXPECT_EQ(d.refractAmount, 0.3f);
  EXPECT_EQ(d.glossTexture, 12u);
  EXPECT_EQ(d.glossEnv, GL_REPLACE);
  EXPECT_EQ(d.envLinear, 1);
  EXPECT_EQ(d.envPlaneT, (std::array<float, 4>{4, 5, 6, 0}));
  EXPECT_EQ(d.envTextureEnv, GL_REPLACE);
  EXPECT_EQ(d.furLayers, 2);  // 2.5 rounds to even
  EXPECT_EQ(d.furOffset, (Vec3{3, 0, -3}));
  EXPECT_EQ(d.furEnv, GL_MODULATE);
  EXPECT_EQ(d.silhouetteWidth, 3);
  EXPECT_EQ(d.silhouetteFlag, 1);
  EXPECT_EQ(d.flexOn, 0);  // ten values: the short form
  EXPECT_EQ(d.colliderBox, 1);
}

TEST_F(SceneDefinitions, LightKeysAndPulsePhases) {
  WriteScene("l.3ds", {"A"},
             {{"Lamp1", {0, 0, 0}, {1, 1, 1}}, {"LAMP2", {}, {1, 1, 1}}, {"lamp3", {}, {1, 1, 1}},
              {"Sun", {}, {1, 1, 1}}});
  Load("[3DS]\nSCENENAME=OBJ\\L.3DS\n[LIGHTS]\nCURRENTLIGHT=LAMP\nPULSATE=2,0.5,1\nSIZE=3\n"
       "TEXTUREMAP=FLARE,STONE\nCURRENTLIGHT=SUN\nPULSATE=1,0.5,1\nPULSATE=1,0.5,1\n");
  const auto& lights = sceneTables.sceneTable[0].lights;
  EXPECT_EQ(lights[0].pulsePhase, 0.5f);
  EXPECT_EQ(lights[1].pulsePhase, 1.0f);
  EXPECT_EQ(lights[2].pulsePhase, 1.5f);
  EXPECT_EQ(lights[2].pulseFrequency, 2.0f);
  EXPECT_EQ(lights[2].size, 3.0f);
  EXPECT_EQ(lights[0].flareTexture, 15u);  // the last FLARE of the table
  EXPECT_EQ(lights[0].flareTexture2, 11u);
  EXPECT_EQ(lights[0].flareEnv, GL_MODULATE);
  EXPECT_EQ(lights[3].pulsePhase, 1.0f);  // the second line continues the count
  EXPECT_EQ(lights[3].size, 1.0f);
}

TEST_F(SceneDefinitions, ParticleSystemsFollowMatchingLights) {
  WriteScene("p.3ds", {"A"},
             {{"Fire1", {1, 2, 3}, {0.1f, 0.2f, 0.3f}}, {"Fire2", {4, 5, 6}, {0.7f, 0.8f, 0.9f}}});
  Load("[3DS]\nSCENENAME=OBJ\\P.3DS\n"
       "PARSYS=FIRE,SPARK,?,0.5,?,9,9,9,0,0.1,0,0,-0.01,0,10,30,10,0.5,0.2,0.05,1,0\n"
       "PARSYS=SMOKE,NOSUCH,0.3,0.3,0.3,7,8,9,0,0,0,0,0,0,5,20,0,1,0,0,0,1\n");
  const auto& systems = sceneTables.sceneTable[0].particleSystems;
  ASSERT_EQ(systems.size(), 3u);
  EXPECT_EQ(systems[0].name, "Fire1");
  EXPECT_EQ(systems[0].emitter, (Vec3{1, 2, 3}));
  EXPECT_EQ(systems[0].color, (std::array<float, 3>{0.1f, 0.5f, 0.3f}));
  EXPECT_EQ(systems[1].name, "Fire2");
  EXPECT_EQ(systems[1].color, (std::array<float, 3>{0.7f, 0.5f, 0.9f}));
  EXPECT_EQ(systems[1].particleCount, 10);
  EXPECT_EQ(systems[1].particles.size(), 10u);
  EXPECT_EQ(systems[0].texture, 13u);
  EXPECT_EQ(systems[0].hasBox, 1);
  EXPECT_EQ(systems[0].invertGrowth, 0);
  EXPECT_LE(systems[0].boxCorners[0].y, 5.0f - 0.1f);  // gravity pulls the box down
  const ParticleSystem& smoke = systems[2];
  EXPECT_EQ(smoke.name, "SMOKE");
  EXPECT_EQ(smoke.emitter, (Vec3{7, 8, 9}));
  EXPECT_EQ(smoke.texture, 15u);  // no such material: the last of the table
  EXPECT_EQ(smoke.hasBox, 0);
  EXPECT_EQ(smoke.invertGrowth, 1);
  for (const Particle& p : smoke.particles) {
    EXPECT_EQ(p.position, (Vec3{7, 8, 9}));  // no spread
    EXPECT_FLOAT_EQ(p.color[0], 0.5f);      // first generation: colour + 0.2
    EXPECT_LT(p.life, 20);
  }
}

TEST_F(SceneDefinitions, ScenesFinishAtSectionChangesAndEndOfFile) {
  WriteScene("a.3ds", {"A"});
  WriteScene("b.3ds", {"B"});
  // Keys before any scene are ignored; a second SCENENAME in one section leaves the first open
  // for good; the last scene ends with the file while in OBJS.
  Load("[OBJS]\nCURRENTOBJ=A\nSHADOW=1\n[3DS]\nSHADOW=1\nSCENENAME=OBJ\\A.3DS\n"
       "SCENENAME=OBJ\\B.3DS\n[OBJS]\nCURRENTOBJ=B\nSHADOW=1\n[3DS]\nSCENENAME=OBJ\\A.3DS\n"
       "[OBJS]\nCURRENTOBJ=A\nSHADOW=1\n");
  ASSERT_EQ(sceneTables.sceneTable.size(), 3u);
  EXPECT_EQ(sceneTables.sceneTable[0].objects[0].drawn, 0);
  EXPECT_EQ(sceneTables.sceneTable[0].objects[0].castsShadow, 0);
  EXPECT_EQ(sceneTables.sceneTable[0].shadows, 0);
  EXPECT_EQ(sceneTables.sceneTable[1].objects[0].drawn, 1);
  EXPECT_GT(sceneTables.sceneTable[1].objects[0].edgeCount, 0);
  EXPECT_EQ(sceneTables.sceneTable[2].objects[0].drawn, 1);
  EXPECT_GT(sceneTables.sceneTable[2].objects[0].edgeCount, 0);
}

TEST_F(SceneDefinitions, MorphVertexEffectsAndBumpFrames) {
  displayConfig.glCapabilities.hasDot3 = false;
  WriteScene("m.3ds", {"K1", "K2", "K3"});
  WriteScene("v.3ds", {"V"});
  Load("[3DS]\nSCENENAME=OBJ\\M.3DS\nMORPH=8,2,1,1\n[3DS]\nSCENENAME=OBJ\\V.3DS\n[OBJS]\n"
       "CURRENTOBJ=V\nVERTEXFX=30\nVERTEXFX=30\nBUMPMAP=STONE,GLASS\n");
  const SceneObject& morph = sceneTables.sceneTable[0].objects[0];
  EXPECT_EQ(sceneTables.sceneTable[0].objects.size(), 1u);
  EXPECT_EQ(morph.vertexFrameCount, 3);
  EXPECT_EQ(morph.morphFrameTime, 8);
  // The second key shape, moved into its own frame by its pivot (it sits at x = 4), x doubled.
  EXPECT_EQ(morph.vertexFrames[1][0].x, 2 * (4.0f - 0.5f - 4.0f));
  const SceneObject& v = sceneTables.sceneTable[1].objects[0];
  EXPECT_EQ(v.vertexFrameCount, 50);  // the rest refused
  EXPECT_EQ(v.normalFrames.size(), 50u);
  EXPECT_EQ(v.bumpTexture2, 12u);
  EXPECT_EQ(v.tangents.size(), size_t(v.vertexCount));
  EXPECT_EQ(v.bumpTexCoords.size(), size_t(v.vertexCount));
}

TEST_F(SceneDefinitions, TerrainDeclaresSceneAndIsNamedByOthers) {
  WriteScene("a.3ds", {"A"});
  WriteScene("trees.3ds", {"Tree"});
  Load("[LODTERRAIN]\nPARAM=HILLS,64,64,3,0.5,0.6,0.2,0,1,GRASS,1,2,3,2,REPLACE\n"
       "PARAM=VALLEY,64,64,3,0.5,0.6,0.2,0,1,GRASS,1,2,3,2,MODULATE,OBJ\\TREES.3DS\n"
       "[3DS]\nSCENENAME=OBJ\\A.3DS\nLODTERRAIN=VALLEY\n");
  ASSERT_EQ(sceneTables.terrainTable.size(), 2u);
  ASSERT_EQ(sceneTables.sceneTable.size(), 3u);
  EXPECT_EQ(sceneTables.sceneTable[2].terrainIndex, 1);
  const Scene& hills = sceneTables.sceneTable[sceneTables.terrainTable[0].sceneIndex];
  EXPECT_EQ(hills.name, "HILLS");
  ASSERT_EQ(hills.objects.size(), 1u);
  EXPECT_EQ(hills.objects[0].textureEnv, GL_REPLACE);
  EXPECT_EQ(sceneTables.terrainTable[0].lodParams, (std::array<float, 3>{1, 2, 3}));
  const Scene& valley = sceneTables.sceneTable[sceneTables.terrainTable[1].sceneIndex];
  ASSERT_EQ(valley.objects.size(), 2u);  // the file's object, then the landscape
  EXPECT_EQ(valley.objects[0].name, "Tree");
  EXPECT_EQ(valley.objects[0].positionTrack.count, 1);
  EXPECT_EQ(valley.objects[0].worldToLocal, IdentityMatrix());
  EXPECT_EQ(sceneTables.terrainTable[1].objectIndex, 1);
  EXPECT_EQ(valley.objects[1].vertexCount, 0);
  EXPECT_EQ(valley.objects[1].vertices.size(), 7500u);
}

TEST_F(SceneDefinitions, BadNumberEndsTheRunWithFileAndLine) {
  // A forked child would share the parent's X connection at exit; a fresh process has its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteScene("a.3ds", {"A"});
  EXPECT_EXIT(Load("[3DS]\nSCENENAME=OBJ\\A.3DS\nSHADOWSTRENGTH=HALF\n"),
              testing::ExitedWithCode(1), "\"HALF\" is an invalid float.*SCRIPT.INI.*3");
}

// Coordinates made for the whole window are squeezed into the part of a screen-copy texture the
// window covers: in a window that texture is the largest one.
TEST_F(SceneDefinitions, ScreenSizedTextureMapRescalesCoordinates) {
  WriteScene("a.3ds", {"A"});
  displayConfig.windowMode = true;
  displayConfig.textureSettings.maxTextureSize = 1024;
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\n[OBJS]\nCURRENTOBJ=A\nTEXTUREMAP=STONE,REPLACE,1,0.5\n");
  const SceneObject& a = sceneTables.sceneTable[0].objects[0];
  const float width = static_cast<float>(glutGet(GLUT_WINDOW_WIDTH));
  const float height = static_cast<float>(glutGet(GLUT_WINDOW_HEIGHT));
  // The box's third corner has (u, v) = (1, -1) after loading.
  EXPECT_FLOAT_EQ(a.texCoords[2].u, width / 1024);
  EXPECT_FLOAT_EQ(a.texCoords[2].v, -1.0f * height * 0.5f / 1024);
  EXPECT_EQ(a.textureEnv, GL_REPLACE);
  displayConfig.windowMode = false;
  displayConfig.textureSettings = TextureSettings{};
}

namespace {

// The long form turns a closed mesh into a soft body when the scene is finished; values the
// curves cannot use are refused at their line, and the object stays rigid.
TEST_F(SceneDefinitions, FlexLongFormMakesSoftBodies) {
  WriteScene("f.3ds", {"Jelly", "Brick"});
  testing::internal::CaptureStderr();
  Load("[3DS]\nSCENENAME=OBJ\\F.3DS\n[OBJS]\nCURRENTOBJ=JELLY\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,4\n"
       "CURRENTOBJ=BRICK\nSHADOW=1\nFLEX=300,3,0.6,1,0.5,0,0,-0.3,0.08,0.25,2\n");
  const std::string err = testing::internal::GetCapturedStderr();
  const SceneObject& jelly = sceneTables.sceneTable.at(0).objects.at(0);
  const SceneObject& brick = sceneTables.sceneTable.at(0).objects.at(1);
  EXPECT_EQ(jelly.flexOn, 1);
  ASSERT_EQ(jelly.flexBlocks.size(), 5u);
  // A box's 12 triangles share 18 edges by position; five points per curve, ten triangles a face.
  EXPECT_EQ(jelly.flexBlocks[0].controlEdgeCount, 18);
  EXPECT_EQ(jelly.vertexCount, 18 * 5);
  EXPECT_EQ(jelly.faceCount, 12 * 10);
  EXPECT_EQ(jelly.colliderBox, 0);
  EXPECT_EQ(brick.flexOn, 0);
  EXPECT_TRUE(brick.flexBlocks.empty());
  EXPECT_EQ(brick.faceCount, 12);
  EXPECT_GT(brick.edgeCount, 0);  // its shadow edges are still built
  EXPECT_NE(err.find("SCRIPT.INI, line 8"), std::string::npos) << err;
  EXPECT_NE(err.find("\"Brick\" stays rigid"), std::string::npos) << err;
}

}  // namespace

// The bump animation writes the moving heights into the object's bump textures every frame. The
// materials BUMPMAP names keep their own pictures for everything else that uses them (a floor in
// the same material, the object's own TEXTUREMAP), so the heights live in textures of their own,
// one pair per picture and material shared by the objects that name the same.
TEST_F(SceneDefinitions, AnimatedBumpHeightsLeaveTheNamedMaterialsAlone) {
  GLuint marble = 0;
  glGenTextures(1, &marble);
  glBindTexture(GL_TEXTURE_2D, marble);
  const std::vector<uint8_t> veins(4 * 4 * 4, 200);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, veins.data());
  AddMaterial("MARBLE", false, marble);
  std::filesystem::create_directories(dir_ / "pic");
  const std::vector<uint8_t> grey(8 * 8, 60);
  std::string error;
  const std::vector<uint8_t> picture = EncodeImage(grey.data(), 8, 8, 1, {100, 0}, error);
  ASSERT_FALSE(picture.empty()) << error;
  std::ofstream(dir_ / "pic" / "heights", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  WriteScene("a.3ds", {"Floor", "Ball1", "Ball2"});
  Load("[3DS]\nSCENENAME=OBJ\\A.3DS\n[OBJS]\nCURRENTOBJ=FLOOR\nTEXTUREMAP=MARBLE\n"
       "CURRENTOBJ=BALL\nTEXTUREMAP=MARBLE\nBUMPMAP=MARBLE,MARBLE,PIC\\HEIGHTS\n");
  const Scene& scene = sceneTables.sceneTable.at(0);
  const SceneObject& ball = Object(scene, "Ball1");
  ASSERT_EQ(ball.bumpImageWidth, 8);
  EXPECT_EQ(ball.texture, marble);
  EXPECT_EQ(Object(scene, "Floor").texture, marble);
  EXPECT_NE(ball.bumpTexture, marble);
  EXPECT_NE(ball.bumpTexture2, marble);
  EXPECT_NE(ball.bumpTexture, ball.bumpTexture2);
  EXPECT_EQ(Object(scene, "Ball2").bumpTexture, ball.bumpTexture);
  EXPECT_EQ(Object(scene, "Ball2").bumpTexture2, ball.bumpTexture2);
  // The whole picture, the second texture inverted, with the material's wrap.
  const std::vector<uint8_t> heights = TexelsOf(ball.bumpTexture, 8, 8);
  const std::vector<uint8_t> inverted = TexelsOf(ball.bumpTexture2, 8, 8);
  EXPECT_NEAR(heights[4 * 63], 60, 1);
  EXPECT_NEAR(inverted[4 * 63], 255 - 60, 1);
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_TRUE(wrap == GL_CLAMP || wrap == 0x812F) << wrap;  // clamped to the edge where GL has it
  EXPECT_EQ(TexelsOf(marble, 4, 4), veins);
}
