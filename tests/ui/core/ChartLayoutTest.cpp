// Layout passes of a chart: legend placement, minimum sizes, y titles that
// raise the plot, scroll bars, and the areas drawn from a layout.
#include "ui/core/ChartLayout.h"

#include <gtest/gtest.h>

namespace {

// Gives each character 6 by 12 pixels, so expected sizes can be worked out by hand and do not
// depend on fonts. A line break counts as a character: the first series name is 13 long and
// measures 78 by 12.
ChartTextSize Measure(const std::wstring& text)
{
    return {static_cast<int>(text.size()) * 6, 12};
}

// The input points at the axes held in the same object, so a test can change an axis after
// construction and the layout sees it. A copy would still point at the axes of the original.
struct Fixture {
    ChartAxis x, left, right;
    ChartLayoutInput input;

    Fixture(int width, int height)
    {
        x.maximum = 10000.0;
        x.scale = 0.001;
        x.title = L"km";
        left.minimum = 100.0;
        left.maximum = 600.0;
        left.title = L"m";
        right.minimum = -10.0;
        right.maximum = 10.0;
        input.width = width;
        input.height = height;
        input.x = &x;
        input.left = &left;
        input.right = &right;
        input.measure = Measure;
        input.title = L"Elevation";
        // The second series has no name and should add nothing to the legend.
        input.seriesNames = {L"Track 1\n10 km", L""};
        input.hScrollHeight = 16;
        input.vScrollWidth = 16;
    }
};

} // namespace

TEST(ChartLayout, LegendGoesRightOfWideAndBelowTallCharts)
{
    Fixture wide(800, 200);
    const ChartLayout a = CalcChartLayout(wide.input);
    EXPECT_TRUE(a.legendRight);
    EXPECT_FALSE(a.legendBelow);

    Fixture tall(200, 800);
    const ChartLayout b = CalcChartLayout(tall.input);
    EXPECT_TRUE(b.legendBelow);
    EXPECT_FALSE(b.legendRight);

    // The legend of the one named series: its name, three insets, the line
    // and the gap to the plot.
    EXPECT_EQ(a.legendWidth, 13 * 6 + 9 + 20 + 5);
    // One line of text and an inset of 3 above and below it.
    EXPECT_EQ(a.legendHeight, 12 + 6);
    // Both fill the rectangle exactly.
    EXPECT_EQ(a.totalWidth, 800);
    EXPECT_EQ(a.totalHeight, 200);
    EXPECT_EQ(b.totalWidth, 200);
    EXPECT_EQ(b.totalHeight, 800);
}

TEST(ChartLayout, UnnamedSeriesTakeNoLegendRoom)
{
    Fixture f(800, 200);
    f.input.seriesNames = {L"", L""};
    const ChartLayout layout = CalcChartLayout(f.input);
    EXPECT_FALSE(layout.legendRight);
    EXPECT_FALSE(layout.legendBelow);
    EXPECT_EQ(layout.legendWidth, 0);
    Fixture named(800, 200);
    // The plot gains exactly the legend's width, which includes the gap between them.
    EXPECT_EQ(layout.plotWidth, CalcChartLayout(named.input).plotWidth + CalcChartLayout(named.input).legendWidth);
}

TEST(ChartLayout, PlotTakesTheRestAndTheColumnsFitTheirLabels)
{
    Fixture f(800, 300);
    f.input.labelFlags = 7;
    const ChartLayout layout = CalcChartLayout(f.input);
    // Left column: widest label "600" plus the label insets, the gap, the
    // major tick and the title "m".
    EXPECT_EQ(layout.leftColumnWidth, 18 + 6 + 2 + 6 + 6);
    // The title line and the gap of 5 below it.
    EXPECT_EQ(layout.titleHeight, 12 + 5);
    EXPECT_EQ(layout.xBandHeight, 6 + 12 + 12 + 2);
    EXPECT_EQ(layout.plotInsetX, 3);
    EXPECT_EQ(layout.plotInsetY, 6);
    // The height less a border of 5 at top and bottom, the title's 17 and the x band's 32 leaves
    // 241.
    EXPECT_EQ(layout.plotHeight, 300 - 10 - 17 - 32);
    // The parts and the two side borders of 5 add up to the full width, with no pixel lost or
    // counted twice.
    EXPECT_EQ(layout.leftColumnWidth + layout.rightColumnWidth + layout.plotWidth + layout.legendWidth + 10, 800);
    ASSERT_FALSE(layout.xTicks.ticks.empty());
    EXPECT_EQ(layout.xTicks.ticks.front().text, L"0.0");
    EXPECT_FALSE(layout.hScroll);
    EXPECT_FALSE(layout.vScroll);
}

