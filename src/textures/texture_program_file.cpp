#include "data/resource.h"
#include "textures/texture_generator.h"

bool LoadTextureProgram(const std::string& name) {
  ResourceStream stream;
  OpenResource(stream, name);
  const int32_t size = ResourceRemaining(stream);
  // A missing or short file is a program without operations: its bytes would otherwise be
  // whatever the load buffer last held.
  generatorState.canvas.program =
      ParseTextureProgram(ResourceData(stream), size > 0 ? static_cast<size_t>(size) : 0);
  const bool whole = stream.error == 0 && size >= static_cast<int32_t>(kTextureProgramSize);
  CloseResource(stream);
  return whole;
}
