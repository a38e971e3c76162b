// Doubles in the text form: every double has a text that reads back to its 64 bits.
#pragma once

#include <string>

// Doubles compared as the bytes they become: -0 is not 0, and a NaN equals its own bits.
bool SameBits(double a, double b);
// The shortest decimal that reads back to value; "inf", "-inf", "nan" and "-nan" for the usual
// quiet NaNs, "nan(0x...)" with all 64 bits for other NaNs.
std::string FormatDouble(double value);
// Reads what FormatDouble writes and any decimal; false with problem otherwise.
bool ParseDouble(const std::string& word, double& value, std::string& problem);
