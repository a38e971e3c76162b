#include "shell/stage_clock.h"

StageClock stageClock;

double SecondsSinceProgramStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - stageClock.programStart).count();
}
