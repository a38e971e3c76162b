// Progress of a long render: a bar on a terminal (frames done, frames per second, time left),
// redrawn in place; nothing until the summary line when the output is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct Progress {
  int32_t total = 0;
  int32_t done = 0;
  bool terminal = false;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastDrawn;
};

Progress StartProgress(int32_t total);
void AdvanceProgress(Progress& progress);
double ProgressSeconds(const Progress& progress);
// Clears the bar and prints the summary line (if any) on stdout.
void FinishProgress(const Progress& progress, const std::string& summary);
// "[#####.....]  120/600 frames  45.2 fps  0:10 left", width columns of bar.
std::string ProgressLine(int32_t done, int32_t total, double seconds, int width);
