/*
 * Turns the command, GL state and definition schemas into the two Markdown reference pages and a
 * plain word listing. TimelineReference writes a fixed introduction, then a summary table that
 * groups consecutive schema entries by command, then one section per command from Command, and
 * ends with the GL STATE names. DefinitionsReference writes a table of sections and their keys,
 * then a heading for each section and key with its value count, a value table and an example.
 * SchemaListing walks the same schemas and writes one name per line. The output depends only on
 * the schemas, which is what lets schemadoc check compare existing pages byte for byte.
 */
#include "schema_doc.h"

#include <charconv>
#include <sstream>

#include "data/definition_schema.h"
#include "sequence/command_schema.h"

namespace {

// to_chars writes the shortest text that reads back as the same double, with no locale involved,
// so 0.5 gives "0.5" and 100 gives "100" on every machine; result.ptr marks where the text ends.
std::string Show(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A schema marks "no range" with lo greater than hi, which gives an empty cell; lo 0 and hi 1 give
// "0 to 1".
std::string Range(double lo, double hi) { return lo <= hi ? Show(lo) + " to " + Show(hi) : ""; }

// Table cells may not hold a bar.
std::string Cell(const std::string& text) {
  std::string cell;
  // Each '|' becomes "\|", so "a|b" stays in one table cell; every other character is copied
  // unchanged.
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

// "draws the sprites" -> "Draws the sprites."
std::string Sentence(const char* text) {
  std::string sentence = text;
  // Only an ASCII lower-case first letter is raised, by subtracting 32 ('d' 100 becomes 'D' 68);
  // empty text gives just ".".
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
  return sentence + ".";
}

const char* Modes(ParamKind kind) {
  // Text parameters take only a constant, matching the introduction; every other kind lists all
  // five value forms.
  return kind == ParamKind::kText ? "constant text" : "constant, linear, spline, sine, spectrum";
}

void Command(std::ostringstream& out, const CommandSchema& command) {
  out << "## " << command.command << " " << command.subCommand << "\n\n" << Sentence(command.meaning) << "\n\n";
  if (command.params.empty()) {
    out << "No parameters.\n\n";
  } else {
    out << "| parameter | kind | unit | range | when absent | value forms | meaning |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (const ParamSchema& param : command.params) {
      std::string range = Range(param.lo, param.hi);
      // For a word parameter, the range column holds its accepted words instead of a numeric
      // range.
      if (param.names == NameKind::kWord) range = param.words;
      out << "| `" << param.name << "` | " << ParamKindName(param.kind) << " | " << Cell(param.unit) << " | "
          << Cell(range) << " | " << ParamFallbackText(param) << " | " << Modes(param.kind) << " | "
          << Cell(param.meaning) << " |\n";
    }
    out << "\n";
  }
  // The example block gives every parameter with its schema example, indented as in the timeline
  // text form.
  out << "```\n  effect " << command.command << " " << command.subCommand << "\n";
  for (const ParamSchema& param : command.params) out << "    " << param.name << " = " << param.example << "\n";
  out << "```\n\n";
}

}  // namespace

std::string TimelineReference() {
  std::ostringstream out;
  out << "# Timeline commands\n\n"
         "<!-- Written by tools/schemadoc from src/sequence/command_schema.cpp; edit the schema, then run\n"
         "     `schemadoc write docs/reference`. -->\n\n"
         "A layer of the timeline holds effects; each effect is a command, a sub-command and named parameters\n"
         "(the text form is described in tools/sqpc/README.md). The player runs the effects of the one\n"
         "active layer of each depth, 0 to 63, in file order, and every parameter is evaluated at the\n"
         "layer's local time, in frames of 1/60 s. A parameter the effect does not give reads as 0, off or\n"
         "the empty text; a name the command does not know is ignored by the engine and refused by\n"
         "`sqpc compile`.\n\n"
         "Kinds: a *text* is read as written (in double quotes); a *number* is the evaluated value; an\n"
         "*integer* is it rounded to the nearest whole number (halves to even); a *flag* is on when the\n"
         "value is not 0. Ranges are where a value does what the meaning says; `sqpc` warns outside them.\n\n"
         "Value forms of a number: a constant (`0.5`); keys, `linear F:V ...` or `spline F:V ...` with F\n"
         "the place in the layer (0 start, 1 end); `sine freq F amp A offset O phase D` (F cycles over the\n"
         "layer); `spectrum band B width W amp A offset O` (the music's smoothed spectrum, 0 lowest to 1\n"
         "highest band). Any of them may end with `min X max Y`. A text takes its constant only.\n\n";
  // A new row starts whenever the command changes, so entries "A x, A y, B z" give the rows "`A` |
  // `x`, `y`" and "`B` | `z`". The grouping relies on equal commands being adjacent in the schema;
  // each row is closed when the next one opens, and the last row at the end.
  out << "| command | sub-commands |\n|---|---|\n";
  std::string current;
  for (const CommandSchema& command : CommandSchemas()) {
    if (current != command.command) {
      if (!current.empty()) out << " |\n";
      current = command.command;
      out << "| `" << current << "` | ";
    } else {
      out << ", ";
    }
    out << "`" << command.subCommand << "`";
  }
  out << " |\n\n";
  // The detail sections follow schema order, the same order as the summary table.
  for (const CommandSchema& command : CommandSchemas()) Command(out, command);
  out << "## GL STATE names\n\n| NAME | VALUE |\n|---|---|\n";
  for (const GlStateSchema& state : GlStateSchemas()) out << "| `" << state.name << "` | " << state.values << " |\n";
  return out.str();
}

std::string DefinitionsReference() {
  std::ostringstream out;
  out << "# Definition files\n\n"
         "<!-- Written by tools/schemadoc from src/data/definition_schema.cpp; edit the schema, then run\n"
         "     `schemadoc write docs/reference`. -->\n\n"
         "The definition file (production/ini/*.ini, joined into scr\\script_pelkin.ini) is read line by\n"
         "line: `[SECTION]` starts a section, `KEY=value,value,...` is an entry, `//` starts a comment.\n"
         "Every line is upper-cased when read, so case does not matter; blanks around values are dropped.\n"
         "A line carries at most 22 values. A key with fewer values than it needs is ignored by the\n"
         "engine and an error for `sqpc check`; a number that does not convert stops the engine's loading.\n"
         "Sections 3DS and LODTERRAIN start a scene; the OBJS and LIGHTS sections after them set up that\n"
         "scene's objects and lights (CURRENTOBJ and CURRENTLIGHT choose them by a part of their name).\n\n";
  out << "| section | keys |\n|---|---|\n";
  for (const SectionSchema& section : DefinitionSchemas()) {
    out << "| `[" << section.name << "]` | ";
    bool first = true;
    for (const KeySchema& key : section.keys) {
      // Keys are joined with ", "; a section with no keys leaves its cell empty.
      out << (first ? "" : ", ") << "`" << key.key << "`";
      first = false;
    }
    out << " |\n";
  }
  out << "\n";
  for (const SectionSchema& section : DefinitionSchemas()) {
    out << "## [" << section.name << "]\n\n" << Sentence(section.meaning) << "\n\n";
    for (const KeySchema& key : section.keys) {
      out << "### " << section.name << " " << key.key << "\n\n" << Sentence(key.meaning) << " ";
      // One count gives "1 value" or "3 values", a range gives "2 to 4 values", and a key that
      // also accepts none gets ", or none" added.
      if (key.minValues == key.maxValues) out << key.minValues << (key.minValues == 1 ? " value" : " values");
      else out << key.minValues << " to " << key.maxValues << " values";
      if (key.noValuesToo) out << ", or none";
      out << ".\n\n| # | value | kind | unit | range or words | meaning |\n|---|---|---|---|---|---|\n";
      // Values are numbered from 1, the same numbering SchemaListing uses in its "choice" lines.
      int index = 0;
      for (const ValueSchema& value : key.values) {
        std::string range = value.kind == ValueKind::kWord ? value.words : Range(value.lo, value.hi);
        std::string meaning = value.meaning;
        if (value.optional) meaning += " (may be left out)";
        if (value.askAllowed) meaning += " (? allowed)";
        out << "| " << ++index << " | " << value.name << " | " << ValueKindName(value.kind) << " | "
            << Cell(value.unit) << " | " << Cell(range) << " | " << Cell(meaning) << " |\n";
      }
      out << "\n```\n[" << section.name << "]\n" << key.example << "\n```\n\n";
    }
  }
  return out.str();
}

std::string SchemaListing() {
  std::ostringstream out;
  for (const CommandSchema& command : CommandSchemas()) {
    out << "command " << command.command << " " << command.subCommand << "\n";
    for (const ParamSchema& param : command.params) {
      out << "param " << command.command << " " << command.subCommand << " " << param.name << "\n";
      // Only word-named parameters expand their words, split on any whitespace by the stream.
      if (param.names != NameKind::kWord) continue;
      std::istringstream words(param.words);
      for (std::string word; words >> word;)
        out << "word " << command.command << " " << command.subCommand << " " << param.name << " " << word << "\n";
    }
  }
  for (const SectionSchema& section : DefinitionSchemas()) {
    for (const KeySchema& key : section.keys) {
      out << "key " << section.name << " " << key.key << "\n";
      int position = 0;
      for (const ValueSchema& value : key.values) {
        // The position is incremented before the kind test, so it counts every value and not only
        // word values: a word list on the third value gives "choice S K 3 WORD".
        ++position;
        if (value.kind != ValueKind::kWord) continue;
        std::istringstream words(value.words);
        for (std::string word; words >> word;)
          out << "choice " << section.name << " " << key.key << " " << position << " " << word << "\n";
      }
    }
  }
  return out.str();
}
