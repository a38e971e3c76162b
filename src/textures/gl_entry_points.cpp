#include "textures/gl_entry_points.h"

GlEntryPoints glEntryPoints;
