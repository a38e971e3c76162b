// sqpc: compiles the text form of a timeline to the engine's ".sqp" format and back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "source_check.h"
#include "timeline_text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sqpc compile [--ini DEFS.ini]... TIMELINE.txt... OUT.sqp\n"
               "       sqpc check [--ini DEFS.ini]... [TIMELINE.txt...]\n"
               "       sqpc decompile [--tempo BPM[/BEATS][@OFFSET]] IN.sqp [OUT.txt]\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only a hard read error (badbit) counts as failure; reaching the end of the file does not.
  return !in.bad();
}

// Written beside the target under another name and renamed when whole, so a failed write never
// leaves half a file where a good one was.
bool WriteFile(const std::string& path, const void* data, size_t size) {
  // The ".part" file is removed when the write or close fails; when only the rename fails, the
  // ".part" file stays beside the target.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// A mistake the engine would not play as written stops the compile before anything is written;
// warnings are printed and the compile goes on.
int Compile(const std::vector<std::string>& iniFiles, const std::vector<std::string>& args) {
  // The last argument is the output and all the others are timeline parts; main only calls Compile
  // with at least one of each.
  const std::vector<std::string> parts(args.begin(), args.end() - 1);
  CompiledTimeline compiled;
  std::vector<CheckMessage> messages;
  // Messages are printed whether the check passed or not, so warnings appear even when the compile
  // stops.
  const bool ok = CheckAndCompileSources(iniFiles, parts, &compiled, messages);
  for (const CheckMessage& message : messages) std::fprintf(stderr, "%s\n", FormatCheckMessage(message).c_str());
  if (!ok) return 1;
  if (!WriteFile(args.back(), compiled.bytes.data(), compiled.bytes.size())) {
    std::fprintf(stderr, "sqpc: cannot write %s\n", args.back().c_str());
    return 1;
  }
  return 0;
}

int Decompile(std::vector<std::string> args) {
  std::optional<Tempo> tempo;
  if (!args.empty() && args[0].rfind("--tempo", 0) == 0) {
    // "--tempo=125/4@0" takes the text after '='; "--tempo 125/4@0" takes the next argument, and
    // when there is none the empty value goes on to ParseTempo.
    std::string value = args[0].size() > 8 && args[0][7] == '=' ? args[0].substr(8) : "";
    args.erase(args.begin());
    if (value.empty() && !args.empty()) {
      value = args[0];
      args.erase(args.begin());
    }
    Tempo parsed;
    if (!ParseTempo(value, parsed)) {
      std::fprintf(stderr, "sqpc: \"%s\" is not a tempo: BPM[/BEATS][@OFFSET], e.g. 125/4@0\n",
                   value.c_str());
      return 2;
    }
    tempo = parsed;
  }
  // What remains must be the input and, optionally, an output; zero or more than two arguments
  // give usage.
  if (args.empty() || args.size() > 2) return Usage();
  std::string input;
  if (!ReadFile(args[0], input)) {
    std::fprintf(stderr, "sqpc: cannot read %s\n", args[0].c_str());
    return 1;
  }
  std::vector<std::string> problems;
  const std::string text = DecompileTimeline(reinterpret_cast<const uint8_t*>(input.data()),
                                             input.size(), problems, tempo);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), problem.c_str());
  // The text is still written when problems were found, but the exit code becomes 1.
  if (!problems.empty())
    std::fprintf(stderr, "sqpc: the text of %s does not compile back to the same bytes\n",
                 args[0].c_str());
  bool written = true;
  if (args.size() == 1) {
    // With no output path, the text goes to stdout.
    written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  } else if (!WriteFile(args[1], text.data(), text.size())) {
    std::fprintf(stderr, "sqpc: cannot write %s\n", args[1].c_str());
    written = false;
  }
  return problems.empty() && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // "--ini FILE" names a definition file the timeline's names are checked against.
  std::vector<std::string> args(argv + 1, argv + argc), iniFiles;
  // A failure gathering the "--ini" options, or a missing verb, gives usage and exit code 2.
  if (!TakeIniOptions(args, iniFiles) || args.empty()) return Usage();
  const std::string verb = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // check exits with 1 when CheckSources returns a positive count, and 0 otherwise.
  if (verb == "check") return CheckSources(iniFiles, rest) > 0 ? 1 : 0;
  // compile with fewer than two arguments after the verb falls through to usage.
  if (verb == "compile" && rest.size() >= 2) return Compile(iniFiles, rest);
  if (verb == "decompile") return Decompile(rest);
  return Usage();
}
