// A production's timeline folder as the studio sees it: the text files (the source of truth),
// the timeline they compile to, and the edits the page asks for, each applied to one line,
// compiled with the whole folder before anything is written, written by temp and rename, and
// kept for undo and redo as the bytes before and after.
//
// Only plain files named like "10-screen.txt" directly in PRODUCTION_DIR/timeline are read or
// written: no other folder, no symbolic link, no name with a slash or a leading dot.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "timeline_text.h"

struct TimelineSource {
  std::string name;  // "10-screen.txt"
  std::string text;
  std::string hash;  // of text, as the page sends it back with an edit
  int firstLine = 1;  // of this file within the folder's text as the compiler reads it
};

// The folder read and compiled. When it does not compile, failure says where ("10-screen.txt:12:
// message") and timeline is empty.
struct StudioSnapshot {
  std::vector<TimelineSource> files;
  bool compiled = false;
  std::string failure;
  CompiledTimeline timeline;
  // File and line within it of a line of the folder's text; {-1, 0} when out of range.
  std::pair<int, int> Locate(int folderLine) const;
};

struct StudioEdit {
  std::string file, hash;
  std::string kind;  // "param" (a constant's value), "key" (a key's place and value), "layer"
  int layer = -1, effect = -1, param = -1, key = -1;
  std::string field;  // of a layer: "start", "length", "depth", "enabled"
  double value = 0, place = 0;
};

struct EditOutcome {
  bool ok = false;
  bool conflict = false;  // the file changed on disk since the page read it
  std::string error;
  std::vector<uint8_t> image;  // the compiled timeline after the change
  // What the authoring checks say of the changed file that they did not say before
  // ("10-screen.txt:20:9: warning: ...").
  std::vector<std::string> warnings;
};

std::string ContentHash(const std::string& text);
// Whether name may be a timeline file the studio touches.
bool IsTimelineFileName(const std::string& name);

class StudioProject {
 public:
  // False with why when the folder has no timeline folder of its own.
  bool Open(const std::string& productionDir, std::string& why);
  // Reads and compiles every timeline file. False with why when a file cannot be read.
  bool Snapshot(StudioSnapshot& snapshot, std::string& why) const;
  EditOutcome Apply(const StudioEdit& edit);
  EditOutcome Undo();
  EditOutcome Redo();
  const std::string& TimelineFolder() const { return folder_; }

 private:
  struct Change {
    std::string file, before, after;
  };
  // Replaces the file's text when it still hashes to expectedHash and the folder compiles with
  // the new text; verify, when given, must accept the compiled result. read: the folder as just
  // read, when the caller has it.
  EditOutcome Replace(const std::string& file, const std::string& expectedHash, const std::string& text,
                      const std::function<std::string(const CompiledTimeline&)>& verify,
                      const StudioSnapshot* read = nullptr);
  EditOutcome Step(std::vector<Change>& from, std::vector<Change>& to, bool undo);

  std::string folder_;
  std::mutex mutex_;
  std::vector<Change> undo_, redo_;
};
