#include <algorithm>

#include "base/display_config.h"
#include "textures/materials.h"

MaterialTable materialTable;

void ClearMaterials() { materialTable = MaterialTable{}; }

int32_t AddMaterial(const std::string& name, bool translucent, GLuint texture) {
  materialTable.materials.push_back({name.substr(0, kMaxMaterialName), translucent, texture});
  return static_cast<int32_t>(materialTable.materials.size() - 1);
}

int32_t FindMaterial(const std::string& name) {
  const auto& list = materialTable.materials;
  const auto it = std::find_if(list.begin(), list.end(), [&](const Material& m) { return m.name == name; });
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void BlankCanvasSize(bool inWindow, int displayWidth, int displayHeight, int maxTextureSize, int& width,
                     int& height) {
  if (inWindow) {
    width = height = maxTextureSize;
  } else {
    width = 256;
    height = 128;
    while (width < displayWidth && width < (1 << 30)) width *= 2;
    while (height < displayHeight && height < (1 << 30)) height *= 2;
  }
  width = std::min(width, maxTextureSize);
  height = std::min(height, maxTextureSize);
}

void ScreenCanvasSize(int& width, int& height) {
  BlankCanvasSize(displayConfig.windowMode, displayConfig.windowWidth, displayConfig.windowHeight,
                  displayConfig.textureSettings.maxTextureSize, width, height);
}
