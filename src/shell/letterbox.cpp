#include "shell/letterbox.h"

#include <GL/gl.h>

#include "data/convert.h"

LetterboxBand LetterboxLowerBar(int32_t windowHeight) { return {0, RoundHalfEven(0.2 * windowHeight)}; }

LetterboxBand LetterboxUpperBar(int32_t windowHeight) {
  return {RoundHalfEven(0.8 * windowHeight), RoundHalfEven(0.2 * windowHeight)};
}

LetterboxBand LetterboxPicture(int32_t windowHeight) {
  return {RoundHalfEven(0.2 * windowHeight), RoundHalfEven(0.6 * windowHeight)};
}

void ScissorToBand(LetterboxBand band, int32_t windowWidth) { glScissor(0, band.y, windowWidth, band.height); }
