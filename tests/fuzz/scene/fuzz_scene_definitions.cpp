// Arbitrary text as the scene sections of a definition file, with two 3DS files and a few
// materials at hand. A line with a bad number ends a real run; here only that line is dropped so
// that fuzzing goes on. Keys that need a GL context (toon ramps, screen-sized texture maps) are
// left out: the fuzz run has no display. Soft bodies the file declares are then stepped and their
// curved meshes rebuilt, which needs no display either.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/convert.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "render/soft_body.h"
#include "scene/flex_object.h"
#include "scene/scene_parser_state.h"
#include "scene/scene_tables.h"
#include "textures/materials.h"

namespace {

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

bool NeedsDisplay(const DefinitionEntry& entry) {
  return entry.key == "TOON" || (entry.key == "TEXTUREMAP" && entry.section == "OBJS" && entry.count >= 4);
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
  SceneParserState state;
  ParseDefinitionFile(
      "DEFS.INI",
      [&](const DefinitionEntry& entry) {
        if (NeedsDisplay(entry)) return;
        try {
          ApplySceneEntry(state, entry);
        } catch (const ConversionError&) {
        }
      },
      [&](const std::string& section) { SceneSectionStarted(state, section); });
  EndSceneDefinitions(state);
  StepSoftBodies();
  return 0;
}
