#pragma once

#include "platform/core/Colour.h"

#include <array>
#include <cstdint>

// One colour code of the overlay files and the colour it stands for.
struct OverlayColorCode {
    int code;
    COLORREF colour;
};

// The nine colour codes of the overlay formats: 1 red, 2 green, 3 blue,
// 4 yellow, 5 black, 6 white, 7 black, 8 magenta, 9 cyan.
extern const std::array<OverlayColorCode, 9> OverlayColorCodes;

// The colour of the first row with the code; the default item colour
// (0xFF000000) for any other code.
COLORREF OverlayCodeToColor(int code);

// The code of the first row with the colour (black gives 5); the fallback for
// the default item colour and for a colour without a code.
int ColorToOverlayCode(COLORREF colour, int fallback);
