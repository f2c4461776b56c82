#pragma once

#include "platform/core/Geometry.h"

// Where a tip window with a pointer goes around the cursor. Directions: a
// side (0x00 pointer on the top edge, the tip below the cursor; 0x10 on the
// bottom edge, the tip above; 0x20 on the left edge, the tip to the right;
// 0x30 on the right edge, the tip to the left) plus the pointer's position
// along that edge (0 near the start, 1 near the end, 2 centred).
struct TipPlacement {
    int direction = 0x10;
    // The pointer's tip in window coordinates; the window goes to the
    // cursor less the anchor.
    Point anchor{};
    // The window with the pointer, before any shadow.
    Size window{};
};

// Turns the preferred direction into the one that fits on the desktop and
// computes the anchor. body: the tip's body size; pointerLength and
// pointerDistance: the pointer's length and its distance from the body's
// corner; cursor and desktop in screen pixels. A direction outside the
// twelve valid ones is taken as 0x10.
TipPlacement PlaceTip(int direction, Point cursor, Size body, int pointerLength, int pointerDistance,
                      const Rect& desktop);

// Whether a value is one of the twelve directions.
bool IsTipDirection(int direction);
