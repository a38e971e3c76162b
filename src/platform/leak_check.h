// Leak checking in the sanitizer build. LeakSanitizer checks at the very end of the process, after
// the shared libraries' destructors, by which time Mesa has unloaded its GL driver: what the
// driver still held then looks leaked, with stacks that name no module. Checking as an exit
// procedure instead sees the driver loaded, so only real leaks are reported.
#pragma once

// Registers the leak check as an exit procedure; does nothing without LeakSanitizer. Called first
// in main, so that the check runs after every other exit procedure.
void CheckLeaksAtExit();
