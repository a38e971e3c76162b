#include "render/shadow_volumes.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/display_config.h"
#include "base/report.h"
#include "gl/positions_only_arrays.h"
#include "gl/unit_view.h"
#include "render/window_extent.h"
#include "scene/mesh_preparation.h"
#include "scene/mesh_view.h"

const std::array<std::array<int, 3>, 12> kBoxTriangles = {{{4, 2, 0},
                                                           {4, 6, 2},
                                                           {6, 3, 2},
                                                           {6, 7, 3},
                                                           {7, 1, 3},
                                                           {7, 5, 1},
                                                           {5, 0, 1},
                                                           {5, 4, 0},
                                                           {0, 3, 1},
                                                           {0, 2, 3},
                                                           {5, 6, 4},
                                                           {5, 7, 6}}};

namespace {

constexpr float kHitEpsilon = 0.0001f;

uint16_t LightBit(int32_t light) { return static_cast<uint16_t>(1u << (15 - light)); }

// Whether the segment from the viewport centre to the light's screen position crosses the box.
bool BoxBlocksLight(const CornerVectors& corners, Vec3 light) {
  for (const auto& t : kBoxTriangles)
    if (SegmentHitsTriangle({}, light, corners[t[0]], corners[t[1]], corners[t[2]], false)) return true;
  return false;
}

// A shadow from an off-screen caster can only fall into the view when the light is off screen
// too, lies on the caster's side of the view centre, and beyond some corner of its box.
bool VolumeMayReachView(const CornerVectors& corners, const SceneLight& light) {
  const Vec3 s = light.screenPosition;
  if (light.onScreen) return false;
  if (std::all_of(corners.begin(), corners.end(), [s](Vec3 c) { return Dot(s, c) <= 0; })) return false;
  const float reach = Length(s);
  if (std::all_of(corners.begin(), corners.end(), [reach](Vec3 c) { return Length(c) >= reach; })) return false;
  return !BoxBlocksLight(corners, s);
}

// The box surrounds the view centre in x and y and crosses depth 0: the eye may sit inside a
// volume, where depth-pass counting fails, so such a caster casts nothing.
bool BoxSurroundsViewCentre(const CornerVectors& corners) {
  int mask = 0;
  for (Vec3 c : corners) mask |= (c.x < 0 ? 1 : 8) | (c.y < 0 ? 2 : 16) | (c.z < 0 ? 4 : 32);
  return mask == 63;
}

// Morphing, distortion and soft bodies change vertices, not faces; a face the shadow code reads
// must also carry its light bits.
bool FaceUsable(const MeshView& mesh, size_t f) { return f < mesh.faceFlags && mesh.FaceInside(f); }
bool Lit(const MeshView& mesh, size_t f, uint16_t bit) { return (mesh.object.faceFlags[f] & bit) != 0; }

struct Edge {
  Vec3 p;
  Vec3 q;
};

// The shared edge of lit face r and unlit face o, in r's winding.
Edge SilhouetteEdge(const MeshView& mesh, size_t r, size_t o) {
  const std::vector<Vec3>& v = mesh.object.vertices;
  const Face& rf = mesh.object.faces[r];
  const Face& of = mesh.object.faces[o];
  auto inOther = [&](int slot) {
    return SameVertex(v, rf[slot], of[0]) || SameVertex(v, rf[slot], of[1]) || SameVertex(v, rf[slot], of[2]);
  };
  int k1 = inOther(0) ? 0 : 1;
  int k2 = 2;
  for (int slot = k1 + 1; slot < 2; ++slot)
    if (inOther(slot)) {
      k2 = slot;
      break;
    }
  if (k1 == 0 && k2 == 2) std::swap(k1, k2);
  return {mesh.Corner(r, k1), mesh.Corner(r, k2)};
}

// How far one light's volume from one caster is pushed. Bounded, every point goes out along its
// ray from the light to the plane dot(x - light, normal) = limit, which lies beyond every receiver
// and the eye: an affine map keeps rays and planes, so the volume inside that half-space is the
// same as an endless one's and every receiver gets the same count.
struct VolumeReach {
  bool bounded = false;
  Vec3 normal;  // object space, not unit length
  float limit = 0;
};

// The point p pushed away from light; false when a bounded reach does not fit this point (its
// ray runs along or away from the plane, or the plane lies further than the fixed extrusion).
bool Extruded(Vec3 p, Vec3 light, const VolumeReach& reach, Vec3& out) {
  Vec3 away = p - light;
  if (!reach.bounded) {
    Normalize(away);
    out = p + away * kShadowExtrusion;
    return true;
  }
  const float k = Dot(away, reach.normal);
  if (!(k > 0)) return false;
  const Vec3 push = away * (std::max(reach.limit / k, 1.0f) - 1);
  if (!(Length(push) <= kShadowExtrusion)) return false;
  out = p + push;
  return true;
}

// The strip P, P', Q, Q' as two triangles of the same winding.
bool AppendQuad(Edge e, Vec3 light, const VolumeReach& reach, std::vector<Vec3>& out) {
  Vec3 p2;
  Vec3 q2;
  if (!Extruded(e.p, light, reach, p2) || !Extruded(e.q, light, reach, q2)) return false;
  out.insert(out.end(), {e.p, p2, e.q, e.q, p2, q2});
  return true;
}

bool AppendReachedVolume(const MeshView& mesh, Vec3 light, uint16_t bit, const VolumeReach& reach,
                         std::vector<Vec3>& out) {
  const SceneObject& object = mesh.object;
  for (size_t e = 0; e < mesh.edges; ++e) {
    const size_t a = object.edges[e].faceA;
    const uint16_t b = object.edges[e].faceB;
    if (!FaceUsable(mesh, a)) continue;
    if (b >= kBorderEdge) {
      const int j = b - kBorderEdge;
      const int k = (j + 1) % 3;
      const bool lit = Lit(mesh, a, bit);
      if (!AppendQuad({mesh.Corner(a, lit ? j : k), mesh.Corner(a, lit ? k : j)}, light, reach, out)) return false;
      continue;
    }
    if (!FaceUsable(mesh, b) || Lit(mesh, a, bit) == Lit(mesh, b, bit)) continue;
    if (!AppendQuad(Lit(mesh, a, bit) ? SilhouetteEdge(mesh, a, b) : SilhouetteEdge(mesh, b, a), light, reach, out))
      return false;
  }
  return true;
}

// A bounded volume that does not fit is drawn again at the fixed length.
void AppendLightVolume(const MeshView& mesh, Vec3 light, uint16_t bit, const VolumeReach& reach,
                       std::vector<Vec3>& out) {
  const size_t start = out.size();
  if (AppendReachedVolume(mesh, light, bit, reach, out)) return;
  out.resize(start);
  AppendReachedVolume(mesh, light, bit, VolumeReach{}, out);
}

Vec3 Transformed(const Matrix4& m, Vec3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The plane across the light's direction to the caster's box centre, beyond the receivers' box
// (grown by a tenth of its size, for vertex work that moves a mesh a little past its box) and
// the eye. eyeFromObject is the caster's modelview.
VolumeReach ReachFor(const SceneObject& caster, const Matrix4& eyeFromObject, Vec3 light) {
  const ShadowReceivers& r = renderState.shadowReceivers;
  if (r.unbounded || !r.any) return {};
  Vec3 centre{};
  for (Vec3 c : caster.boxCorners) centre += c * 0.125f;
  const Vec3 lightEye = Transformed(eyeFromObject, light);
  const Vec3 n = Transformed(eyeFromObject, centre) - lightEye;
  const Vec3 grow = (r.hi - r.lo) * 0.1f;
  const Vec3 lo = r.lo - grow;
  const Vec3 hi = r.hi + grow;
  float limit = Dot(Vec3{} - lightEye, n);
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
    limit = std::max(limit, Dot(corner - lightEye, n));
  }
  if (!(limit > 0) || !std::isfinite(limit)) return {};
  // dot(M (x - light), n) = dot(x - light, A^T n), A the linear part of M.
  const Matrix4& m = eyeFromObject;
  const Vec3 normal{m[0] * n.x + m[1] * n.y + m[2] * n.z, m[4] * n.x + m[5] * n.y + m[6] * n.z,
                    m[8] * n.x + m[9] * n.y + m[10] * n.z};
  return {true, normal, limit};
}

// The volumes of one caster, built once for both counting passes, for light (or every light
// when light is -1), in the renderer's buffer that is kept from frame to frame.
const std::vector<Vec3>& CasterVolume(const Scene& scene, int32_t index, int32_t time, int32_t light) {
  std::vector<Vec3>& triangles = renderState.casterVolume;
  triangles.clear();
  const SceneObject& object = scene.objects[index];
  if (object.dummy || !object.visible) return triangles;
  ObjectLights lights{};
  ComputeObjectSpaceLights(scene, index, time, {}, lights);
  Matrix4 eyeFromObject{};
  glGetFloatv(GL_MODELVIEW_MATRIX, eyeFromObject.data());
  const MeshView mesh(object);
  const int32_t first = light < 0 ? 0 : light;
  const int32_t last = light < 0 ? LightCount(scene) - 1 : std::min(light, LightCount(scene) - 1);
  for (int32_t l = first; l <= last; ++l)
    if (object.lightFlags[l] == 1)
      AppendLightVolume(mesh, lights[l], LightBit(l), ReachFor(object, eyeFromObject, lights[l]), triangles);
  return triangles;
}

// Front faces of the volumes add one, back faces take one away. Inside a mask (base 1) only
// masked pixels count, so the pixels outside it stay 0; and no count drops below the base, so
// an eye that grazes a volume cannot punch a hole into the mask (below 0 the count clamps anyway).
// Each caster's volumes are scissored to the pixels they can cover inside drawable, and a caster
// whose volumes cover none of them is not drawn; returns the rectangle around every count made.
PixelRect CountVolumes(Scene& scene, int32_t time, int32_t light, GLint base, const PixelRect& drawable) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const PositionsOnlyArrays positionsOnly;
  PixelRect counted;
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const SceneObject& object = scene.objects[i];
    if (!object.castsShadow || !object.visible || object.dummy) continue;
    const int32_t index = static_cast<int32_t>(i);
    glPushMatrix();
    ApplyObjectTransform(scene, index, time, PivotUse::WithPivot, TransformDirection::ObjectToScene);
    const std::vector<Vec3>& triangles = CasterVolume(scene, index, time, light);
    const PixelRect extent =
        triangles.empty()
            ? PixelRect{}
            : Intersection(drawable, TrianglesExtent(ReadWindowProjection(), triangles.data(), triangles.size()));
    if (!extent.Empty()) {
      ScissorTo(extent);
      // Both lie inside the viewport, so their bounds always fit.
      counted = BoundingRect(counted, extent).value_or(drawable);
      const GLsizei count = static_cast<GLsizei>(triangles.size());
      glVertexPointer(3, GL_FLOAT, 0, triangles.data());
      glStencilFunc(base == 0 ? GL_ALWAYS : GL_NOTEQUAL, base == 0 ? 1 : 0, ~0u);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      glDrawArrays(GL_TRIANGLES, 0, count);
      glFrontFace(GL_CW);
      glStencilFunc(GL_LESS, base, ~0u);  // passes where base < stencil
      glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
      glDrawArrays(GL_TRIANGLES, 0, count);
      glFrontFace(GL_CCW);
    }
    glPopMatrix();
  }
  return counted;
}

