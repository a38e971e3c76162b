#include "studio_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/sequence_format.h"
#include "check_message.h"
#include "timeline_check.h"
#include "studio_edit.h"
#include "text_numbers.h"

namespace fs = std::filesystem;

namespace {

// A timeline file is a few tens of kilobytes; anything far larger is not one.
constexpr off_t kMaxFileBytes = 8 << 20;

// Reads a plain file without following a symbolic link.
bool ReadPlainFile(const std::string& path, std::string& text, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
    if (fd >= 0) close(fd);
    why = fs::path(path).filename().string() + ": cannot read (not a plain file, or too large)";
    return false;
  }
  text.assign(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  return true;
}

// Writes text to a file of that name that did not exist before (a leftover of ours is removed).
bool WriteFresh(const std::string& path, const std::string& text) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  size_t put = 0;
  while (ok && put < text.size()) {
    const ssize_t n = write(fd, text.data() + put, text.size() - put);
    ok = n > 0;
    if (ok) put += static_cast<size_t>(n);
  }
  if (fd >= 0) ok = fsync(fd) == 0 && close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

// The folder's files joined as the compiler reads them, the file named replaced (when one is)
// with text in place of its own.
TimelineSources Joined(const std::vector<TimelineSource>& files, const std::string& replaced = "",
                       const std::string& text = "") {
  TimelineSources sources;
  for (const TimelineSource& file : files)
    AddTimelineSource(sources, file.name, file.name == replaced ? text : file.text);
  return sources;
}

// The folder compiled from the texts the studio holds, so that every place in the result points
// into those very bytes (a file saved meanwhile is caught by its hash before a write).
bool CompileSources(const std::vector<TimelineSource>& files, const std::string& replaced, const std::string& text,
                    CompiledTimeline& compiled, std::string& failure) {
  if (files.empty()) {
    failure = "timeline: no .txt files";
    return false;
  }
  return CompileTimelineSources(Joined(files, replaced, text), compiled, failure);
}

// How a time is written back: in the musical form when the word it replaces was musical and the
// value has one, else in seconds or as a fraction.
std::string TimeWord(double value, const std::string& oldWord, TimeUse use, const std::optional<Tempo>& tempo,
                     int32_t layerFrames) {
  const char unit = oldWord.empty() ? ' ' : oldWord.back();
  // A key place counts the layer's frames and one more, as the compiler reads "30f" and "2b"; a
  // dragged key lands near a frame or beat, not on it, so it is rounded (to a frame, to a
  // thousandth of a beat) and the compiled result is checked to be within a frame.
  if (use == TimeUse::kKeyPlace && unit == 'f')
    return FormatDouble(std::round(value * (layerFrames + 1.0))) + "f";
  if (use == TimeUse::kKeyPlace && unit == 'b' && tempo)
    return FormatDouble(std::round(value * (layerFrames + 1.0) * tempo->bpm / 3.6) / 1000) + "b";
  const bool musical = oldWord.find(':') != std::string::npos || unit == 'b';
  if (musical && tempo) {
    const std::string word = MusicalTime(value, use, *tempo, layerFrames);
    if (!word.empty()) return word;
  }
  return FormatDouble(value);
}

bool IsBlankLine(const std::optional<std::string>& line) {
  return line && line->find_first_not_of(" \t") == std::string::npos;
}

// How the line (from 1) ends: CR LF or LF.
std::string LineEnding(const std::string& text, int line) {
  const std::optional<std::string> at = TextLine(text, line);
  size_t begin = 0;
  for (int n = 1; n < line; ++n) begin = text.find('\n', begin) + 1;
  const size_t end = begin + (at ? at->size() : 0);
  return end < text.size() && text[end] == '\r' ? "\r\n" : "\n";
}

// A layer's name word with " copy" added: inside its quotes, or quoted when it was a bare word;
// nullopt for a bare word that would need escapes to be quoted.
std::optional<std::string> CopyName(const std::string& name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name.substr(0, name.size() - 1) + " copy\"";
  if (name.find_first_of("\\\"") != std::string::npos) return std::nullopt;
  return "\"" + name + " copy\"";
}

// The key-th key word of a parameter, at the parameter's line within its file.
std::optional<TextPlace> KeyPlace(const TimelineParam& param, size_t key, int line) {
  if (key >= param.keyColumns.size() || key >= param.keyEndColumns.size()) return std::nullopt;
  return TextPlace{line, param.keyColumns[key], param.keyEndColumns[key]};
}

// The place part of a key word "PLACE:VALUE", split where the compiler splits it.
std::string KeyPlaceText(const std::optional<std::string>& keyWord) {
  return keyWord ? keyWord->substr(0, keyWord->find(':')) : "";
}

}  // namespace

