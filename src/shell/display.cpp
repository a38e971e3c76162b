/*
 * Sets up the GLUT display and records what the OpenGL driver can do. OpenDisplay runs glutInit
 * with the arguments handed to SetGlutArguments, then opens one of three things: a plain window, a
 * window covering the screen when the desktop is already in the requested mode, or a GLUT game
 * mode. Once the context exists, it stores the real window size, probes capabilities into the
 * shared displayConfig, and suspends the screen saver. Undoing game mode and the screen saver is
 * left to atexit handlers. SetGlDefaults and SetArrayDefaults need the context that OpenDisplay
 * creates.
 */
#include "shell/display.h"

#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cstdlib>
#include <sstream>

#include "base/display_config.h"
#include "gl/gl_state.h"
#include "platform/display_modes.h"
#include "platform/gl_proc.h"
#include "platform/message_box.h"
#include "platform/screen_saver.h"
#include "shell/callbacks.h"

namespace {

// Defaults to a one-element argv, so glutInit has valid arguments even when SetGlutArguments was
// never called.
int glutArgc = 1;
char* defaultArgv[] = {const_cast<char*>("glzeph"), nullptr};
char** glutArgv = defaultArgv;

// Set from SuspendScreenSaver's result; the exit handler resumes the saver only when this is true.
bool screenSaverWasActive = false;

// Only a person at the screen can follow it; runs without one print the message alone.
constexpr const char* kChooseAnotherMode = "Please choose another mode in the Settings Screen.";

void LeaveGameMode() { glutLeaveGameMode(); }

void RestoreScreenSaver() {
  if (screenSaverWasActive) ResumeScreenSaver();
}

// glGetString can return null, for example without a current context; the empty string keeps
// comparisons and stream output working.
std::string GlString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// glutExtensionSupported checks the current context's extension string, so this only answers once
// a window exists.
bool Supported(const char* extension) { return glutExtensionSupported(extension) != 0; }

}  // namespace

// Only takes effect if called before OpenDisplay; glutInit may remove the options it consumes from
// argc and argv.
void SetGlutArguments(int argc, char** argv) {
  glutArgc = argc;
  glutArgv = argv;
}

// For 1024, 768 and 32 this gives "1024x768:32".
std::string GameModeString(int width, int height, int colourBits) {
  return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(colourBits);
}

bool IsDesktopMode(const DisplayMode& desktop, int width, int height, int colourBits) {
  return desktop.width == width && desktop.height == height && desktop.bits == colourBits;
}

// The match is on a substring, so a renderer string like "llvmpipe (LLVM ...)" counts as software.
bool IsSoftwareRenderer(const std::string& vendor, const std::string& renderer) {
  if (vendor == "Microsoft Corporation") return true;
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

void OpenDisplay(int width, int height, int colourBits, bool fullScreen, unsigned extraDisplayFlags) {
  glutInit(&glutArgc, glutArgv);
  // Leaving the main loop is done with exit(), which runs the exit procedures.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
  // extraDisplayFlags adds to the fixed RGBA, double-buffered, depth-buffered format, for example
  // a stencil buffer.
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | extraDisplayFlags);
  // Only the plain-window branch sets this back to true; the screen-covering window counts as full
  // screen.
  displayConfig.windowMode = false;
  if (!fullScreen) {
    glutInitWindowSize(width, height);
    glutCreateWindow("glZEPH");
    displayConfig.windowMode = true;
  } else if (IsDesktopMode(ListDisplayModes().current, width, height, colourBits)) {
    // The screen is in this mode already: a window covering it gives full screen without a mode
    // switch, which many X servers (Xvfb, XWayland) cannot do at all.
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(width, height);
    glutCreateWindow("glZEPH");
    glutFullScreen();
  } else {
    const std::string mode = GameModeString(width, height, colourBits);
    glutGameModeString(mode.c_str());
    // The mode is checked before entering it and again after, because a mode GLUT reports as
    // possible can still fail to activate.
    if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) == 0) {
      ShowWarning("This fullscreen mode is not supported by your video card.", mode, kChooseAnotherMode);
      std::exit(1);
    }
    glutEnterGameMode();
    if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE) == 0) {
      ShowWarning("This fullscreen mode couldn't be initialized.", mode, kChooseAnotherMode);
      std::exit(1);
    }
    // Registered only after game mode is active, so exit restores the desktop mode only when it
    // was changed.
    std::atexit(LeaveGameMode);
  }
  // The size is read back from GLUT rather than taken from width and height, because full screen
  // or game mode may give a different size.
  SetDisplaySize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
  ProbeGlCapabilities();
  screenSaverWasActive = SuspendScreenSaver();
  std::atexit(RestoreScreenSaver);
}

