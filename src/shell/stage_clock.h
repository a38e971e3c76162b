// Wall time of the start-up and of each loading stage, kept for the timedemo's table.
#pragma once

#include <array>
#include <chrono>

#include "shell/loading.h"

struct StageClock {
  std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
  // Wall time, and processor time of all the program's threads (on a busy machine the wall time
  // says more about the other programs than about this one).
  double startUpSeconds = 0;  // from the program's start to the first loading step
  double startUpCpuSeconds = 0;
  std::array<double, kLastLoadingStage + 1> stageSeconds{};
  std::array<double, kLastLoadingStage + 1> stageCpuSeconds{};
  bool loadingStarted = false;
};

extern StageClock stageClock;

// Seconds since the program started.
double SecondsSinceProgramStart();
// Processor seconds the program's threads have used so far.
double ProcessCpuSeconds();