TEST(ChartLayout, TallYTitlesRaiseThePlot)
{
    for (bool rightSide : {false, true}) {
        // At this height the title, the x band and the borders would leave the plot a single
        // pixel, 60 - 10 - 17 - 32, so its height of 90 can come only from the axis title.
        Fixture f(800, 60);
        f.input.labelFlags = 7;
        f.input.withoutScrollBars = true;
        ChartAxis& axis = rightSide ? f.right : f.left;
        axis.title = L"%";
        // Makes the "%" title alone 90 pixels high; other texts keep the usual size.
        f.input.measure = [](const std::wstring& text) {
            return text == L"%" ? ChartTextSize{6, 90} : ChartTextSize{static_cast<int>(text.size()) * 6, 12};
        };
        const ChartLayout layout = CalcChartLayout(f.input);
        EXPECT_EQ(layout.plotHeight, 90) << rightSide;
        EXPECT_EQ(rightSide ? layout.rightTitleHeight : layout.leftTitleHeight, 90);
    }
}

TEST(ChartLayout, SmallWindowsGetScrollBarsAndPrintingNever)
{
    struct Case {
        int width, height;
        bool without;
        bool h, v;
    } cases[] = {
        {800, 300, false, false, false},
        {60, 300, false, true, false},   // narrower than columns, minimum plot and legend
        {800, 30, false, false, true},   // lower than title, band and minimum plot
        {60, 30, false, true, true},
        {60, 30, true, false, false},    // a printed layout keeps its size
    };
    for (const Case& c : cases) {
        Fixture f(c.width, c.height);
        f.input.labelFlags = 7;
        // Overrides the need for bars: the last two cases have the same size and differ only in
        // this flag.
        f.input.withoutScrollBars = c.without;
        const ChartLayout layout = CalcChartLayout(f.input);
        EXPECT_EQ(layout.hScroll, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(layout.vScroll, c.v) << c.width << "x" << c.height;
        // A scroll bar takes room and can make the other one necessary, so the layout is repeated;
        // this bounds the repetition.
        EXPECT_LE(layout.passes, 10);
        if (c.h) {
            // A horizontal bar makes sense only if the content is wider than the window.
            EXPECT_GT(layout.totalWidth, c.width);
        }
    }
    // Enlarged again, the bars of the last layout go away.
    Fixture f(800, 300);
    // Describes a window of 800 by 300 that still shows both bars, which leave 784 by 284 inside.
    // The layout has to count that room as its own again, or the bars would never go away.
    f.input.hScroll = f.input.vScroll = true;
    f.input.width -= 16;
    f.input.height -= 16;
    const ChartLayout layout = CalcChartLayout(f.input);
    EXPECT_FALSE(layout.hScroll);
    EXPECT_FALSE(layout.vScroll);
    EXPECT_EQ(layout.totalWidth, 800);
    EXPECT_EQ(layout.totalHeight, 300);
}

TEST(ChartLayout, AreasFollowTheLayout)
{
    Fixture f(800, 300);
    f.input.labelFlags = 3;
    const ChartLayout layout = CalcChartLayout(f.input);
    // The rectangle is the 800 by 300 window less its border of 5.
    const ChartAreas areas = CalcChartAreas(layout, {5, 5, 795, 295}, {});
    EXPECT_EQ(areas.plot.left, 5 + layout.leftColumnWidth);
    EXPECT_EQ(areas.plot.top, 5 + layout.titleHeight);
    EXPECT_EQ(areas.plot.Width(), layout.plotWidth);
    EXPECT_EQ(areas.xBand.top, areas.plot.bottom + 2);
    // The band's height is counted from the plot's bottom edge, so it includes the 2 pixels left
    // free above the band.
    EXPECT_EQ(areas.xBand.bottom, areas.plot.bottom + layout.xBandHeight);
    EXPECT_EQ(areas.leftColumn.right, areas.plot.left - 2);
    EXPECT_EQ(areas.legend.right, 795);
    // The legend's width includes the gap of 5 to the plot, which is not part of the area drawn.
    EXPECT_EQ(areas.legend.left, 795 - layout.legendWidth + 5);
    EXPECT_EQ(areas.legend.top, areas.plot.top);
}

TEST(ChartLayout, MinimumLeftColumnWidensOnlyNarrowerColumns)
{
    for (int minimum : {0, 20, 80}) {
        Fixture f(800, 300);
        f.input.minLeftColumnWidth = minimum;
        const ChartLayout layout = CalcChartLayout(f.input);
        // The width the labels ask for, 18 + 6 + 2 + 6 + 6, is reported unchanged whatever the
        // minimum.
        EXPECT_EQ(layout.naturalLeftColumnWidth, 38);
        // A minimum of 20 has no effect on the natural 38, while 80 widens the column by 42.
        EXPECT_EQ(layout.leftColumnWidth, std::max(38, minimum));
        EXPECT_EQ(layout.totalWidth, 800); // the plot gives up what the column takes
    }
}
