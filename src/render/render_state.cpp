#include "render/statistics.h"

RenderStatistics renderStatistics;
