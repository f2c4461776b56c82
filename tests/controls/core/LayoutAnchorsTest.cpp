#include "controls/core/LayoutAnchors.h"

#include <gtest/gtest.h>

TEST(LayoutAnchors, ControlMovesWithItsAnchorPointsComputedFromTheWholeSize)
{
    // A 40x20 control at (100, 10) in a 300x200 client area.
    const Rect designed{100, 10, 140, 30};
    struct Case {
        Anchor topLeft;
        Anchor bottomRight;
        int width;
        int height;
        Rect expected;
    };
    const Case cases[] = {
        // Fixed to the top-left corner: nothing moves.
        {AnchorTopLeft, AnchorTopLeft, 500, 400, {100, 10, 140, 30}},
        // Stretched: grows by exactly the change of the client size.
        {AnchorTopLeft, AnchorBottomRight, 371, 243, {100, 10, 211, 73}},
        // Kept at the bottom right: moves by the whole change.
        {AnchorBottomRight, AnchorNone, 371, 243, {171, 53, 211, 73}},
        // x = 50: 301 * 50 / 100 - 300 * 50 / 100 = 150 - 150, the odd pixel is not enough.
        {AnchorTopCenter, AnchorNone, 301, 200, {100, 10, 140, 30}},
        // 302: 151 - 150, one pixel.
        {AnchorTopCenter, AnchorNone, 302, 200, {101, 10, 141, 30}},
        // 399: 199 - 150.
        {AnchorTopCenter, AnchorNone, 399, 200, {149, 10, 189, 30}},
        // Shrinking truncates toward zero too: 299 * 50 / 100 = 149.
        {AnchorTopCenter, AnchorNone, 299, 200, {99, 10, 139, 30}},
        // Left edge at 0 %, right edge at 50 %: only the width changes.
        {AnchorTopLeft, AnchorTopCenter, 401, 200, {100, 10, 190, 30}},
        // Any percentage may be used: 25 % of 1000 - 25 % of 300 = 250 - 75.
        {Anchor{25, 75}, AnchorNone, 1000, 400, {275, 160, 315, 180}},
    };
    for (const Case& c : cases) {
        const AnchoredPlacement p = AnchorRect(designed, 300, 200, c.topLeft, c.bottomRight);
        EXPECT_EQ(PlaceAnchored(p, c.width, c.height), c.expected)
            << "anchors (" << c.topLeft.x << "," << c.topLeft.y << ")-(" << c.bottomRight.x << ","
            << c.bottomRight.y << ") at " << c.width << "x" << c.height;
        // At the anchoring size the control stays where it was.
        EXPECT_EQ(PlaceAnchored(p, 300, 200), designed);
    }
}

TEST(LayoutAnchors, AnchorNoneKeepsTheSize)
{
    const AnchoredPlacement p = AnchorRect(Rect{10, 20, 60, 45}, 200, 100, AnchorBottomCenter, AnchorNone);
    EXPECT_EQ(p.bottomRight, AnchorBottomCenter); // never stored as AnchorNone
    const Rect r = PlaceAnchored(p, 517, 333);
    EXPECT_EQ(r.Width(), 50);
    EXPECT_EQ(r.Height(), 25);
}

TEST(LayoutAnchors, DialogUnitsScaleByQuarterAndEighthOfTheBaseUnits)
{
    // Base units 6 x 13: 7 units are 10.5 -> 11 pixels across, 7 units are 11.375 -> 11 down.
    EXPECT_EQ(MapDialogRect(7, 7, 186, 17, Size{6, 13}), (Rect{11, 11, 290, 39}));
    EXPECT_EQ(MapDialogRect(0, 0, 200, 65, Size{6, 13}), (Rect{0, 0, 300, 106}));
    EXPECT_EQ(MapDialogRect(0, 0, 0, 0, Size{6, 13}), (Rect{}));
}
