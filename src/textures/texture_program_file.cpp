#include "data/resource.h"
#include "textures/texture_generator.h"

void LoadTextureProgram(const std::string& name) {
  ResourceStream stream;
  OpenResource(stream, name);
  const int32_t size = ResourceRemaining(stream);
  // A missing or short file is a program without operations: its bytes would otherwise be
  // whatever the load buffer last held.
  generatorState.canvas.program =
      ParseTextureProgram(ResourceData(stream), size > 0 ? static_cast<size_t>(size) : 0);
  CloseResource(stream);
}
