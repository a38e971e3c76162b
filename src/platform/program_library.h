// Shared objects loaded at run time (the live-link library), always by absolute path.
#pragma once

#include <filesystem>
#include <string>

// The running program's file, and its folder; empty when the system does not say.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();
// Loads the shared object at path; nullptr when it is absent or cannot be loaded, with the
// loader's reason in why (when given).
void* LoadLibraryFile(const std::filesystem::path& path, std::string* why = nullptr);
// The address of a procedure of a loaded library; nullptr when it has none of that name.
void* LibraryProcedure(void* library, const char* name);
