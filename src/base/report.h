// One way for the engine to say something on stderr: a whole line, flushed at once, in the form
// "glzeph: <module>: <text>", so that every line names the program and the part of it that speaks.
// Note tells what happened; Warn tells that something was not as asked (a file refused, a default
// used instead, a part left out) while the run goes on; WarnOnce does the same the first time its
// key comes up, for what would otherwise repeat every frame. The user-facing messages of
// platform/message_box.h write their line through WriteReportLine as well.
// Threads: main thread only.
#pragma once

#include <set>
#include <string>

struct ReportState {
  std::set<std::string> warnedKeys;  // WarnOnce keys that have spoken
};

// Assigning {} gives program start: every WarnOnce speaks again.
extern ReportState reportState;

// Writes line and a line break (unless it ends with one) in one piece and flushes, so that lines
// never interleave half-way.
void WriteReportLine(const std::string& line);
void Note(const char* module, const std::string& text);
void Warn(const char* module, const std::string& text);
// Warn, the first time key comes up since program start. True when it spoke.
bool WarnOnce(const std::string& key, const char* module, const std::string& text);
