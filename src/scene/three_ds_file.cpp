#include "base/report.h"
#include "data/resource.h"
#include "scene/three_ds_loader.h"

void Load3dsScene(const std::string& fileName, Scene& scene) {
  ResourceStream stream;
  OpenResource(stream, fileName);
  const std::string problem = Load3dsSceneFromBytes(
      ResourceData(stream), static_cast<size_t>(ResourceRemaining(stream)), fileName, scene);
  CloseResource(stream);
  if (!problem.empty()) {
    Warn("scene", "mesh file \"" + fileName + "\" cannot be read: " + problem);
  }
}
