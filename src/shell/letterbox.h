// The letterbox of full-screen play: black bars of a fifth of the window's height below and above
// a picture of three fifths. The one place that knows these fractions.
#pragma once

#include <cstdint>

struct LetterboxBand {
  int32_t y = 0;
  int32_t height = 0;
};

LetterboxBand LetterboxLowerBar(int32_t windowHeight);
LetterboxBand LetterboxUpperBar(int32_t windowHeight);
LetterboxBand LetterboxPicture(int32_t windowHeight);

// glScissor to the band over the whole window width.
void ScissorToBand(LetterboxBand band, int32_t windowWidth);