// Black at shadowStrength over every pixel counted above the base; only pixels inside counted
// can be.
void DarkenCounted(const Scene& scene, GLint base, const PixelRect& counted) {
  if (counted.Empty()) return;
  ScissorTo(counted);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glColor4f(0, 0, 0, scene.shadowStrength);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_LESS, base, ~0u);  // passes where base < stencil
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // The volumes have no caps: a view ray that leaves one through its open far end into the empty
  // sky stays counted. Shadows fall on what is drawn, so the quad, pinned to the far plane,
  // passes only where something nearer is.
  GLint depthFunc = GL_LEQUAL;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  GLdouble depthRange[2] = {0, 1};
  glGetDoublev(GL_DEPTH_RANGE, depthRange);
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthRange(1, 1);
  DrawUnitQuad();
  glDepthRange(depthRange[0], depthRange[1]);
  glDepthFunc(depthFunc);
  if (!depthTest) glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

// Back to the counts the pass started from before the next light's volumes; outside counted
// they never left them.
void ResetCounts(GLint base, const PixelRect& counted) {
  if (counted.Empty()) return;
  ScissorTo(counted);
  if (base == 0) {
    glClear(GL_STENCIL_BUFFER_BIT);
    return;
  }
  // Every masked pixel (base <= stencil) gets exactly the base again.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_LEQUAL, base, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glDisable(GL_DEPTH_TEST);
  DrawUnitQuad();
  glEnable(GL_DEPTH_TEST);
}

