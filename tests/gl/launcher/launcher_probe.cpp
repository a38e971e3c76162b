// Runs the launcher, then the gamma step of start-up, and prints what came out as key=value lines.
#include <cstdio>
#include <cstdlib>

#include "base/display_config.h"
#include "launcher/gamma.h"
#include "launcher/launcher.h"

int main() {
  RunLauncher(32, [](int width, int height, int colourBits, bool fullScreen, unsigned flags) {
    std::printf("opener.width=%d\nopener.height=%d\nopener.bits=%d\nopener.fullScreen=%d\n"
                "opener.flags=%u\n",
                width, height, colourBits, fullScreen ? 1 : 0, flags);
  });
  const LauncherSettings& s = launcherSettings;
  std::printf("displayWidth=%d\ndisplayHeight=%d\ndisplayBits=%d\nfullscreen=%d\n", s.displayWidth,
              s.displayHeight, s.displayBits, s.fullscreen ? 1 : 0);
  std::printf("soundDriver=%d\ngammaChoice=%d\n", s.soundDriver, s.gammaChoice);
  std::printf("compressionRequested=%d\ntrilinearFilter=%d\ntextureDepth=%d\n",
              displayConfig.textureSettings.compressionRequested ? 1 : 0,
              displayConfig.textureSettings.trilinearFilter ? 1 : 0, displayConfig.textureSettings.textureDepth);
  ApplyGammaChoice(s.gammaChoice);
  // Something is saved only when a gamma was applied to a display that has a ramp.
  std::printf("gammaSaved=%d\n", savedGammaRamp.crtcs.empty() ? 0 : 1);
  std::fflush(stdout);
  // The way the production ends: exit procedures (the gamma restore among them) run.
  std::exit(0);
}
