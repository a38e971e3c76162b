#include "platform/program_library.h"

#include <dlfcn.h>

#include <filesystem>

void* LoadProgramLibrary(const std::string& name) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  // An absolute path: the loader's search path must never pick a library from elsewhere.
  const std::string path = (program.parent_path() / name).string();
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibraryProcedure(void* library, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}
