// The statistics overlay of the 'd' key: music time, table sizes, drawing counters, frame rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void DrawOverlay();
// "60.00": frames x 1000 / elapsed ms with two decimals, or "thinking!" when no time has passed.
std::string FrameRateText(int32_t frames, int32_t elapsedMs);

// Debug mode: what is wrong with the author's timeline, over the top of the picture until the
// next good timeline. Nothing when fault is empty.
void DrawLiveFault(const std::string& fault);
// fault in lines of at most width characters, broken after a space where a line has one.
std::vector<std::string> WrapFaultText(const std::string& fault, size_t width);
