// Arbitrary bytes as a 3DS file; every object that loads must be a whole mesh (the renderer hands
// its arrays to GL unchecked), and is also run through the mesh passes the definition parser
// applies, so they see hostile geometry too; a morph object folded from them is whole as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scene/mesh_preparation.h"
#include "scene/mesh_view.h"
#include "scene/three_ds_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene scene;
  Load3dsSceneFromBytes(data, size, "FUZZ.3DS", scene);
  for (SceneObject& object : scene.objects) {
    if (!MeshWhole(object)) std::abort();
    BuildEdgeList(object);
    BuildTangentFrames(object);
  }
  if (size > 0 && (data[0] & 1)) {
    BuildMorphObject(scene, {1, 2, 1}, 3);
    if (!scene.objects.empty() && !MeshWhole(scene.objects[0])) std::abort();
  }
  return 0;
}
