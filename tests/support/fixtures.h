// Paths of test fixtures: files in the source tree and files the tools generate at build time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::filesystem::path SourceDir() {
  const char* dir = std::getenv("GLZEPH_SOURCE");
  return dir ? dir : ".";
}

inline std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("GLZEPH_BINARY");
  return dir ? dir : ".";
}

// A fresh, empty scratch folder for one test. The process id is part of the name: test programs
// of several build folders (or two programs of one run) may use the same name at the same time,
// and one would empty the other's folder under it. The folders of a process go when it ends.
inline std::filesystem::path ScratchDir(const std::string& name) {
  static const std::filesystem::path root = [] {
    auto path = std::filesystem::temp_directory_path() / ("glzeph-test-" + std::to_string(getpid()));
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("glzeph-test-" + std::to_string(getpid())),
                                  ignored);
    });
    return path;
  }();
  auto dir = root / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
