// The GL state contract: the state every pass of the engine may assume when it starts drawing and
// must leave when it ends. A pass is a scene (RenderScene) and each pass inside it (objects and
// their material layers, shadows, particles, fur, flares, terrain), a sprite or picture, the text
// and the overlay, and each drawing command of the timeline.
//
// Held between passes (SetDefaultGlState sets it once the display is open):
//   - depth test on, depth writes on, depth function GL_LEQUAL;
//   - face culling on, back faces culled, counter-clockwise front faces; polygons filled, lines 1 wide;
//   - texture unit 0 active and client-active, GL_TEXTURE_2D on there; texturing on unit 1, 1D
//     textures and texture-coordinate generation off;
//   - vertex, normal and texture-coordinate arrays on (unit 0), colour array off, no arrays locked;
//   - blending off, stencil test off, every colour channel written;
//   - GL_NORMALIZE on, linear fog, the modelview matrix selected.
// Not held (a pass sets what it uses before drawing and relies on nothing it finds): lighting and
// the lights, fog on or off and its colour, the blend function, the current colour, the bound
// texture and its environment mode, the contents of the matrices, the viewport.
//
// Inside a scene the rule is stricter, so that nothing one object or effect does reaches the next:
// every pass puts back what it found, the "not held" state included (a GlSave or glPushAttrib
// around it). The scene as a whole leaves fog off, the current colour and blending as it found
// them, and lighting as its last pass had it.
//
// The scissor belongs to the shell (the letterbox) and the player (a drawing command inside the
// timeline's stencil mask is scissored to the mask's bounds): no pass changes it, and a clear is
// never issued under the player's scissor.
//
// The one exception is the timeline's GL-state commands: they change blending, the blend function,
// the depth function, depth test and writes, the stencil mask, the colour and the stipple on
// purpose, for the depths drawn after them. After each top-level frame the player puts back
// blending off, stencil off, white colour, texturing, depth writes and test and every colour
// channel (RestoreTimelineGlState, and the viewport); the depth function and the stipple stay until
// a command changes them.
#pragma once

// Sets the whole contract state (and the start-up settings around it: clear values, hints, shading,
// separate specular colour where the display record has it). Clears nothing.
void SetDefaultGlState();
// The part of the contract the timeline's GL-state commands change, put back after a top-level frame.
void RestoreTimelineGlState();
