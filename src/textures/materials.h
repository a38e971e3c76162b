// The program-wide material table: named OpenGL textures that sprites, pictures, scene objects and
// timeline commands refer to by name. Filled while loading from the MATERIALS section of the
// definition file (and by the scene parser); records are only ever appended.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxMaterialName = 100;

struct Material {
  std::string name;          // at most kMaxMaterialName characters
  bool translucent = false;  // the texture's alpha is below 255
  GLuint texture = 0;
};

struct MaterialTable {
  std::vector<Material> materials;  // grows by one record per material; earlier records may move
};

extern MaterialTable materialTable;

// Back to the empty table of program start, for tests.
void ClearMaterials();
// Appends a record (name cut to kMaxMaterialName) and returns its index.
int32_t AddMaterial(const std::string& name, bool translucent, GLuint texture);
// Index of the first material of exactly this name, or -1.
int32_t FindMaterial(const std::string& name);

// Appends a material for every PARAM line with at least nine values in the file's MATERIALS
// section. A bad number ends the run with the conversion message, the file name and the line.
void LoadMaterialDefinitions(const std::string& file);

// Edge lengths of a screen-sized blank canvas: the largest texture in a window, else the smallest
// powers of two (from 256 x 128) that hold the display, limited to the largest texture.
void BlankCanvasSize(bool inWindow, int displayWidth, int displayHeight, int maxTextureSize, int& width,
                     int& height);
// BlankCanvasSize for the display as it is now (displayConfig).
void ScreenCanvasSize(int& width, int& height);
