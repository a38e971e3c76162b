/*
 * Upper-cases ASCII letters in place, or on a copy, through UpperCaseLetter.
 */
#include "base/text_case.h"

void UpperCaseLetters(std::string& text) {
  for (char& c : text) c = UpperCaseLetter(c);
}

std::string UpperCased(std::string text) {
  UpperCaseLetters(text);
  return text;
}
