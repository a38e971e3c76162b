// The display as the shell opened it: window size, window or game mode, what the OpenGL probe found
// and the texture settings the launcher chose. One record, filled by the shell (when the display
// opens, after the probe, on every reshape) and read by every layer below it, so that nothing below
// the shell asks GLUT or the driver for these facts again.
// Threads: written and read on the main thread only.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

struct GlCapabilities {
  bool hardwareAccelerated = true;  // false for a software renderer
  bool hasLockArrays = false;       // glLockArraysEXT and glUnlockArraysEXT
  bool hasMultitexture = false;     // glClientActiveTextureARB and glActiveTextureARB
  bool hasCombine = false;
  bool hasEnvAdd = false;
  bool hasSeparateSpecular = false;
  bool hasDot3 = false;
  int32_t stencilBits = 0;  // of the window's pixel format; 0 means no stencil buffer
};

struct TextureSettings {
  int maxTextureSize = 256;          // GL_MAX_TEXTURE_SIZE, limited to 2048
  GLenum mipmapFilter = GL_NEAREST;  // what "MIP" stands for
  GLenum plainFilter = GL_NEAREST;   // what "NORMAL" stands for
  bool edgeClampAvailable = false;
  bool compressionActive = false;
  int textureDepth = 0;  // 0 driver's choice, 1 16-bit formats, 2 32-bit formats
  bool compressionRequested = false;
  bool trilinearFilter = false;
};

// Extension entry points found by the start-up probe (null when missing).
using LockArraysProc = void (*)(GLint first, GLsizei count);
using UnlockArraysProc = void (*)();
using ActiveTextureProc = void (*)(GLenum texture);

struct GlEntryPoints {
  LockArraysProc lockArrays = nullptr;
  UnlockArraysProc unlockArrays = nullptr;
  ActiveTextureProc clientActiveTexture = nullptr;
  ActiveTextureProc activeTexture = nullptr;
};

// Capabilities a run gives up although the driver has them (the --gl-caps option), so that the
// paths the renderer takes on older hardware can be seen on this one. Removing is all it can do:
// a capability the driver lacks stays missing whatever is asked.
struct GlCapabilityLimits {
  bool noDot3 = false;
  bool noCombine = false;  // takes DOT3 with it: the dot product is a combine operation
  bool noMultitexture = false;
  bool noEnvAdd = false;
  bool noStencil = false;
  bool noLockArrays = false;
  bool noSeparateSpecular = false;
};

struct DisplayConfig {
  // The window's client area in pixels (the whole screen in game mode); never below 1 x 1.
  int32_t windowWidth = 1;
  int32_t windowHeight = 1;
  // True when the display is a window, false in full-screen game mode; screen-copy textures are
  // sized from it.
  bool windowMode = true;
  GlCapabilities glCapabilities;
  GlCapabilityLimits glCapabilityLimits;  // set before the display opens; the probe applies it
  GlEntryPoints glEntryPoints;
  TextureSettings textureSettings;
};

extern DisplayConfig displayConfig;

// Called by the shell when the window opens or changes size; sizes below 1 count as 1.
void SetDisplaySize(int32_t width, int32_t height);

// The capability sets a user can name: "all", or names from the table in display_config.cpp
// ("no-dot3", "no-combine", ...) joined by commas, or "minimal" for all of them. False, with the
// reason in error, for anything else.
bool ParseGlCapabilitySet(const std::string& text, GlCapabilityLimits& limits, std::string& error);
// The names ParseGlCapabilitySet accepts, for the help text.
std::string GlCapabilitySetNames();
// Takes away what the limits remove, clearing the entry points of a removed extension so that
// nothing can call them by mistake.
void LimitGlCapabilities(const GlCapabilityLimits& limits, GlCapabilities& capabilities, GlEntryPoints& entryPoints);
