#include "mapview/core/AddressSpace.h"
#include "mapview/core/CoordinateBox.h"
#include "mapview/core/MapNavigation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(MapNavigation, ScrollToShowLeavesAMarginInsideTheCrossedEdge)
{
    struct Case {
        Point p;
        Rect r;
        bool scrolls;
        int dx;
        int dy;
    };
    const Case cases[] = {
        {{500, 250}, {0, 0, 1000, 500}, false, 0, 0},     // inside: nothing moves
        {{0, 0}, {0, 0, 1000, 500}, false, 0, 0},         // the top left pixel is inside
        {{1010, 250}, {0, 0, 1000, 500}, true, 110, 0},   // 10 right: ends 100 inside
        {{1000, 250}, {0, 0, 1000, 500}, true, 100, 0},   // the right edge is outside
        {{-1, 250}, {0, 0, 1000, 500}, true, -101, 0},
        {{160, 250}, {0, 0, 150, 500}, true, 85, 0},      // narrow view: half the width
        {{1010, 510}, {0, 0, 1000, 500}, true, 110, 110}, // a corner: both
        {{500, -20}, {0, 0, 1000, 150}, true, 0, -95},    // low view: half the height
    };
    for (const Case& c : cases) {
        int dx = -7;
        int dy = -7;
        EXPECT_EQ(ScrollToShow(c.p, c.r, &dx, &dy), c.scrolls) << c.p.x << "," << c.p.y;
        EXPECT_EQ(dx, c.dx) << c.p.x << "," << c.p.y;
        EXPECT_EQ(dy, c.dy) << c.p.x << "," << c.p.y;
    }
}

TEST(MapNavigation, ArrowKeysScrollFiftyPixelsUnlessOppositeKeysAreHeld)
{
    struct Case {
        bool left, right, up, down;
        bool scrolls;
        int dx, dy;
    };
    const Case cases[] = {
        {true, false, false, false, true, -50, 0},  {false, true, false, false, true, 50, 0},
        {false, false, true, false, true, 0, -50},  {false, false, false, true, true, 0, 50},
        {true, false, true, false, true, -50, -50}, // diagonal
        {true, true, false, false, false, 0, 0},    // left and right cancel
        {true, false, true, true, false, 0, 0},     // up and down cancel the whole move
        {false, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        int dx = 1;
        int dy = 1;
        EXPECT_EQ(ArrowKeyScroll(c.left, c.right, c.up, c.down, &dx, &dy), c.scrolls);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}

TEST(MapNavigation, MovedBeyondCountsOnlyPixelsPastTheThreshold)
{
    const Point start{100, 100};
    EXPECT_FALSE(MovedBeyond(start, {102, 98}, 2));
    EXPECT_TRUE(MovedBeyond(start, {103, 100}, 2));
    EXPECT_TRUE(MovedBeyond(start, {100, 97}, 2));
    EXPECT_EQ(MulDiv(-1000, 8, 10), -800);
    EXPECT_EQ(MulDiv(999, 8, 10), 799); // 799.2
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);    // halves away from zero
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

TEST(MapNavigation, WheelSumsSmallDeltasToWholeNotches)
{
    WheelAccumulator wheel;
    EXPECT_EQ(wheel.Add(120), -1); // a notch away from the user zooms in one step
    EXPECT_EQ(wheel.Add(-240), 2);

    // A touch pad: nothing until 120 have come together.
    EXPECT_EQ(wheel.Add(30), 0);
    EXPECT_EQ(wheel.Add(30), 0);
    EXPECT_EQ(wheel.Add(30), 0);
    EXPECT_EQ(wheel.Add(30), -1);
    EXPECT_EQ(wheel.Pending(), 0);

    // A turn back drops what was summed the other way.
    EXPECT_EQ(wheel.Add(90), 0);
    EXPECT_EQ(wheel.Add(-60), 0);
    EXPECT_EQ(wheel.Add(-60), 1);
    EXPECT_EQ(wheel.Add(250), -2);
    EXPECT_EQ(wheel.Pending(), 10);
}

TEST(MapNavigation, ButtonKeyFiresWhenAllItsKeysAreHeld)
{
    const std::uint16_t Q = 'Q';
    const std::uint16_t Ctrl = 0x11;
    const std::uint16_t Shift = 0x10;
    const ButtonKeyBinding ctrlQ{(std::uint32_t{0x08} << 16) | Q};
    const ButtonKeyBinding plainQ{Q};
    struct Case {
        const ButtonKeyBinding* binding;
        std::uint16_t pressed;
        std::set<std::uint16_t> held;
        bool down;
    };
    const Case cases[] = {
        {&ctrlQ, Q, {Ctrl}, true},         // Q pressed while Ctrl is held
        {&ctrlQ, Ctrl, {Q}, true},         // Ctrl pressed while Q is held
        {&ctrlQ, Q, {}, false},            // Ctrl missing
        {&ctrlQ, Shift, {Q, Ctrl}, false}, // not one of its keys
        {&plainQ, Q, {}, true},
        {&plainQ, 'W', {Q}, false},
        {&plainQ, 0, {Q}, false},
    };
    for (const Case& c : cases) {
        auto held = [&](std::uint16_t key) { return c.held.count(key) != 0; };
        EXPECT_EQ(c.binding->IsDown(c.pressed, held), c.down) << c.pressed;
    }
    EXPECT_FALSE(ButtonKeyBinding{}.IsDown(Q, [](std::uint16_t) { return true; }));
}

TEST(CoordinateBox, TextIsTheSameWhicheverWayTheBoxWasDragged)
{
    const wchar_t* expected = L"BOX: 22.457882,-44.915764, -22.457882,44.915764";
    EXPECT_EQ(FormatCoordinatesBox(-44.915764, 22.457882, 44.915764, -22.457882), expected);
    EXPECT_EQ(FormatCoordinatesBox(44.915764, -22.457882, -44.915764, 22.457882), expected);
    EXPECT_EQ(FormatCoordinatesBox(44.915764, 22.457882, -44.915764, -22.457882), expected);
    EXPECT_EQ(FormatCoordinatesBox(1.0, 2.0, 1.0, 2.0), L"BOX: 2.000000,1.000000, 2.000000,1.000000");
}

TEST(AddressSpace, BudgetIsTheLimitLessWhatIsMapped)
{
    struct Case {
        std::uint64_t limit;
        std::uint64_t used;
        std::uint64_t mib;
    };
    const Case cases[] = {
        {std::uint64_t{4} << 30, std::uint64_t{1} << 30, 3072},   // 4 GiB limit, 1 GiB used
        {0, std::uint64_t{1} << 30, (std::uint64_t{1} << 27) - 1024}, // unlimited: 2^47 bytes
        {std::uint64_t{1} << 30, std::uint64_t{2} << 30, 0},     // more mapped than allowed
    };
    for (const Case& c : cases) {
        AddressSpaceBudget budget;
        budget.limit = [&] { return c.limit; };
        budget.used = [&] { return c.used; };
        EXPECT_EQ(budget.AvailableMiB(), c.mib) << c.limit;
    }
    // The process's own figures: something is mapped, and the rest is finite.
    EXPECT_GT(ProcessAddressSpaceUsed(), 0u);
    EXPECT_LE(AddressSpaceBudget{}.AvailableBytes(), AddressSpaceBudget::UnlimitedBytes);
}

} // namespace
