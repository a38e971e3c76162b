/*
 * Writes every message as one flushed stderr line prefixed with the program and module name. Note
 * and Warn take the same path, and WarnOnce gates Warn on a key kept in the global reportState.
 */
#include "base/report.h"

#include <cstdio>

ReportState reportState;

namespace {

void Say(const char* module, const std::string& text) {
  WriteReportLine(std::string("glzeph: ") + module + ": " + text);
}

}  // namespace

void WriteReportLine(const std::string& line) {
  const std::string whole = !line.empty() && line.back() == '\n' ? line : line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void Note(const char* module, const std::string& text) { Say(module, text); }

void Warn(const char* module, const std::string& text) { Say(module, text); }

bool WarnOnce(const std::string& key, const char* module, const std::string& text) {
  // insert reports false for a key already present, which silences repeats.
  if (!reportState.warnedKeys.insert(key).second) return false;
  Warn(module, text);
  return true;
}
