// Stencil shadows: objects with castsShadow darken what is already drawn where their silhouettes,
// extruded away from each light, cover it (depth-pass counting, no caps). Three pieces: the
// per-frame preparation of a caster inside DrawObject (which lights it uses, which faces look to
// which light), the volume drawing, and the stencil pass RenderScene runs after the opaque pass.
// Depends on the mesh data of mesh preparation (faceNormals, edges, faceFlags) and on the
// transforms; reads the stencil bits of the display record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/render_state.h"
#include "render/transforms.h"
#include "scene/scene_records.h"

// Silhouettes are pushed at most this far (object-space units) away from the light.
constexpr float kShadowExtrusion = 100.0f;

// The eye-space box of this frame's shadow receivers (renderState.shadowReceivers):
// A frame starts: nothing drawn yet.
void ResetShadowReceivers();
// An object box (eight corners under view.modelview) is drawn.
void AddShadowReceiver(const WindowProjection& view, const std::array<Vec3, 8>& corners);
// Something without a box is drawn (terrain, an object never culled): volumes keep their full length.
inline void MarkShadowReceiversUnbounded() { renderState.shadowReceivers.unbounded = true; }

// Each box corner as (winX - viewport centre x, winY - viewport centre y, winZ), or (0, 0, 0) when
// it could not be projected; light screenPosition values live in the same space.
using CornerVectors = std::array<Vec3, 8>;

// The twelve triangles over the eight box corners.
extern const std::array<std::array<int, 3>, 12> kBoxTriangles;

// Moller-Trumbore test of the segment p .. p + d against triangle (a, b, c); with cull, triangles
// facing away from d are not hit. Returns the segment parameter of the hit, or nothing.
std::optional<float> SegmentHitsTriangle(Vec3 p, Vec3 d, Vec3 a, Vec3 b, Vec3 c, bool cull);

// A caster the culling found outside the view: keeps the lights whose volume may still reach the
// view (marking the object visible, without drawing it) and returns whether any is kept.
bool PrepareHiddenCaster(SceneObject& object, const Scene& scene, const CornerVectors& corners);
// A caster in view: which lights cast a volume from it this frame, then the face masks.
void PrepareVisibleCaster(SceneObject& object, const Scene& scene, const CornerVectors& corners,
                          const ObjectLights& lights);
// Bit (15 - i) of faceFlags[f] set when face f looks towards light i.
void ComputeFaceLightMasks(SceneObject& object, const Scene& scene, const ObjectLights& lights);

// The silhouette and border edges of object i extruded away from light (or from every light
// when light is -1), as triangles wound like the caster's faces that look to the light.
// The same triangles appended to out, three positions each (tests and benchmarks count them).
void AppendShadowVolume(const Scene& scene, int32_t objectIndex, const ObjectLights& lights, int32_t light,
                        std::vector<Vec3>& out);
void DrawShadowVolume(const Scene& scene, int32_t objectIndex, const ObjectLights& lights, int32_t light);

// Counts volumes into the stencil buffer and darkens the pixels inside them by shadowStrength,
// once per light with additiveShadows. Without stencil bits it says so once and draws nothing.
// When a stencil mask is in force on entry, shadows are counted inside it and the mask is kept;
// a scissor in force bounds them the same way. Only the pixels the volumes can cover are touched.
void DrawShadowPass(Scene& scene, int32_t time);
