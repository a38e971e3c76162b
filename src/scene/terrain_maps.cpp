// The roughness and placement maps: one byte per quadtree node, stored at the node's centre cell.
#include <cstdlib>

#include "data/random.h"
#include "scene/terrain_definitions.h"

namespace {

struct HeightLookup {
  const Terrain& terrain;
  // Coordinates wrap, so edges of border nodes read the opposite side of the map.
  int H(int32_t x, int32_t y) const {
    const int32_t mx = terrain.width - 1;
    const int32_t my = terrain.height - 1;
    return terrain.heightMap[(y & my) * terrain.width + (x & mx)];
  }
  int Deviation(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mx, int32_t my) const {
    return std::abs((H(x1, y1) + H(x2, y2)) / 2 - H(mx, my));
  }
};

void VisitRoughness(Terrain& terrain, const HeightLookup& h, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  int deviation = h.Deviation(x - dx, y - dy, x + dx, y - dy, x, y - dy);
  deviation = std::max(deviation, h.Deviation(x + dx, y - dy, x + dx, y + dy, x + dx, y));
  deviation = std::max(deviation, h.Deviation(x + dx, y + dy, x - dx, y + dy, x, y + dy));
  deviation = std::max(deviation, h.Deviation(x - dx, y + dy, x - dx, y - dy, x - dx, y));
  terrain.roughnessMap[y * terrain.width + x] = static_cast<uint8_t>(deviation);
  if (dx == 1 || dy == 1) return;
  const int32_t hx = dx / 2;
  const int32_t hy = dy / 2;
  VisitRoughness(terrain, h, x - hx, y - hy, hx, hy);
  VisitRoughness(terrain, h, x - hx, y + hy, hx, hy);
  VisitRoughness(terrain, h, x + hx, y + hy, hx, hy);
  VisitRoughness(terrain, h, x + hx, y - hy, hx, hy);
}

void VisitPlacement(Terrain& terrain, int32_t shift, int32_t objectCount, int32_t x, int32_t y, int32_t dx,
                    int32_t dy) {
  const size_t cell = static_cast<size_t>(y) * terrain.width + x;
  if ((terrain.roughnessMap[cell] >> shift) > 1 && RandomInt(3) > 0)
    terrain.placementMap[cell] = static_cast<uint8_t>(RandomInt(objectCount));
  const int32_t limit = terrain.width / 64;
  if (limit >= dx || limit >= dy) return;
  dx /= 2;
  dy /= 2;
  VisitPlacement(terrain, shift, objectCount, x - dx, y - dy, dx, dy);
  VisitPlacement(terrain, shift, objectCount, x - dx, y + dy, dx, dy);
  VisitPlacement(terrain, shift, objectCount, x + dx, y + dy, dx, dy);
  VisitPlacement(terrain, shift, objectCount, x + dx, y - dy, dx, dy);
}

bool MapsAllocated(const Terrain& terrain) {
  const size_t cells = static_cast<size_t>(terrain.width) * static_cast<size_t>(terrain.height);
  return ValidTerrainSize(terrain.width) && ValidTerrainSize(terrain.height) && terrain.heightMap.size() == cells &&
         terrain.roughnessMap.size() == cells && terrain.placementMap.size() == cells;
}

}  // namespace

bool ValidTerrainSize(int32_t size) {
  return size >= kMinTerrainSize && size <= kMaxTerrainSize && (size & (size - 1)) == 0;
}

void BuildRoughnessMap(Terrain& terrain) {
  if (!MapsAllocated(terrain)) return;
  const int32_t w = terrain.width / 2;
  const int32_t h = terrain.height / 2;
  VisitRoughness(terrain, HeightLookup{terrain}, w, h, w, h);
}

void BuildPlacementMap(Terrain& terrain, int32_t shift, int32_t objectCount) {
  if (!MapsAllocated(terrain)) return;
  std::fill(terrain.placementMap.begin(), terrain.placementMap.end(), 0);
  // A shift of 32 or more, or a negative one, would be undefined for the byte; the value wraps.
  const int32_t bits = ((shift % 32) + 32) % 32;
  const int32_t w = terrain.width / 2;
  const int32_t h = terrain.height / 2;
  VisitPlacement(terrain, bits, objectCount, w, h, w, h);
}
