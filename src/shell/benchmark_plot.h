// The timedemo's frame-time plot, for people who would rather look than read: one point a frame
// from left to right, its height the frame's time; faint lines every 16.7 ms (a frame at 60 fps),
// a blue line where each section of the timeline begins, points above 16.7 ms in red and frames
// above the top of the scale as red points on the top edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/png_io.h"
#include "shell/benchmark.h"

// The scale's top: whole frames of 16.7 ms, at least two, enough for 1.25 times the slowest 1 %
// of frames so that one stall does not flatten the rest.
double PlotTopMs(const std::vector<double>& frameSeconds);
// frameSeconds[i] is the time of frame firstFrame + i.
PngImage PlotFrameTimes(const std::vector<double>& frameSeconds, int32_t firstFrame,
                        const std::vector<TimelineSection>& sections);
// Written under a temporary name and renamed; false with error.
bool WritePlotFile(const std::string& path, const PngImage& image, std::string& error);
