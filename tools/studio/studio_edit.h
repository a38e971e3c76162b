// Edits the studio makes to timeline text: each one rewrites a single line of a file (a layer
// setting that the file leaves out gets one new line after the layer's own), keeping every other
// byte, comments and layout included, so that a diff shows only the change. These functions only
// place words; whether the result still compiles, and to what, the caller asks the compiler.
#pragma once

#include <optional>
#include <string>

// The line (from 1) of text without its line end; nullopt past the last line.
std::optional<std::string> TextLine(const std::string& text, int line);
// text with the line (from 1) replaced by replacement, its line end kept; nullopt past the end.
std::optional<std::string> ReplaceTextLine(const std::string& text, int line, const std::string& replacement);
// text with a new line inserted after the line (from 1), ending as that line ends.
std::optional<std::string> InsertTextLineAfter(const std::string& text, int line, const std::string& inserted);

// The index-th word (from 0) of a line: blank-separated, a quoted text one word, a comment none.
std::optional<std::string> LineWord(const std::string& line, size_t index);
// The place of the key-th key word (from 0) of "NAME = linear F:V ...": "0.5", "30f", "2b".
std::optional<std::string> KeyPlaceWord(const std::string& line, int key);

// "NAME = value ..." with the value word replaced (the words after it, such as min and max, and
// any comment stay). nullopt when the line holds no "NAME = value".
std::optional<std::string> SetParamValueWord(const std::string& line, const std::string& value);
// "NAME = linear F:V ..." with the key-th key word (from 0) replaced by "place:value".
std::optional<std::string> SetKeyWord(const std::string& line, int key, const std::string& place,
                                      const std::string& value);
// "NAME = linear F:V ..." with word inserted as the key-th key word (from 0; the number of keys:
// after the last), one blank apart from its neighbours. nullopt when the line has no key before
// which or after which it could stand.
std::optional<std::string> InsertKeyWord(const std::string& line, int key, const std::string& word);
// "NAME = linear F:V ..." without the key-th key word and the blanks before it.
std::optional<std::string> RemoveKeyWord(const std::string& line, int key);
// text without the lines first to last (from 1), their line ends included; nullopt when a line
// is past the end.
std::optional<std::string> RemoveTextLines(const std::string& text, int first, int last);
// A layer setting line ("start 3.5", "depth 2") with its value word replaced; nullopt when the
// line's first word is not setting.
std::optional<std::string> SetSettingWord(const std::string& line, const std::string& setting,
                                          const std::string& value);
