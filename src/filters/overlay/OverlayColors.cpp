/*
 * Translates between overlay colour codes and colours by searching one table from the top, in both
 * directions.
 */
#include "filters/overlay/OverlayColors.h"

#include "geo/model/Route.h"

// Red sits in the lowest byte, so 0x0000FF is red. Keep row 5 before row 7, since both are black.
const std::array<OverlayColorCode, 9> OverlayColorCodes = {{
    {1, 0x0000FF},
    {2, 0x00FF00},
    {3, 0xFF0000},
    {4, 0x00FFFF},
    {5, 0x000000},
    {6, 0xFFFFFF},
    {7, 0x000000},
    {8, 0xFF00FF},
    {9, 0xFFFF00},
}};

COLORREF OverlayCodeToColor(int code)
{
    for (const auto& row : OverlayColorCodes) {
        if (row.code == code)
            return row.colour;
    }
    return DefaultItemColour;
}

int ColorToOverlayCode(COLORREF colour, int fallback)
{
    if (colour == DefaultItemColour)
        return fallback;
    for (const auto& row : OverlayColorCodes) {
        if (row.colour == colour)
            return row.code;
    }
    return fallback;
}
