#include "controls/core/MonitorMath.h"

#include <gtest/gtest.h>

TEST(MonitorMath, CenterAndClipKeepTheSize)
{
    const Rect area{0, 0, 1920, 1040};
    struct Case {
        Rect rect;
        Rect centred;
        Rect centredThenClipped;
    };
    const Case cases[] = {
        // Fits: centred, clipping changes nothing.
        {{5000, 5000, 5400, 5300}, {760, 370, 1160, 670}, {760, 370, 1160, 670}},
        // Odd difference: (1920 - 401) / 2 = 759.
        {{0, 0, 401, 301}, {759, 369, 1160, 670}, {759, 369, 1160, 670}},
        // Wider than the area: sticks out equally on both sides, then is
        // aligned to the left edge.
        {{0, 0, 2000, 300}, {-40, 370, 1960, 670}, {0, 370, 2000, 670}},
        // Taller too: aligned to the top edge.
        {{100, 100, 2101, 1201}, {-40, -30, 1961, 1071}, {0, 0, 2001, 1101}},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        CenterRectInArea(r, area);
        EXPECT_EQ(r, c.centred);
        ClipRectToArea(r, area);
        EXPECT_EQ(r, c.centredThenClipped);
    }
}

TEST(MonitorMath, ClipMovesIntoAnAreaAwayFromTheOrigin)
{
    // A second monitor to the left of the first, with a task bar at its top.
    const Rect area{-1280, 30, 0, 1024};
    Rect r{-100, 900, 300, 1200};
    ClipRectToArea(r, area);
    EXPECT_EQ(r, (Rect{-400, 724, 0, 1024}));
    r = {-3000, -50, -2900, 0};
    ClipRectToArea(r, area);
    EXPECT_EQ(r, (Rect{-1280, 30, -1180, 80}));
}

TEST(MonitorMath, NearestMonitor)
{
    const std::vector<Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // Most overlap wins.
    EXPECT_EQ(NearestMonitorToRect(monitors, {1800, 100, 2100, 300}), 1);
    EXPECT_EQ(NearestMonitorToRect(monitors, {1700, 100, 2000, 300}), 0);
    // On no monitor: the closest one.
    EXPECT_EQ(NearestMonitorToRect(monitors, {3300, 1100, 3400, 1200}), 1);
    EXPECT_EQ(NearestMonitorToRect(monitors, {-500, -500, -400, -400}), 0);
    EXPECT_EQ(NearestMonitorToPoint(monitors, {2500, 10}), 1);
    EXPECT_EQ(NearestMonitorToPoint(monitors, {1950, 1070}), 0); // below the shorter monitor, near the taller
    EXPECT_EQ(NearestMonitorToRect({}, {0, 0, 1, 1}), -1);
}

TEST(MonitorMath, TouchingAnyMonitor)
{
    const std::vector<Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // Mostly off-screen still counts.
    EXPECT_TRUE(RectTouchesAnyMonitor(monitors, {3199, 1023, 4000, 2000}));
    EXPECT_FALSE(RectTouchesAnyMonitor(monitors, {3200, 0, 4000, 100}));  // right edge is outside
    EXPECT_FALSE(RectTouchesAnyMonitor(monitors, {2000, 1024, 2100, 1100})); // under the second, beside the first
    EXPECT_FALSE(RectTouchesAnyMonitor({}, {0, 0, 10, 10}));
}
