/*
 * Defines the one renderer state that every draw shares across frames.
 */
#include "render/render_state.h"

RenderState renderState;
