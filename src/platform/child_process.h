// Other programs the engine hands work to (the video encoder): found on PATH, started with an
// argument vector (never through a shell), fed through a pipe on their standard input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ChildProcess {
  int pid = -1;
  int inputFd = -1;  // write end of the child's standard input
};

// The absolute path of the first executable file of that name in PATH's folders (an empty entry
// is the current folder, as the shell has it), or "" when there is none. Resolved once, before
// the program changes folder, so that what runs is what the user's PATH meant and never a file of
// the same name in a folder entered later.
std::string FindProgramOnPath(const std::string& name);
// Starts arguments[0] (an absolute path is run as it is; a bare name is looked up on PATH);
// false with error set when it cannot start.
bool StartChildProcess(const std::vector<std::string>& arguments, ChildProcess& child,
                       std::string& error);
// Writes all bytes; false once the child has gone away (its pipe is closed).
bool WriteToChild(ChildProcess& child, const void* bytes, size_t length);
// Closes the child's input and waits for it: its exit code, or -1 when it died of a signal.
int FinishChildProcess(ChildProcess& child);
