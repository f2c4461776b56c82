/*
 * Pins the byte order of packed colours and the half-open edges of rectangles, the colour packing
 * at compile time, so a wrong constant stops the build.
 */
#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

TEST(Colour, LowByteIsRed)
{
    constexpr COLORREF red = MakeColour(0xFF, 0, 0);
    static_assert(red == 0x0000FF);
    static_assert(MakeColour(0, 0, 0xFF) == 0xFF0000);
    // Red fills the lowest byte and blue the third, so the arguments read back to front in the hex
    // value.
    static_assert(MakeColour(0x12, 0x34, 0x56) == 0x563412);
    EXPECT_EQ(RedOf(0x563412), 0x12);
    EXPECT_EQ(GreenOf(0x563412), 0x34);
    EXPECT_EQ(BlueOf(0x563412), 0x56);
    // The high byte (used as "default colour" marker) is not part of any channel.
    EXPECT_EQ(BlueOf(0xFF000000), 0);
}

TEST(Rect, RightAndBottomEdgesAreOutside)
{
    Rect r{10, 20, 30, 60};
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({29, 59}));
    EXPECT_FALSE(r.Contains({30, 59}));
    EXPECT_FALSE(r.Contains({29, 60}));
    EXPECT_TRUE((Rect{5, 5, 5, 9}).IsEmpty());

    Rect a{0, 0, 10, 10};
    EXPECT_EQ(a.Intersected({5, 5, 20, 20}), (Rect{5, 5, 10, 10}));
    // Touching edges do not overlap.
    EXPECT_TRUE(a.Intersected({10, 0, 20, 10}).IsEmpty());

    Rect moved = a;
    moved.Offset(3, -2);
    EXPECT_EQ(moved, (Rect{3, -2, 13, 8}));
    // Each edge moves outwards: left 3 - 1 = 2, right 13 + 1 = 14, so the width grows by twice the
    // argument.
    moved.Inflate(1, 2);
    EXPECT_EQ(moved, (Rect{2, -4, 14, 10}));
}
