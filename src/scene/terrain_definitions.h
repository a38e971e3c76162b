// Landscapes: the byte height map of a terrain (from a texture-generator program or generated from
// a roughness number), the material generated from it, and the two maps the mesh builder reads:
// the roughness of every quadtree node and the scene object to place at it. Built once while the
// definition file is read; uses the texture generator's canvas and the general random generator.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_records.h"

// Both sides are powers of two within these bounds: the maps wrap by bit masks, the quadtree needs
// a root of half size 1 or more, and the canvas that makes the heights is no larger.
constexpr int32_t kMinTerrainSize = 2;
constexpr int32_t kMaxTerrainSize = 2048;

bool ValidTerrainSize(int32_t size);

// Leaves the generator's canvas open for GenerateTerrainMaterial.
void GenerateHeights(Terrain& terrain, float roughness);
// Opens a canvas of the terrain's size and runs the program file on it. False when the file
// cannot be read: the program then has no operations and the landscape is flat.
bool ProgramHeights(Terrain& terrain, const std::string& programFile);
// Closes the canvas; returns the texture.
uint32_t GenerateTerrainMaterial(const Terrain& terrain, float r, float g, float b, float detail, float opacity);
// Opacity 0 to 1 as the alpha byte, rounded halves to even; out-of-range values are limited.
uint8_t OpacityByte(float opacity);

void BuildRoughnessMap(Terrain& terrain);
void BuildPlacementMap(Terrain& terrain, int32_t shift, int32_t objectCount);

// Nothing farther in front of the camera than the far plane is drawn. The first time, among the
// key times of the camera's eye and target tracks, at which the whole of a landscape of this
// extent (x, y and height, centred on the origin, heights from 0 up) lies beyond it; -1 when the
// camera sees some of it at every key.
int32_t FirstKeyBeyondFarPlane(const SceneCamera& camera, const std::array<float, 3>& extent, float farPlane);
