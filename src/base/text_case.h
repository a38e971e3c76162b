// Upper-casing as the data files and the timeline compare names: the letters a to z become A to Z
// and every other byte stays as it is, whatever the locale, so that names with bytes above 127
// match the same way on every machine.
#pragma once

#include <string>

void UpperCaseLetters(std::string& text);
std::string UpperCased(std::string text);
inline char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
