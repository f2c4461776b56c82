// Series, ranges, autoscaling and the value-to-pixel mapping of a chart.
#include "ui/core/ChartData.h"

#include <gtest/gtest.h>

// The flags 1, 2 and 4 name the x, left and right axis. 8 and 16 only modify the left and the
// right one, making its range symmetric about zero.
TEST(ChartData, AutoScaleFitsTheNamedAxes)
{
    ChartData chart;
    const int left = chart.InsertSeries(-1, L"left", 3, 0, 0, false, 0);
    const int right = chart.InsertSeries(-1, L"right", 2, 0, 0, false, 1);
    chart.SetPoint(left, 0, 100.0, -3.0);
    chart.SetPoint(left, 1, 200.0, 5.0);
    chart.SetPoint(left, 2, 300.0, 1.0);
    chart.SetPoint(right, 0, 50.0, 2.0);
    chart.SetPoint(right, 1, 250.0, -7.0);

    bool changed = false;
    // Modifiers without an axis scale nothing, hence false.
    EXPECT_FALSE(chart.AutoScale(8 | 16, changed));
    EXPECT_TRUE(chart.AutoScale(2 | 8, changed));
    EXPECT_TRUE(changed);
    // The values run from -3 to 5; the larger magnitude, 5, is used for both ends.
    EXPECT_EQ(chart.left.minimum, -5.0);
    EXPECT_EQ(chart.left.maximum, 5.0);
    EXPECT_EQ(chart.x.maximum, 0.0); // not named
    EXPECT_TRUE(chart.AutoScale(1 | 2 | 4 | 16, changed));
    EXPECT_EQ(chart.x.minimum, 50.0);
    EXPECT_EQ(chart.x.maximum, 300.0);
    // Without the 8 the left axis returns to its plain minimum, while the 16 widens the right
    // values -7 to 2 into -7 to 7.
    EXPECT_EQ(chart.left.minimum, -3.0);
    EXPECT_EQ(chart.right.minimum, -7.0);
    EXPECT_EQ(chart.right.maximum, 7.0);

    chart.ClearSeries();
    // Naming an axis is enough for true, even if no series is left to scale by.
    EXPECT_TRUE(chart.AutoScale(7, changed));
    for (const ChartAxis* axis : {&chart.x, &chart.left, &chart.right}) {
        EXPECT_EQ(axis->minimum, 0.0);
        EXPECT_EQ(axis->maximum, 0.0);
    }
}

TEST(ChartData, GapsAreLeftOutOfTheScaleOnlyInSeriesWithGaps)
{
    for (bool gaps : {true, false}) {
        ChartData chart;
        const int s = chart.InsertSeries(-1, L"", 4, 0, 0, gaps, 0);
        chart.SetPoint(s, 0, 0.0, 10.0);
        chart.SetPoint(s, 1, 1.0, ChartNoValue);
        chart.SetPoint(s, 2, 2.0, ChartNoValue);
        chart.SetPoint(s, 3, 3.0, 20.0);
        bool changed = false;
        chart.AutoScale(7, changed);
        EXPECT_EQ(chart.left.minimum, gaps ? 10.0 : ChartNoValue) << gaps;
        // The x values of the gap points are real, so x is fitted alike in both cases.
        EXPECT_EQ(chart.x.maximum, 3.0);
    }
}

TEST(ChartData, SeriesIndicesAndPoints)
{
    ChartData chart;
    EXPECT_EQ(chart.InsertSeries(-1, L"a", 1, 0, 0, false, 0), 0);
    // Both -1 and a position past the end append. The insertion at 0 then moves the others up,
    // giving the order c, a, b.
    EXPECT_EQ(chart.InsertSeries(5, L"b", 2, 0, 0, false, 0), 1);
    EXPECT_EQ(chart.InsertSeries(0, L"c", 3, 0, 0, false, 0), 0);
    EXPECT_EQ(chart.GetSeries(1)->name, L"a");
    EXPECT_EQ(chart.GetPointCount(0), 3u);
    EXPECT_EQ(chart.GetPointCount(3), 0u);
    EXPECT_EQ(chart.GetPointCount(-1), 0u);
    EXPECT_FALSE(chart.SetPoint(0, 3, 1.0, 1.0));
    EXPECT_FALSE(chart.SetPoint(3, 0, 1.0, 1.0));
    EXPECT_FALSE(chart.SetPointCount(-1, 4));
    // Growing the series makes index 4 usable, which was beyond its three points before.
    EXPECT_TRUE(chart.SetPointCount(0, 5));
    EXPECT_TRUE(chart.SetPoint(0, 4, 1.0, 2.0));
}

TEST(ChartData, RangesAreStoredInOrderAndReportChanges)
{
    ChartData chart;
    EXPECT_TRUE(chart.SetRange(chart.x, 10.0, 2.0));
    EXPECT_EQ(chart.x.minimum, 2.0);
    EXPECT_EQ(chart.x.maximum, 10.0);
    EXPECT_FALSE(chart.SetRange(chart.x, 2.0, 10.0));
    // A change at one end is enough to count as a change.
    EXPECT_TRUE(chart.SetRange(chart.x, 2.0, 11.0));
}

// A scale takes the two values, the two pixel ends and a flag that reverses the direction. 500 of
// 0 to 1000 falls halfway between 10 and 110, at 60; reversed, the minimum lands on the far end,
// 200. A zero range has no slope, so it can place its minimum but not 3.5.
TEST(ChartScale, MapsValuesAndPlacesOnlyTheMinimumOfAZeroRange)
{
    const ChartScale across(0.0, 1000.0, 10, 110, false);
    const ChartScale up(-5.0, 5.0, 0, 200, true);
    const ChartScale flat(3.0, 3.0, 10, 110, false);
    double p = 0.0;
    ASSERT_TRUE(across.Map(500.0, p));
    EXPECT_DOUBLE_EQ(p, 60.0);
    ASSERT_TRUE(up.Map(-5.0, p));
    EXPECT_DOUBLE_EQ(p, 200.0);
    ASSERT_TRUE(up.Map(0.0, p));
    EXPECT_DOUBLE_EQ(p, 100.0);
    ASSERT_TRUE(flat.Map(3.0, p));
    EXPECT_DOUBLE_EQ(p, 10.0);
    EXPECT_FALSE(flat.Map(3.5, p));
}
