// Files that are replaced whole or not at all: the new content goes to a temporary file in the
// target's folder (created exclusively, so no planted link is followed), and only a complete file
// is renamed over the target. Whatever fails, and a SIGINT or SIGTERM while it is open, leaves the
// target as it was and removes the temporary file.
#pragma once

#include <string>

struct PendingFile {
  std::string target;
  std::string temporary;  // empty when none is open
  int fd = -1;            // the temporary file, open for writing until it is committed
};

// Creates target's temporary file ("<folder>/.<name>.XXXXXX<extension>", the extension kept for
// programs that choose a format from it) and arranges its removal on SIGINT and SIGTERM, which
// then end the process as they would have. False with error when the folder cannot take it.
bool BeginReplace(const std::string& target, PendingFile& pending, std::string& error);
// Renames the temporary file over the target; false with error (the temporary file removed).
bool CommitReplace(PendingFile& pending, std::string& error);
// Removes the temporary file, if any; the target is untouched.
void AbandonReplace(PendingFile& pending);
// Content written to a temporary file, flushed, and renamed over target.
bool ReplaceFileContent(const std::string& target, const std::string& content, std::string& error);
// A child process that writes the temporary file is sent SIGTERM too when a signal removes it
// (-1: none).
void SetReplaceWriterProcess(int pid);
