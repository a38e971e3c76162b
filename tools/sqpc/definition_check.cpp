/*
 * Checks definition files by running the engine's own parser over them and comparing each section
 * and entry with the definition schema; every problem becomes a CheckMessage with a line and
 * column. The raw text is also split into lines, which is used to place columns and to match
 * section headers to lines in order, because the parser reports a section only by name.
 * CollectDefinedNames is a first pass over all files that gathers the names of materials, sprites,
 * pictures and scenes; CheckDefinitionFile checks one file against those names, so the names have
 * to be gathered before any file is checked. Each parse is wrapped in allocating and releasing the
 * engine's load buffer.
 */
#include "definition_check.h"

#include <fstream>
#include <iterator>

#include "data/convert.h"
#include "data/definition_schema.h"
#include "data/resource.h"

namespace {

bool ReadText(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The file's lines as the reader counts them (CR LF, LF or CR end a line).
std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF counts as a single line end, and a lone CR or LF also ends a line; a last line
      // without a line end is kept only when it is not empty.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Column of the key (0) or of value n (1-based) in a raw line.
int Column(const std::string& raw, int value) {
  // For "  KEY=1, 2", key 0 gives column 3. Value 2 gives column 10: '=' is at 5, the first ','
  // after it at 7, and the first non-blank after that at 9. A missing '=' or comma gives column 1.
  size_t at = raw.find_first_not_of(' ');
  if (at == std::string::npos) return 1;
  if (value > 0) {
    at = raw.find('=');
    for (int i = 1; i < value && at != std::string::npos; ++i) at = raw.find(',', at + 1);
    if (at == std::string::npos) return 1;
    at = raw.find_first_not_of(' ', at + 1);
    if (at == std::string::npos) at = raw.size();
  }
  return static_cast<int>(at) + 1;
}

std::string Show(double value) {
  // to_string always gives six decimals: "2.500000" trims to "2.5", and "100.000000" trims to
  // "100." and then to "100".
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Runs the engine's reader over a file that is known to be readable.
void ReadEntries(const std::string& file, const std::function<void(const DefinitionEntry&)>& onEntry,
                 const std::function<void(const std::string&)>& onSection = {}) {
  AllocateLoadBuffer();
  ParseDefinitionFile(file, onEntry, onSection);
  ReleaseLoadBuffer();
}

class DefinitionChecker {
 public:
  DefinitionChecker(const std::string& file, const std::vector<std::string>& lines, const DefinedNames& names,
                    std::vector<CheckMessage>& messages)
      : file_(file), lines_(lines), names_(names), messages_(messages) {
    // A header line is one whose trimmed text starts with '[', ends with ']' and is at least three
    // characters long; its 1-based line number is stored for Section to use.
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t first = lines[i].find_first_not_of(' ');
      const size_t last = lines[i].find_last_not_of(' ');
      if (first != std::string::npos && last - first >= 2 && lines[i][first] == '[' && lines[i][last] == ']')
        headerLines_.push_back(static_cast<int>(i) + 1);
    }
  }

  void Section(const std::string& name) {
    const int line = headerIndex_ < headerLines_.size() ? headerLines_[headerIndex_] : 0;
    ++headerIndex_;
    section_ = FindSectionSchema(name);
    // A scene counts as open from the first 3DS or LODTERRAIN section onward, for the rest of the
    // file, even when the section is unknown.
    if (name == "3DS" || name == "LODTERRAIN") sceneOpen_ = true;
    if (section_ != nullptr) return;
    std::vector<std::string> known;
    for (const SectionSchema& entry : DefinitionSchemas()) known.push_back(entry.name);
    Report(line, 1, true, "unknown section [" + name + "]" + DidYouMean(name, known) +
                              "; the engine ignores its lines");
  }

  void Entry(const DefinitionEntry& e) {
    // Lines in an unknown section, or before any section, are skipped, since the section itself
    // was already reported once.
    if (section_ == nullptr) return;
    line_ = e.line;
    const KeySchema* key = FindKeySchema(*section_, e.key);
    if (key == nullptr) {
      std::vector<std::string> known;
      for (const KeySchema& entry : section_->keys) known.push_back(entry.key);
      Report(line_, Column(Raw(), 0), true, "unknown key \"" + e.key + "\" in [" + section_->name + "]" +
                                                DidYouMean(e.key, known) + "; the engine ignores the line");
      return;
    }
    if (!sceneOpen_ && (std::string(section_->name) == "OBJS" || std::string(section_->name) == "LIGHTS"))
      Report(line_, Column(Raw(), 0), false, "no scene before this line: the engine ignores it");
    // A key that may have no values and has none is accepted without the minimum check.
    if (e.count == 0 && key->noValuesToo) return;
    if (e.count < key->minValues) {
      Report(line_, Column(Raw(), 0), true, e.key + " takes at least " + std::to_string(key->minValues) +
                                                " values, this line has " + std::to_string(e.count) +
                                                "; the engine ignores the line");
      return;
    }
    // Extra values only give a warning, placed at the column of the first extra value.
    if (e.count > key->maxValues)
      Report(line_, Column(Raw(), key->maxValues + 1), false,
             e.key + " takes at most " + std::to_string(key->maxValues) + " values; the engine ignores the rest");
    // Only values that are both present and described by the schema are checked: 5 values against
    // 3 schema entries checks the first 3.
    const int checked = std::min<int>(e.count, static_cast<int>(key->values.size()));
    for (int i = 0; i < checked; ++i) Value(key->values[i], e.values[i], i + 1);
  }

 private:
  const std::string& Raw() const {
    static const std::string kNone;
    // A line number of 0, or one past the file, gives the empty line, for which every column is 1.
    return line_ >= 1 && line_ <= static_cast<int>(lines_.size()) ? lines_[line_ - 1] : kNone;
  }

  void Report(int line, int column, bool error, const std::string& text) {
    messages_.push_back({file_, line, column, error, text});
  }

  void Value(const ValueSchema& schema, const std::string& text, int index) {
    const int column = Column(Raw(), index);
    // An empty optional value, or "?" where allowed, skips every check.
    if (text.empty() && schema.optional) return;
    if (text == "?" && schema.askAllowed) return;
    const std::string what = "value " + std::to_string(index) + " (" + schema.name + ")";
    switch (schema.kind) {
      case ValueKind::kNumber:
      case ValueKind::kSwitch:
      case ValueKind::kInteger: {
        double value = 0;
        try {
          // The engine's own converters are used, so any text they reject throws ConversionError
          // and is reported at this value's column.
          value = schema.kind == ValueKind::kInteger ? StrToInt(text) : StrToFloat(text);
        } catch (const ConversionError& error) {
          Report(line_, column, true, what + ": " + error.what() + "; the engine stops loading here");
          return;
        }
        // Lo greater than hi means no range; a value outside a range is only a warning.
        if (schema.lo <= schema.hi && (value < schema.lo || value > schema.hi))
          Report(line_, column, false, what + " = " + text + " is outside " + Show(schema.lo) + " to " +
                                           Show(schema.hi) + " (" + schema.meaning + ")");
        return;
      }
      case ValueKind::kWord: {
        const std::vector<std::string> words = SchemaWords(schema.words);
        if (!ListHas(words, text))
          Report(line_, column, true, what + ": \"" + text + "\" is not one of " + schema.words +
                                          DidYouMean(text, words));
        return;
      }
      case ValueKind::kMaterial:
        if (!ListHas(names_.materials, text))
          Report(line_, column, true, what + ": no material is named \"" + text + "\"" +
                                          DidYouMean(text, names_.materials) + "; the texture stays unset");
        return;
      default:
        return;
    }
  }

  // The checker keeps references, so it must not outlive the file name, lines, names and messages
  // it was built with, as in CheckDefinitionFile.
  const std::string& file_;
  const std::vector<std::string>& lines_;
  const DefinedNames& names_;
  std::vector<CheckMessage>& messages_;
  std::vector<int> headerLines_;
  size_t headerIndex_ = 0;
  const SectionSchema* section_ = nullptr;
  bool sceneOpen_ = false;
  int line_ = 0;
};

}  // namespace

void CollectDefinedNames(const std::vector<std::string>& files, DefinedNames& names,
                         std::vector<CheckMessage>& messages) {
  for (const std::string& file : files) {
    std::string text;
    if (!ReadText(file, text)) {
      messages.push_back({file, 0, 0, true, "cannot read the file"});
      continue;
    }
    // The text was read only to test that the file can be read; ReadEntries parses the file again
    // by its name.
    ReadEntries(file, [&](const DefinitionEntry& e) {
      if (e.key != "PARAM" && e.key != "SCENENAME") return;
      if (e.count < 1) return;
      const std::string& name = e.values[0];
      // Material names are cut to their first 100 characters before being stored.
      if (e.section == "MATERIALS") names.materials.push_back(name.substr(0, 100));
      if (e.section == "SPRITES") names.sprites.push_back(name);
      if (e.section == "MOVELISTS") names.pictures.push_back(name);
      if (e.section == "3DS" && e.key == "SCENENAME") names.scenes.push_back(name);
      if (e.section == "LODTERRAIN" && e.key == "PARAM") {
        names.scenes.push_back(name);
        // A landscape without a named material generates one named after it.
        if (e.count >= 10 && !(e.values[9][0] >= 'A' && e.values[9][0] <= 'Z'))
          names.materials.push_back(name.substr(0, 100));
      }
    });
  }
}

void CheckDefinitionFile(const std::string& file, const DefinedNames& names, std::vector<CheckMessage>& messages) {
  std::string text;
  if (!ReadText(file, text)) {
    messages.push_back({file, 0, 0, true, "cannot read the file"});
    return;
  }
  const std::vector<std::string> lines = RawLines(text);
  // The checker is built from the raw lines before the parse, so the header lines are in place
  // when the first Section call comes.
  DefinitionChecker checker(file, lines, names, messages);
  ReadEntries(
      file, [&](const DefinitionEntry& e) { checker.Entry(e); },
      [&](const std::string& section) { checker.Section(section); });
}
