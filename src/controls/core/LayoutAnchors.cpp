/*
 * Turns percentage anchors into pixel points, records how far a control's corners lie from those
 * points, and adds the distances back for a new client size. AnchorRect has to be given the client
 * size its rectangle was laid out for; PlaceAnchored then needs nothing but that record and the
 * new size. MapDialogRect stands apart and converts dialog units.
 */
#include "controls/core/LayoutAnchors.h"

#include <cstdint>

namespace {

// extent * percent / 100 in 64 bits, so that no anchor can overflow.
int Percent(int extent, int percent)
{
    return static_cast<int>(static_cast<std::int64_t>(extent) * percent / 100);
}

// value * numerator / denominator rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // The division truncates, so half is added on the side of the sign: 5 * 7 / 4 gives (35 + 2) /
    // 4 = 9, and -5 gives (-35 - 2) / 4 = -9.
    const std::int64_t scaled = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(scaled);
}

} // namespace

Point AnchorPoint(Anchor anchor, int width, int height)
{
    return {Percent(width, anchor.x), Percent(height, anchor.y)};
}

AnchoredPlacement AnchorRect(const Rect& rect, int width, int height, Anchor topLeft, Anchor bottomRight)
{
    // The -1 in AnchorNone is a marker, not a percentage, so it is replaced before any point is
    // computed from it.
    if (bottomRight == AnchorNone)
        bottomRight = topLeft;
    const Point tl = AnchorPoint(topLeft, width, height);
    const Point br = AnchorPoint(bottomRight, width, height);
    AnchoredPlacement placement;
    placement.topLeft = topLeft;
    placement.topLeftMargin = {rect.left - tl.x, rect.top - tl.y};
    placement.bottomRight = bottomRight;
    placement.bottomRightMargin = {rect.right - br.x, rect.bottom - br.y};
    return placement;
}

Rect PlaceAnchored(const AnchoredPlacement& placement, int width, int height)
{
    const Point tl = AnchorPoint(placement.topLeft, width, height);
    const Point br = AnchorPoint(placement.bottomRight, width, height);
    // A control from 10 to 90 in a width of 100, anchored at 0 and 100 percent, has margins 10 and
    // -10; at width 150 it spans 10 to 140.
    return Rect{tl.x + placement.topLeftMargin.x, tl.y + placement.topLeftMargin.y,
                br.x + placement.bottomRightMargin.x, br.y + placement.bottomRightMargin.y};
}

Rect MapDialogRect(int x, int y, int cx, int cy, Size base)
{
    // The right edge is scaled as x + cx, not as left plus a scaled width, so controls that meet
    // in dialog units also meet in pixels.
    return Rect{ScaleRounded(x, base.cx, 4), ScaleRounded(y, base.cy, 8), ScaleRounded(x + cx, base.cx, 4),
                ScaleRounded(y + cy, base.cy, 8)};
}
