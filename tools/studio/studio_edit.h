// Edits the studio makes to timeline text: each one rewrites a single line of a file (a layer
// setting that the file leaves out gets one new line after the layer's own), keeping every other
// byte, comments and layout included, so that a diff shows only the change. The words to rewrite
// are found where the compiler's model says they stand (TextPlace: a line of text, columns from
// 1); these functions only place words there. Whether the result still compiles, and to what,
// the caller asks the compiler.
#pragma once

#include <optional>
#include <string>

#include "timeline_model.h"

// The line (from 1) of text without its line end; nullopt past the last line.
std::optional<std::string> TextLine(const std::string& text, int line);
// text with the line (from 1) replaced by replacement, its line end kept; nullopt past the end.
std::optional<std::string> ReplaceTextLine(const std::string& text, int line, const std::string& replacement);
// text with a new line inserted after the line (from 1), ending as that line ends.
std::optional<std::string> InsertTextLineAfter(const std::string& text, int line, const std::string& inserted);
// text without the lines first to last (from 1), their line ends included; nullopt when a line
// is past the end.
std::optional<std::string> RemoveTextLines(const std::string& text, int first, int last);

// The word at place in text; nullopt when place does not lie within a line of text.
std::optional<std::string> WordAt(const std::string& text, const TextPlace& place);
// text with the word at place replaced.
std::optional<std::string> ReplaceWordAt(const std::string& text, const TextPlace& place,
                                         const std::string& replacement);
// text with word inserted before, or after, the word at place, one blank apart from it.
std::optional<std::string> InsertWordBefore(const std::string& text, const TextPlace& place, const std::string& word);
std::optional<std::string> InsertWordAfter(const std::string& text, const TextPlace& place, const std::string& word);
// text without the word at place and the blanks before it.
std::optional<std::string> RemoveWordAt(const std::string& text, const TextPlace& place);