std::string ContentHash(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

bool IsTimelineFileName(const std::string& name) {
  if (name.size() < 5 || name.size() > 200 || name.front() == '.' ||
      name.compare(name.size() - 4, 4, ".txt") != 0)
    return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

std::pair<int, int> StudioSnapshot::Locate(int folderLine) const {
  for (size_t i = files.size(); i-- > 0;)
    if (folderLine >= files[i].firstLine) return {static_cast<int>(i), folderLine - files[i].firstLine + 1};
  return {-1, 0};
}

bool StudioProject::Open(const std::string& productionDir, std::string& why) {
  std::error_code error;
  const fs::path timeline = fs::path(productionDir) / "timeline";
  if (fs::symlink_status(timeline, error).type() != fs::file_type::directory) {
    why = timeline.string() + ": not a folder of its own (missing, or a symbolic link)";
    return false;
  }
  folder_ = fs::canonical(timeline, error).string();
  if (error) {
    why = timeline.string() + ": " + error.message();
    return false;
  }
  return true;
}

bool StudioProject::Snapshot(StudioSnapshot& snapshot, std::string& why) const {
  snapshot = {};
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsTimelineFileName(name) && entry.symlink_status(error).type() == fs::file_type::regular)
      names.push_back(name);
  }
  if (error) {
    why = folder_ + ": " + error.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    TimelineSource source;
    source.name = name;
    if (!ReadPlainFile(folder_ + "/" + name, source.text, why)) return false;
    source.hash = ContentHash(source.text);
    snapshot.files.push_back(std::move(source));
  }
  const TimelineSources joined = Joined(snapshot.files);
  for (size_t i = 0; i < snapshot.files.size(); ++i) snapshot.files[i].firstLine = joined.firstLines[i];
  snapshot.compiled = CompileSources(snapshot.files, "", "", snapshot.timeline, snapshot.failure);
  return true;
}

EditOutcome StudioProject::Replace(const std::string& file, const std::string& expectedHash, const std::string& text,
                                   const std::function<std::string(const CompiledTimeline&)>& verify,
                                   const StudioSnapshot* read) {
  EditOutcome outcome;
  StudioSnapshot fresh;
  if (read == nullptr && !Snapshot(fresh, outcome.error)) return outcome;
  const StudioSnapshot& now = read != nullptr ? *read : fresh;
  const auto source = std::find_if(now.files.begin(), now.files.end(),
                                   [&](const TimelineSource& s) { return s.name == file; });
  if (source == now.files.end()) {
    outcome.error = file + ": no such timeline file";
    return outcome;
  }
  if (source->hash != expectedHash) {
    outcome.conflict = true;
    outcome.error = file + ": file changed on disk; reload to see it";
    return outcome;
  }
  // The new text is compiled with the rest of the folder; it is written beside the old file,
  // which it replaces, only when it compiles and passes the checks.
  CompiledTimeline compiled;
  std::string failure;
  if (!CompileSources(now.files, file, text, compiled, failure)) {
    outcome.error = failure;
    return outcome;
  }
  if (verify) {
    failure = verify(compiled);
    if (!failure.empty()) {
      outcome.error = failure;
      return outcome;
    }
  }
  // The authoring checks: an edit may not bring in an error (the compile would refuse the folder),
  // and the page hears of the warnings it brings in. They read the folder as the compiler does: a
  // file may use the tempo line of an earlier one.
  auto check = [&](const std::string& edited, std::vector<CheckMessage>& messages) {
    Timeline parsed;
    CheckTimelineSources(Joined(now.files, file, edited), nullptr, parsed, messages);
  };
  std::vector<CheckMessage> before, after;
  check(source->text, before);
  check(text, after);
  auto known = [&](const CheckMessage& m) {
    return std::any_of(before.begin(), before.end(), [&](const CheckMessage& b) { return b.text == m.text; });
  };
  for (const CheckMessage& message : after) {
    if (known(message)) continue;
    if (message.error) {
      outcome.error = FormatCheckMessage(message);
      return outcome;
    }
    outcome.warnings.push_back(FormatCheckMessage(message));
  }
  const std::string temp = folder_ + "/.studio-" + file + ".tmp";
  if (!WriteFresh(temp, text)) {
    outcome.error = file + ": cannot write";
    return outcome;
  }
  // Last look before the rename: a save made meanwhile by an editor wins over this edit.
  std::string current, why;
  if (!ReadPlainFile(folder_ + "/" + file, current, why) || ContentHash(current) != expectedHash) {
    unlink(temp.c_str());
    outcome.conflict = true;
    outcome.error = file + ": file changed on disk; reload to see it";
    return outcome;
  }
  if (rename(temp.c_str(), (folder_ + "/" + file).c_str()) != 0) {
    unlink(temp.c_str());
    outcome.error = file + ": cannot write";
    return outcome;
  }
  outcome.ok = true;
  outcome.image = std::move(compiled.bytes);
  return outcome;
}

