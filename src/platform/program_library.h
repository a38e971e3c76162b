// Shared objects that sit next to the program (the live-link library), loaded at run time.
#pragma once

#include <string>

// Loads folder-of-the-running-program/name; nullptr when it is absent or cannot be loaded.
void* LoadProgramLibrary(const std::string& name);
// The address of a procedure of a loaded library; nullptr when it has none of that name.
void* LibraryProcedure(void* library, const char* name);
