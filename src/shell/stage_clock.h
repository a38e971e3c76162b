// Wall time of the start-up and of each loading stage, kept for the timedemo's table.
#pragma once

#include <array>
#include <chrono>

#include "shell/loading.h"

struct StageClock {
  std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
  double startUpSeconds = 0;  // from the program's start to the first loading step
  std::array<double, kLastLoadingStage + 1> stageSeconds{};
  bool loadingStarted = false;
};

extern StageClock stageClock;

// Seconds since the program started.
double SecondsSinceProgramStart();
