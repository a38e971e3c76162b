// What the definition files accept, as data: every section, every key of it and the positional
// values of each key, with meaning, unit, range and what an absent value means. The definition
// checker and the reference pages read it; a test holds it equal to the keys the readers compare.
// It depends on nothing, so the tools link it without the engine.
#pragma once

#include <span>
#include <string>

enum class ValueKind {
  kText,      // any text (names, or a choice the meaning explains)
  kNumber,    // a decimal number
  kInteger,   // a whole number
  kSwitch,    // a number: 0 off, anything else on
  kWord,      // one of the words listed in ValueSchema::words
  kMaterial,  // the name of a material of the MATERIALS section
  kFile,      // a data file name
};

struct ValueSchema {
  const char* name;
  ValueKind kind;
  const char* unit;  // "" when none
  const char* meaning;
  double lo = 1, hi = 0;  // useful range; lo > hi: none
  const char* words = "";  // kWord: the accepted words, separated by blanks
  bool optional = false;   // may be left out (the line then uses the fallback the meaning names)
  bool askAllowed = false;  // "?" is accepted in place of the value
};

struct KeySchema {
  const char* key;
  const char* meaning;
  int minValues;  // fewer: the reader ignores the line
  int maxValues;  // more: the reader ignores the rest
  std::span<const ValueSchema> values;  // positional; a last entry may repeat (see the meaning)
  const char* example;                  // a whole line as written in the file
  bool noValuesToo = false;  // the key also acts with no values at all (fewer than minValues otherwise)
};

struct SectionSchema {
  const char* name;
  const char* meaning;
  std::span<const KeySchema> keys;
};

std::span<const SectionSchema> DefinitionSchemas();
const SectionSchema* FindSectionSchema(const std::string& name);
const KeySchema* FindKeySchema(const SectionSchema& section, const std::string& key);
const char* ValueKindName(ValueKind kind);