bool StencilAvailable() {
  if (displayConfig.glCapabilities.stencilBits > 0) return true;
  WarnOnce("no stencil", "render", "stencil shadows are off: the window has no stencil buffer");
  return false;
}

}  // namespace

std::optional<float> SegmentHitsTriangle(Vec3 p, Vec3 d, Vec3 a, Vec3 b, Vec3 c, bool cull) {
  const Vec3 e1 = b - a;
  const Vec3 e2 = c - a;
  if (cull && Dot(Cross(e1, e2), d) >= 0) return std::nullopt;
  const Vec3 q = Cross(d, e2);
  const float det = Dot(e1, q);
  if (det > -kHitEpsilon && det < kHitEpsilon) return std::nullopt;
  const float inv = 1 / det;
  const Vec3 s = p - a;
  const float u = Dot(s, q) * inv;
  if (u < 0 || u > 1) return std::nullopt;
  const Vec3 r = Cross(s, e1);
  const float v = Dot(d, r) * inv;
  if (v < 0 || u + v > 1) return std::nullopt;
  const float t = Dot(e2, r) * inv;
  if (t >= 0 && t <= 1) return t;
  return std::nullopt;
}

bool PrepareHiddenCaster(SceneObject& object, const Scene& scene, const CornerVectors& corners) {
  bool any = false;
  for (int32_t i = 0; i < LightCount(scene); ++i) {
    object.lightFlags[i] = VolumeMayReachView(corners, scene.lights[i]) ? 1 : 0;
    any = any || object.lightFlags[i] != 0;
  }
  if (any) object.visible = 1;
  return any;
}

