#include "platform/program_library.h"

#include <dlfcn.h>

std::filesystem::path ProgramPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }

void* LoadLibraryFile(const std::filesystem::path& path, std::string* why) {
  // Only absolute paths: the loader's search path must never pick a library from elsewhere.
  if (!path.is_absolute()) {
    if (why) *why = path.string() + ": not an absolute path";
    return nullptr;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && why) {
    const char* reason = dlerror();
    *why = reason ? reason : path.string() + ": cannot be loaded";
  }
  return library;
}

void* LibraryProcedure(void* library, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}
