// sceneinfo: loads a definition file (materials, then scene sections) or a single 3DS file the way
// the engine does, and lists scenes, objects with vertex and face counts, lights, cameras and
// particle systems (see README.md).
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/text_case.h"
#include "data/archive.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "scene/three_ds_loader.h"
#include "textures/materials.h"

namespace {

int Usage() {
  std::cerr << "usage: sceneinfo [--archive FILE] NAME\n"
               "NAME is a definition file (e.g. SCR\\SCRIPT_PELKIN.INI) or a .3DS file, looked up\n"
               "from the current folder, then in the archive. Needs an X display for textures.\n";
  return 2;
}

// The name is taken by value, so upper-casing it leaves the caller's string alone; "scene.3ds"
// becomes "SCENE.3DS" and matches, while ".3ds" alone is too short to count.
bool Is3ds(std::string name) {
  UpperCaseLetters(name);
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".3DS") == 0;
}

void PrintObject(const SceneObject& o) {
  std::printf("  object \"%s\": %d vertices, %d faces%s%s%s", o.name.c_str(), o.vertexCount, o.faceCount,
              o.dummy ? ", dummy" : "", o.castsShadow ? ", shadow" : "", o.flexOn ? ", flex" : "");
  if (!o.parentName.empty()) std::printf(", parent \"%s\"", o.parentName.c_str());
  if (o.vertexFrameCount > 0) std::printf(", %d vertex frames", o.vertexFrameCount);
  // Key counts are printed only when at least one track has keys, in the order
  // position/rotation/scale.
  if (o.positionTrack.count + o.rotationTrack.count + o.scaleTrack.count > 0) {
    std::printf(", keys %d/%d/%d", o.positionTrack.count, o.rotationTrack.count, o.scaleTrack.count);
  }
  std::printf("\n");
}

void PrintScene(size_t index, const Scene& scene) {
  std::printf("scene %zu \"%s\": %zu objects, %zu lights, %zu cameras, %zu particle systems, frames %d-%d%s\n",
              index, scene.name.c_str(), scene.objects.size(), scene.lights.size(), scene.cameras.size(),
              scene.particleSystems.size(), scene.firstFrame, scene.lastFrame,
              scene.fogEnabled ? ", fog" : "");
  for (const SceneObject& object : scene.objects) PrintObject(object);
  for (const SceneLight& l : scene.lights) {
    std::printf("  light \"%s\" at (%g, %g, %g) colour (%g, %g, %g)%s\n", l.name.c_str(), l.position.x,
                l.position.y, l.position.z, l.color[0], l.color[1], l.color[2],
                l.flareTexture ? ", flare" : "");
  }
  for (const SceneCamera& c : scene.cameras) {
    std::printf("  camera \"%s\" eye (%g, %g, %g) target (%g, %g, %g) lens %g\n", c.name.c_str(), c.eye.x,
                c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.lens);
  }
  for (const ParticleSystem& p : scene.particleSystems) {
    std::printf("  particles \"%s\": %d particles, life %d+%d%s\n", p.name.c_str(), p.particleCount,
                p.lifetime, p.randomLifetime, p.hasBox ? ", culling box" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string archive;
  std::string name;
  // "--archive" takes the next argument; the first argument not starting with "--" is the name; a
  // second name, any other option or a trailing "--archive" with no value ends with usage and exit
  // code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--archive" && i + 1 < argc) {
      archive = argv[++i];
    } else if (name.empty() && arg.rfind("--", 0) != 0) {
      name = arg;
    } else {
      return Usage();
    }
  }
  if (name.empty()) return Usage();
  SetMessageBatchMode(true);
  // The load buffer is set up before any file is opened or loaded, and is not released here
  // because the process ends after the listing.
  AllocateLoadBuffer();
  // The archive is opened only when one was given; failing to open it exits with 1 before anything
  // is looked up.
  if (!archive.empty() && !OpenArchive(archive, false)) {
    std::cerr << "sceneinfo: cannot open archive " << archive << "\n";
    return 1;
  }
  // The loaders read a missing file as an empty one, which would list nothing and look like success.
  ArchiveFile file;
  // This open only probes whether the name can be found, either in the current folder or in the
  // archive. A result of kClosed means not found; otherwise the file is closed again right away,
  // and the loaders open it by name themselves.
  OpenArchiveFile(file, name);
  const bool found = file.kind != ArchiveFile::Kind::kClosed;
  if (found) CloseArchiveFile(file);
  if (!found) {
    std::cerr << "sceneinfo: cannot find " << name << " in the current folder"
              << (archive.empty() ? "" : " or in " + archive) << "\n";
    return 1;
  }
  if (Is3ds(name)) {
    // emplace_back appends an empty scene and returns a reference to it, which Load3dsScene fills;
    // that scene is then the one listed.
    Load3dsScene(name, sceneTables.sceneTable.emplace_back());
  } else {
    // Materials make textures, so a (hidden) GL window must exist first.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH);
    glutCreateWindow("sceneinfo");
    glutHideWindow();
    // Materials are read before the scene sections of the same file, which gives the stated order
    // of materials, then scene sections.
    LoadMaterialDefinitions(name);
    std::printf("%zu materials\n", materialTable.materials.size());
    LoadSceneDefinitions(name);
  }
  // Scenes are numbered from 0 in the order of the shared scene table; terrains from the shared
  // terrain table are printed after all scenes.
  for (size_t i = 0; i < sceneTables.sceneTable.size(); ++i) PrintScene(i, sceneTables.sceneTable[i]);
  for (const Terrain& t : sceneTables.terrainTable) {
    std::printf("terrain \"%s\": %dx%d, scene %d\n", t.name.c_str(), t.width, t.height, t.sceneIndex);
  }
  return 0;
}
