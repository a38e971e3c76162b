// Drawing of a scene's particle systems: one camera-facing textured quad per particle, whose
// size and alpha follow its age, blended by the system's factors and culled by its optional box.
// Updating the particles belongs to the scene records (scene/particle_system.h).
#pragma once

#include "scene/scene_records.h"

// Draws every enabled system with the scene's current camera; counts each system drawn in
// particleSystemsDrawn and two polygons per particle. Leaves the GL state as it found it.
void DrawParticleSystems(const Scene& scene);

// The alpha and the growth (share of `size`) of a particle with `life` frames left.
struct ParticleLook {
  float alpha = 0.0f;
  float growth = 0.0f;
};
ParticleLook LookOfParticle(const ParticleSystem& system, int32_t life);