void PrepareVisibleCaster(SceneObject& object, const Scene& scene, const CornerVectors& corners,
                          const ObjectLights& lights) {
  if (!object.drawn) {
    object.lightFlags.fill(1);
  } else if (BoxSurroundsViewCentre(corners)) {
    object.lightFlags.fill(0);
  } else {
    for (int32_t i = 0; i < LightCount(scene); ++i)
      object.lightFlags[i] = BoxBlocksLight(corners, scene.lights[i].screenPosition) ? 0 : 1;
  }
  ComputeFaceLightMasks(object, scene, lights);
}

void ComputeFaceLightMasks(SceneObject& object, const Scene& scene, const ObjectLights& lights) {
  if (object.dummy || !object.visible) return;
  const size_t faces = MeshView(object).faces;
  if (object.faceFlags.size() < faces) object.faceFlags.resize(faces);
  const MeshView mesh(object);
  for (int32_t i = 0; i < LightCount(scene); ++i) {
    if (object.lightFlags[i] != 1) continue;
    const uint16_t bit = LightBit(i);
    for (size_t f = 0; f < mesh.faceNormals; ++f) {
      if (!FaceUsable(mesh, f)) continue;
      const bool facing = Dot(object.faceNormals[f], lights[i] - mesh.Corner(f, 0)) >= 0;
      object.faceFlags[f] = facing ? (object.faceFlags[f] | bit) : (object.faceFlags[f] & ~bit);
    }
  }
}

void AppendShadowVolume(const Scene& scene, int32_t objectIndex, const ObjectLights& lights, int32_t light,
                        std::vector<Vec3>& out) {
  if (objectIndex < 0 || objectIndex >= static_cast<int32_t>(scene.objects.size())) return;
  const SceneObject& object = scene.objects[objectIndex];
  if (object.dummy || !object.visible) return;
  const MeshView mesh(object);
  const int32_t first = light < 0 ? 0 : light;
  const int32_t last = light < 0 ? LightCount(scene) - 1 : std::min(light, LightCount(scene) - 1);
  for (int32_t l = first; l <= last; ++l)
    if (object.lightFlags[l] == 1) AppendLightVolume(mesh, lights[l], LightBit(l), VolumeReach{}, out);
}

void DrawShadowVolume(const Scene& scene, int32_t objectIndex, const ObjectLights& lights, int32_t light) {
  std::vector<Vec3> triangles;
  AppendShadowVolume(scene, objectIndex, lights, light, triangles);
  if (triangles.empty()) return;
  const PositionsOnlyArrays positionsOnly;
  glVertexPointer(3, GL_FLOAT, 0, triangles.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
}

void ResetShadowReceivers() { renderState.shadowReceivers = {Vec3{}, Vec3{}, false, false}; }

void AddShadowReceiver(const WindowProjection& view, const std::array<Vec3, 8>& corners) {
  ShadowReceivers& r = renderState.shadowReceivers;
  const GLdouble* m = view.modelview;
  for (Vec3 c : corners) {
    const Vec3 e{static_cast<float>(m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12]),
                 static_cast<float>(m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13]),
                 static_cast<float>(m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14])};
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) {
      r.unbounded = true;
      continue;
    }
    r.lo = r.any ? Vec3{std::min(r.lo.x, e.x), std::min(r.lo.y, e.y), std::min(r.lo.z, e.z)} : e;
    r.hi = r.any ? Vec3{std::max(r.hi.x, e.x), std::max(r.hi.y, e.y), std::max(r.hi.z, e.z)} : e;
    r.any = true;
  }
}

void DrawShadowPass(Scene& scene, int32_t time) {
  if (!StencilAvailable()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_CURRENT_BIT |
               GL_POLYGON_BIT | GL_SCISSOR_BIT);
  // Inside a scissor in force on entry (a letterbox band) and nowhere else.
  const PixelRect drawable = DrawableRect();
  // A mask drawn by the timeline holds 1 inside; counting on top of it keeps it usable afterwards.
  const GLint base = glIsEnabled(GL_STENCIL_TEST) ? 1 : 0;
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  const int32_t passes = scene.additiveShadows ? LightCount(scene) : 1;
  PixelRect counted;
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (pass > 0) ResetCounts(base, counted);
    counted = CountVolumes(scene, time, scene.additiveShadows ? pass : -1, base, drawable);
    DarkenCounted(scene, base, counted);
  }
  glPopAttrib();
  MarkShadowReceiversUnbounded();
}