void ProbeGlCapabilities() {
  GlCapabilities& capabilities = displayConfig.glCapabilities;
  GlEntryPoints& entryPoints = displayConfig.glEntryPoints;
  // Every probe starts from the structs' defaults, so flags from an earlier context do not carry
  // over.
  capabilities = GlCapabilities{};
  entryPoints = GlEntryPoints{};
  if (IsSoftwareRenderer(GlString(GL_VENDOR), GlString(GL_RENDERER))) {
    ShowWarning("This mode is not 3d-hardware-accelerated by your video card.", "Warning", kChooseAnotherMode);
    capabilities.hardwareAccelerated = false;
  }
  TextureSettings& settings = displayConfig.textureSettings;
  // Accelerated renderers get linear filtering, trilinear or per-level by setting; software
  // renderers get nearest filtering everywhere.
  if (capabilities.hardwareAccelerated) {
    settings.mipmapFilter = settings.trilinearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    settings.plainFilter = GL_LINEAR;
  } else {
    settings.mipmapFilter = GL_NEAREST;
    settings.plainFilter = GL_NEAREST;
  }
  // Mesa hands out an address for any name, so the extension string must agree too.
  if (Supported("GL_EXT_compiled_vertex_array")) {
    LookUpGlProc(entryPoints.lockArrays, "glLockArraysEXT");
    LookUpGlProc(entryPoints.unlockArrays, "glUnlockArraysEXT");
  }
  // Set only when both entry points were found; having one without the other does not count.
  capabilities.hasLockArrays = entryPoints.lockArrays && entryPoints.unlockArrays;
  if (Supported("GL_ARB_multitexture")) {
    LookUpGlProc(entryPoints.clientActiveTexture, "glClientActiveTextureARB");
    LookUpGlProc(entryPoints.activeTexture, "glActiveTextureARB");
  }
  capabilities.hasMultitexture = entryPoints.clientActiveTexture && entryPoints.activeTexture;
  capabilities.hasCombine = Supported("GL_EXT_texture_env_combine") || Supported("GL_ARB_texture_env_combine");
  capabilities.hasEnvAdd = Supported("GL_EXT_texture_env_add") || Supported("GL_ARB_texture_env_add");
  capabilities.hasSeparateSpecular = Supported("GL_EXT_separate_specular_color");
  const bool hasCompression = Supported("GL_ARB_texture_compression");
  settings.edgeClampAvailable = Supported("GL_EXT_texture_edge_clamp") || Supported("GL_SGI_texture_edge_clamp");
  capabilities.hasDot3 = Supported("GL_EXT_texture_env_dot3") || Supported("GL_ARB_texture_env_dot3");
  if (settings.compressionRequested && !hasCompression)
    ShowWarning("Texture Compression is not supported by your video card.", "Warning",
                "Please disable it in the Settings Screen.");
  // Compression is used only when it was both requested and offered; a request the driver cannot
  // meet shows the warning above and is dropped.
  settings.compressionActive = hasCompression && settings.compressionRequested;
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  capabilities.stencilBits = stencilBits;
  // The --gl-caps limits apply after probing, so they can only switch off what was found. The
  // texture size read below is not affected by them.
  LimitGlCapabilities(displayConfig.glCapabilityLimits, capabilities, entryPoints);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Capped at 2048: a driver reporting 16384 gives 2048, while one reporting 1024 keeps 1024.
  settings.maxTextureSize = maxSize > 2048 ? 2048 : maxSize;
}

void SetGlDefaults() {
  // The GL state and hidden cursor are set before the reshape and idle callbacks are registered,
  // so the first callback already sees them.
  glutSetCursor(GLUT_CURSOR_NONE);
  SetDefaultGlState();
  glutReshapeFunc(OnReshape);
  glutIdleFunc(OnIdle);
}

void SetArrayDefaults() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

// The strings are read live from the current context, while the flags are whatever the last
// ProbeGlCapabilities stored.
std::string DescribeGlCapabilities() {
  std::ostringstream out;
  auto yesNo = [](bool flag) { return flag ? "yes" : "no"; };
  out << "GL vendor: " << GlString(GL_VENDOR) << "\n"
      << "GL renderer: " << GlString(GL_RENDERER) << "\n"
      << "GL version: " << GlString(GL_VERSION) << "\n"
      << "hardware accelerated: " << yesNo(displayConfig.glCapabilities.hardwareAccelerated) << "\n"
      << "compiled vertex arrays: " << yesNo(displayConfig.glCapabilities.hasLockArrays) << "\n"
      << "multitexture: " << yesNo(displayConfig.glCapabilities.hasMultitexture) << "\n"
      << "texture combine: " << yesNo(displayConfig.glCapabilities.hasCombine) << "\n"
      << "texture add: " << yesNo(displayConfig.glCapabilities.hasEnvAdd) << "\n"
      << "separate specular: " << yesNo(displayConfig.glCapabilities.hasSeparateSpecular) << "\n"
      << "dot3: " << yesNo(displayConfig.glCapabilities.hasDot3) << "\n"
      << "stencil bits: " << displayConfig.glCapabilities.stencilBits << "\n"
      << "edge clamp: " << yesNo(displayConfig.textureSettings.edgeClampAvailable) << "\n"
      << "texture compression: " << yesNo(displayConfig.textureSettings.compressionActive) << "\n"
      << "max texture size: " << displayConfig.textureSettings.maxTextureSize << "\n";
  return out.str();
}
