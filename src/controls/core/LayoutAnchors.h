#pragma once

#include "platform/core/Geometry.h"

// The arithmetic of anchored layouts. A control is tied to its window by two
// anchor points, one for its top-left and one for its bottom-right corner,
// each a percentage of the window's client width and height. The distances
// from the corners to their points (the margins) are taken once, when the
// control is anchored, and kept on every resize.

struct Anchor {
    int x = 0; // percent of the client width
    int y = 0; // percent of the client height

    friend bool operator==(const Anchor&, const Anchor&) = default;
};

inline constexpr Anchor AnchorTopLeft{0, 0};
inline constexpr Anchor AnchorTopCenter{50, 0};
inline constexpr Anchor AnchorTopRight{100, 0};
inline constexpr Anchor AnchorMiddleLeft{0, 50};
inline constexpr Anchor AnchorMiddleCenter{50, 50};
inline constexpr Anchor AnchorMiddleRight{100, 50};
inline constexpr Anchor AnchorBottomLeft{0, 100};
inline constexpr Anchor AnchorBottomCenter{50, 100};
inline constexpr Anchor AnchorBottomRight{100, 100};
// Only as the bottom-right anchor: the same point as the top-left anchor, so
// the control keeps its size and only moves.
inline constexpr Anchor AnchorNone{-1, -1};

// The anchor point for a client area of width by height, relative to its
// top-left corner: width * x / 100 and height * y / 100, truncated toward zero.
Point AnchorPoint(Anchor anchor, int width, int height);

// One anchored control: its anchors and the margins of its corners.
struct AnchoredPlacement {
    Anchor topLeft;
    Point topLeftMargin;
    Anchor bottomRight; // never AnchorNone
    Point bottomRightMargin;
};

// Anchors a control with the rectangle rect in a client area of width by
// height (rect relative to the area's top-left corner). AnchorNone as the
// bottom-right anchor means the top-left anchor.
AnchoredPlacement AnchorRect(const Rect& rect, int width, int height, Anchor topLeft, Anchor bottomRight);

// Where the control belongs in a client area of width by height; each corner
// is computed from the whole size, so a series of resizes ends where one
// resize to the final size ends.
Rect PlaceAnchored(const AnchoredPlacement& placement, int width, int height);

// Dialog units to pixels for the base units of a dialog's font (average
// character width and character height): x-coordinates scale by base.cx / 4,
// y-coordinates by base.cy / 8, each rounded to the nearest pixel. The rect
// is given as left, top, width and height in dialog units.
Rect MapDialogRect(int x, int y, int cx, int cy, Size base);
