// Arbitrary text as the scene sections of a definition file, with two 3DS files and a few
// materials at hand. A line with a bad number ends a real run; here only that line is dropped so
// that fuzzing goes on. Keys that need a GL context (toon ramps, screen-sized texture maps,
// landscapes with a generated material) run when there is a display (xvfb-run gives one: a
// hidden GLUT window is opened for them) and are left out otherwise. Soft bodies the file declares
// are then stepped and their curved meshes rebuilt, which needs no display. With a display every
// scene is then rendered for a few frames, so that the values a file gives reach the drawing code
// (clone counts, bump images, fur, shadows, particles, landscapes).
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/display_config.h"
#include "data/convert.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "render/render_scene.h"
#include "scene/flex_object.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "scene/soft_body.h"
#include "shell/display.h"
#include "textures/materials.h"

namespace {

bool haveDisplay = false;

void OpenHiddenWindow() {
  int argc = 1;
  char name[] = "fuzz_scene_definitions";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(64, 64);
  glutCreateWindow(name);
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  // The state a production runs in: capabilities probed, the engine's defaults and arrays.
  ProbeGlCapabilities();
  SetDisplaySize(64, 64);
  SetGlDefaults();
  SetArrayDefaults();
  haveDisplay = true;
  // The GL driver keeps a few records of its own until after the leak check at exit, so a run
  // with a display checks leaks per input only (ASAN_OPTIONS=leak_check_at_exit=0).
}

void Prepare() {
  static bool done = false;
  if (done) return;
  char pattern[] = "/tmp/fuzz_scene_definitions.XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  const std::filesystem::path seeds = GLZEPH_SCENE_SEEDS;
  std::filesystem::copy_file(seeds / "seed1.3ds", "a.3ds");
  std::filesystem::copy_file(seeds / "seed2.3ds", "b.3ds");
  SetMessageBatchMode(true);
  AllocateLoadBuffer();
  if (std::getenv("DISPLAY") != nullptr) OpenHiddenWindow();
  done = true;
}

// A few frames of the soft-body step, catching up 1 to 4 frames, with a rebuild after each.
void StepSoftBodies() {
  for (Scene& scene : sceneTables.sceneTable) {
    for (int32_t frame = 1; frame <= 3; ++frame) {
      SimulateSoftBodies(scene, frame * frame, (frame - 1) * (frame - 1));
      for (SceneObject& object : scene.objects)
        if (object.flexOn) RebuildFlexMesh(object);
    }
  }
}

// The first frame, a step of one frame and a jump of many, as after a seek.
void RenderScenes() {
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1, 0.1, 1000);
  glMatrixMode(GL_MODELVIEW);
  for (Scene& scene : sceneTables.sceneTable) {
    for (const int32_t time : {0, 1, 90}) {
      glLoadIdentity();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      RenderScene(scene, time, time == 0 ? 0 : time - 1);
    }
  }
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A landscape generates its material unless value 10 names one (first character A to Z).
bool GeneratesMaterial(const DefinitionEntry& entry) {
  const std::string& value = entry.values[9];
  return entry.section == "LODTERRAIN" && entry.key == "PARAM" && entry.count >= 14 &&
         (value.empty() || value[0] < 'A' || value[0] > 'Z');
}

bool NeedsDisplay(const DefinitionEntry& entry) {
  return entry.key == "TOON" || (entry.key == "TEXTUREMAP" && entry.section == "OBJS" && entry.count >= 4) ||
         GeneratesMaterial(entry);
}

// Texture names are handed out in increasing order: the ones an input made lie between a name
// taken before it and one taken after it. They are freed so that inputs with large landscapes
// do not pile up texture memory.
GLuint TakeTextureName() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glDeleteTextures(1, &name);
  return name;
}

void FreeTexturesSince(GLuint first) {
  const GLuint last = TakeTextureName();
  for (GLuint name = first; name < last; ++name) glDeleteTextures(1, &name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Prepare();
  sceneTables = {};
  ClearMaterials();
  AddMaterial("STONE", false, 1);
  AddMaterial("GLASS", true, 2);
  std::ofstream("defs.ini", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const GLuint firstTexture = haveDisplay ? TakeTextureName() : 0;
  SceneParserState state;
  ParseDefinitionFile(
      "DEFS.INI",
      [&](const DefinitionEntry& entry) {
        if (!haveDisplay && NeedsDisplay(entry)) return;
        try {
          ApplySceneEntry(state, entry);
        } catch (const ConversionError&) {
        }
      },
      [&](const std::string& section) { SceneSectionStarted(state, section); });
  EndSceneDefinitions(state);
  StepSoftBodies();
  if (haveDisplay) RenderScenes();
  if (haveDisplay) FreeTexturesSince(firstTexture);
  return 0;
}
