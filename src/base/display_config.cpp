#include "base/display_config.h"

#include <algorithm>

DisplayConfig displayConfig;

void SetDisplaySize(int32_t width, int32_t height) {
  displayConfig.windowWidth = std::max<int32_t>(width, 1);
  displayConfig.windowHeight = std::max<int32_t>(height, 1);
}