EditOutcome StudioProject::Apply(const StudioEdit& edit) {
  std::lock_guard lock(mutex_);
  EditOutcome outcome;
  StudioSnapshot now;
  if (!Snapshot(now, outcome.error)) return outcome;
  if (!now.compiled) {
    outcome.error = now.failure;
    return outcome;
  }
  const Timeline& timeline = now.timeline.timeline;
  if (edit.layer < 0 || edit.layer >= static_cast<int>(timeline.layers.size())) {
    outcome.error = "no layer " + std::to_string(edit.layer);
    return outcome;
  }
  const TimelineLayer& layer = timeline.layers[static_cast<size_t>(edit.layer)];
  const auto [fileIndex, layerLine] = now.Locate(layer.line);
  if (fileIndex < 0 || now.files[static_cast<size_t>(fileIndex)].name != edit.file) {
    outcome.error = "layer " + std::to_string(edit.layer) + " is not in " + edit.file;
    return outcome;
  }
  const TimelineSource& source = now.files[static_cast<size_t>(fileIndex)];
  if (source.hash != edit.hash) {
    outcome.conflict = true;
    outcome.error = edit.file + ": file changed on disk; reload to see it";
    return outcome;
  }
  const int32_t layerFrames = static_cast<int32_t>(std::nearbyint(layer.length * 60));
  const size_t l = static_cast<size_t>(edit.layer);
  // A place the compiler gives within the folder, as a place within the edited file; line 0 when
  // the folder does not give it or gives it in another file.
  auto inFile = [&](TextPlace place) {
    const auto [file, local] = now.Locate(place.line);
    place.line = place.line > 0 && file == fileIndex ? local : 0;
    return place;
  };
  std::optional<std::string> text;
  std::function<std::string(const CompiledTimeline&)> verify;

  const bool keyEdit = edit.kind == "key" || edit.kind == "key-add" || edit.kind == "key-delete";
  if (edit.kind == "param" || keyEdit) {
    if (edit.effect < 0 || edit.effect >= static_cast<int>(layer.effects.size())) {
      outcome.error = "layer " + std::to_string(edit.layer) + " has no effect " + std::to_string(edit.effect);
      return outcome;
    }
    const TimelineEffect& effect = layer.effects[static_cast<size_t>(edit.effect)];
    if (edit.param < 0 || edit.param >= static_cast<int>(effect.params.size())) {
      outcome.error = "the effect has no parameter " + std::to_string(edit.param);
      return outcome;
    }
    const size_t e = static_cast<size_t>(edit.effect), p = static_cast<size_t>(edit.param);
    const TimelineParam& param = effect.params[p];
    const int paramLine = inFile({param.line, 0, 0}).line;
    if (paramLine == 0) {
      outcome.error = param.name + " is not written in " + edit.file;
      return outcome;
    }
    if (edit.kind == "param") {
      if (param.mode != kParamConstant || !param.text.empty()) {
        outcome.error = param.name + " is not a constant number";
        return outcome;
      }
      text = ReplaceWordAt(source.text, {paramLine, param.valueColumn, param.valueEndColumn}, FormatDouble(edit.value));
      verify = [=](const CompiledTimeline& c) -> std::string {
        return SameBits(c.timeline.layers[l].effects[e].params[p].value, edit.value) ? "" : "the value did not take";
      };
    } else if (param.mode != kParamLinearKeys && param.mode != kParamSplineKeys) {
      outcome.error = param.name + " has no keys";
      return outcome;
    } else if (edit.kind == "key-add") {
      if (!(edit.place >= 0 && edit.place <= 1)) {
        outcome.error = "a key's place is within its layer (0 to 1)";
        return outcome;
      }
      if (param.keys.size() >= 255) {
        outcome.error = param.name + " has 255 keys, the most a parameter holds";
        return outcome;
      }
      // The engine clamps the value to the parameter's bounds: a key beyond them would not show.
      const double value = std::clamp(edit.value, param.minValue, param.maxValue);
      size_t k = 0;
      while (k < param.keys.size() && param.keys[k].fraction <= edit.place) ++k;
      // The new place is written in the form of its neighbour (fraction, frames or beats).
      const std::optional<TextPlace> neighbour = KeyPlace(param, k > 0 ? k - 1 : 0, paramLine);
      const std::string oldPlace = KeyPlaceText(neighbour ? WordAt(source.text, *neighbour) : std::nullopt);
      const std::string word =
          TimeWord(edit.place, oldPlace, TimeUse::kKeyPlace, timeline.tempo, layerFrames) + ":" + FormatDouble(value);
      if (const std::optional<TextPlace> next = KeyPlace(param, k, paramLine))
        text = InsertWordBefore(source.text, *next, word);
      else if (neighbour)
        text = InsertWordAfter(source.text, *neighbour, word);
      const size_t count = param.keys.size();
      verify = [=](const CompiledTimeline& c) -> std::string {
        const std::vector<TimelineKey>& keys = c.timeline.layers[l].effects[e].params[p].keys;
        return keys.size() == count + 1 && SameBits(keys[k].value, value) &&
                       std::abs(keys[k].fraction - edit.place) <= 1.0 / std::max(layerFrames, 1)
                   ? ""
                   : "the key did not take";
      };
    } else if (edit.key < 0 || edit.key >= static_cast<int>(param.keys.size())) {
      outcome.error = param.name + " has no key " + std::to_string(edit.key);
      return outcome;
    } else if (edit.kind == "key-delete") {
      if (param.keys.size() == 1) {
        outcome.error = param.name + " keeps one key at least (make it a constant instead)";
        return outcome;
      }
      if (const std::optional<TextPlace> key = KeyPlace(param, static_cast<size_t>(edit.key), paramLine))
        text = RemoveWordAt(source.text, *key);
      const size_t count = param.keys.size();
      verify = [=](const CompiledTimeline& c) -> std::string {
        return c.timeline.layers[l].effects[e].params[p].keys.size() + 1 == count ? "" : "the key was not removed";
      };
    } else {
      const size_t k = static_cast<size_t>(edit.key);
      // Keys stay in order: a key is moved between its neighbours at most.
      const double lo = k > 0 ? param.keys[k - 1].fraction : 0;
      const double hi = k + 1 < param.keys.size() ? param.keys[k + 1].fraction : 1;
      if (!(edit.place >= lo && edit.place <= hi)) {
        outcome.error = "a key moves between its neighbours only";
        return outcome;
      }
      // The old place word, to keep its form (fraction, frames or beats).
      const std::optional<TextPlace> key = KeyPlace(param, k, paramLine);
      const std::string oldPlace = KeyPlaceText(key ? WordAt(source.text, *key) : std::nullopt);
      const std::string place = TimeWord(edit.place, oldPlace, TimeUse::kKeyPlace, timeline.tempo, layerFrames);
      if (key) text = ReplaceWordAt(source.text, *key, place + ":" + FormatDouble(edit.value));
      verify = [=](const CompiledTimeline& c) -> std::string {
        const TimelineKey& key = c.timeline.layers[l].effects[e].params[p].keys[k];
        // A place in frames or beats lands on the nearest frame: close is right.
        return SameBits(key.value, edit.value) && std::abs(key.fraction - edit.place) <= 1.0 / std::max(layerFrames, 1)
                   ? ""
                   : "the key did not take";
      };
    }
  } else if (edit.kind == "layer") {
    std::string word;
    if (edit.field == "start" || edit.field == "length") {
      if (!std::isfinite(edit.value) || edit.value < 0) {
        outcome.error = edit.field + " must be a time of 0 or more";
        return outcome;
      }
    } else if (edit.field == "depth") {
      if (edit.value != std::floor(edit.value) || edit.value < 0 || edit.value > 255) {
        outcome.error = "depth is a whole number from 0 to 255";
        return outcome;
      }
      word = FormatDouble(edit.value);
    } else if (edit.field == "enabled") {
      word = edit.value != 0 ? "yes" : "no";
    } else {
      outcome.error = "a layer has no setting \"" + edit.field + "\"";
      return outcome;
    }
    // The value word of the setting's line (the last one, when the layer gives it twice).
    const TextPlace given = edit.field == "start"    ? layer.startPlace
                            : edit.field == "length" ? layer.lengthPlace
                            : edit.field == "depth"  ? layer.depthPlace
                                                     : layer.enabledPlace;
    const TextPlace setting = inFile(given);
    if (given.line > 0 && setting.line == 0) {
      outcome.error = "the layer's " + edit.field + " is not written in " + edit.file;
      return outcome;
    }
    if (word.empty()) {
      const std::string old = setting.line > 0 ? WordAt(source.text, setting).value_or("") : "";
      word = TimeWord(edit.value, old, edit.field == "start" ? TimeUse::kMoment : TimeUse::kSpan, timeline.tempo, 0);
    }
    if (setting.line > 0)
      text = ReplaceWordAt(source.text, setting, word);
    else
      text = InsertTextLineAfter(source.text, layerLine, "  " + edit.field + " " + word);
    const std::string field = edit.field;
    const double value = edit.value;
    verify = [=](const CompiledTimeline& c) -> std::string {
      const TimelineLayer& after = c.timeline.layers[l];
      const bool same = field == "start"    ? std::abs(after.start - value) < 1e-9
                        : field == "length" ? std::abs(after.length - value) < 1e-9
                        : field == "depth"  ? after.depth == static_cast<int>(value)
                                            : (after.enabled != 0) == (value != 0);
      return same ? "" : "the " + field + " did not take";
    };
  } else if (edit.kind == "layer-duplicate" || edit.kind == "layer-delete") {
    const int lastLine = inFile({layer.lastLine, 0, 0}).line;
    if (lastLine == 0) {
      outcome.error = "layer " + std::to_string(edit.layer) + " runs on past the end of " + edit.file;
      return outcome;
    }
    const size_t count = timeline.layers.size();
    if (edit.kind == "layer-delete") {
      // A blank line that parted it from both neighbours goes with it.
      const bool blankAround = IsBlankLine(TextLine(source.text, layerLine - 1)) &&
                               IsBlankLine(TextLine(source.text, lastLine + 1));
      text = RemoveTextLines(source.text, layerLine, lastLine + (blankAround ? 1 : 0));
      verify = [=](const CompiledTimeline& c) -> std::string {
        return c.timeline.layers.size() + 1 == count ? "" : "the layer was not removed";
      };
    } else {
      // The copy follows the layer, a blank line apart, under the same name with " copy".
      // The copy's name is changed where the layer line gives it.
      const TextPlace name = inFile(layer.namePlace);
      const std::optional<std::string> renamed =
          name.line > 0 ? CopyName(WordAt(source.text, name).value_or("")) : std::nullopt;
      std::string copy = TextLine(renamed ? *ReplaceWordAt(source.text, name, *renamed) : source.text, layerLine)
                             .value_or("");
      for (int at = layerLine + 1; at <= lastLine; ++at)
        copy += LineEnding(source.text, layerLine) + TextLine(source.text, at).value_or("");
      text = InsertTextLineAfter(source.text, lastLine, LineEnding(source.text, layerLine) + copy);
      verify = [=](const CompiledTimeline& c) -> std::string {
        const std::vector<TimelineLayer>& layers = c.timeline.layers;
        const bool same = layers.size() == count + 1 && layers[l + 1].start == layers[l].start &&
                          layers[l + 1].length == layers[l].length && layers[l + 1].depth == layers[l].depth &&
                          layers[l + 1].effects.size() == layers[l].effects.size();
        return same ? "" : "the layer was not copied";
      };
    }
  } else {
    outcome.error = "unknown edit \"" + edit.kind + "\"";
    return outcome;
  }
  if (!text) {
    outcome.error = edit.file + ": the line to change is not in the form the studio edits";
    return outcome;
  }
  outcome = Replace(edit.file, edit.hash, *text, verify, &now);
  if (outcome.ok) {
    undo_.push_back({edit.file, source.text, *text});
    redo_.clear();
  }
  return outcome;
}

EditOutcome StudioProject::Step(std::vector<Change>& from, std::vector<Change>& to, bool undo) {
  std::lock_guard lock(mutex_);
  EditOutcome outcome;
  if (from.empty()) {
    outcome.error = undo ? "nothing to undo" : "nothing to redo";
    return outcome;
  }
  const Change change = from.back();
  const std::string& expected = undo ? change.after : change.before;
  outcome = Replace(change.file, ContentHash(expected), undo ? change.before : change.after, nullptr);
  if (outcome.ok) {
    from.pop_back();
    to.push_back(change);
  }
  return outcome;
}

EditOutcome StudioProject::Undo() { return Step(undo_, redo_, true); }
EditOutcome StudioProject::Redo() { return Step(redo_, undo_, false); }
