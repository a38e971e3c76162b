// Numbers the whole engine agrees on. Pi has the ten decimals the data formats were made with, so
// angles computed here match the ones the tools and stored files assume.
#pragma once

constexpr double kPi = 3.1415926536;
// For the maths that stays in 32-bit floats to match stored data bit for bit.
constexpr float kPiFloat = static_cast<float>(kPi);
