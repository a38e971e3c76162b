// sqpc: compiles the text form of a timeline to the engine's ".sqp" format and back.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "source_check.h"
#include "timeline_text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sqpc compile [--ini DEFS.ini]... TIMELINE.txt... OUT.sqp\n"
               "       sqpc check [--ini DEFS.ini]... [TIMELINE.txt...]\n"
               "       sqpc decompile IN.sqp [OUT.txt]\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // "--ini FILE" names a definition file the timeline's names are checked against.
  std::vector<std::string> args(argv + 1, argv + argc), iniFiles;
  if (!TakeIniOptions(args, iniFiles)) return Usage();
  std::vector<char*> kept{argv[0]};
  for (std::string& arg : args) kept.push_back(arg.data());
  argc = static_cast<int>(kept.size());
  argv = kept.data();
  if (argc >= 2 && std::string(argv[1]) == "check")
    return CheckSources(iniFiles, std::vector<std::string>(argv + 2, argv + argc)) > 0 ? 1 : 0;
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  if (verb == "compile" && argc >= 4) {
    // A mistake the engine would not play as written stops the compile before anything is written.
    if (CheckSources(iniFiles, std::vector<std::string>(argv + 2, argv + argc - 1)) > 0) return 1;
    // Several text files form one timeline, read one after the other; an error names the file
    // and the line within it.
    std::string input;
    std::vector<std::pair<std::string, int>> fileStarts;  // file name, first line in input
    int lines = 0;
    for (int i = 2; i + 1 < argc; ++i) {
      std::string part;
      if (!ReadFile(argv[i], part)) {
        std::fprintf(stderr, "sqpc: cannot read %s\n", argv[i]);
        return 1;
      }
      if (!part.empty() && part.back() != '\n') part += '\n';
      fileStarts.emplace_back(argv[i], lines + 1);
      for (char c : part) lines += c == '\n';
      input += part;
    }
    std::vector<uint8_t> bytes;
    TimelineError error;
    if (!CompileTimeline(input, bytes, error)) {
      auto file = fileStarts.begin();
      for (auto it = fileStarts.begin(); it != fileStarts.end(); ++it)
        if (it->second <= error.line) file = it;
      std::fprintf(stderr, "%s:%d: %s\n", file->first.c_str(), error.line - file->second + 1,
                   error.message.c_str());
      return 1;
    }
    if (!WriteFile(argv[argc - 1], bytes.data(), bytes.size())) {
      std::fprintf(stderr, "sqpc: cannot write %s\n", argv[argc - 1]);
      return 1;
    }
    return 0;
  }
  std::string input;
  if (!ReadFile(argv[2], input)) {
    std::fprintf(stderr, "sqpc: cannot read %s\n", argv[2]);
    return 1;
  }
  if (verb == "decompile" && (argc == 3 || argc == 4)) {
    std::vector<std::string> problems;
    const std::string text =
        DecompileTimeline(reinterpret_cast<const uint8_t*>(input.data()), input.size(), problems);
    for (const std::string& problem : problems)
      std::fprintf(stderr, "%s: %s\n", argv[2], problem.c_str());
    if (!problems.empty())
      std::fprintf(stderr, "sqpc: the text of %s does not compile back to the same bytes\n",
                   argv[2]);
    bool written = true;
    if (argc == 3) {
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!WriteFile(argv[3], text.data(), text.size())) {
      std::fprintf(stderr, "sqpc: cannot write %s\n", argv[3]);
      written = false;
    }
    return problems.empty() && written ? 0 : 1;
  }
  return Usage();
}
