/*
 * Works out how large the parts of a chart are and where they lie. CalcChartLayout first measures
 * what does not depend on the plot size (title, legend, x band, least plot size), then repeats the
 * fitting of plot, tick columns and scroll bars until the bars agree with the space needed.
 * CalcChartYTicks supplies the ticks and the column width of a y axis inside that loop.
 * CalcChartAreas afterwards turns the finished sizes into rectangles; it measures nothing, so it
 * needs the same metrics.
 */
#include "ui/core/ChartLayout.h"

#include <algorithm>

namespace {

constexpr int MaxFittingPasses = 10;
constexpr int MaxTickTries = 10;
constexpr int MinPlotSize = 10;

ChartTextSize Measure(const ChartMeasureText& measure, const std::wstring& text)
{
    // Without a measuring function a text counts as 0 by 0, and the layout still works.
    return measure ? measure(text) : ChartTextSize{};
}

} // namespace

ChartTickList CalcChartYTicks(const ChartAxis& axis, int pixels, const ChartMetrics& metrics,
                              const ChartMeasureText& measure, int& columnWidth, int& titleHeight)
{
    ChartTickList list = CalcChartTicks(axis.TickAxis(), pixels, false, metrics.yLabelInsetX, metrics.yLabelInsetY,
                                        measure, axis.labelCallback);
    int widest = 0;
    for (const ChartTick& tick : list.ticks)
        widest = std::max(widest, tick.width);
    // The axis title stands beside the labels, so its width adds to the column. Labels up to 30
    // wide, a gap of 4, a tick of 5 and a title of 20 make 59.
    columnWidth = widest + metrics.yColumnGap + axis.majorTick;
    titleHeight = 0;
    if (!axis.title.empty()) {
        const ChartTextSize title = Measure(measure, axis.title);
        columnWidth += title.width;
        titleHeight = title.height;
    }
    return list;
}

ChartLayout CalcChartLayout(const ChartLayoutInput& in)
{
    const ChartMetrics& m = in.metrics;
    ChartLayout layout;
    // A blank axis stands in for one that was not given, so the code below needs no null checks.
    static const ChartAxis noAxis;
    const ChartAxis& xAxis = in.x ? *in.x : noAxis;
    const ChartAxis& leftAxis = in.left ? *in.left : noAxis;
    const ChartAxis& rightAxis = in.right ? *in.right : noAxis;

    int width = in.width;
    int height = in.height;

    layout.hasTitle = !in.title.empty();
    layout.xLabels = (in.labelFlags & ChartFlags::X) != 0;
    layout.leftLabels = (in.labelFlags & ChartFlags::Left) != 0;
    layout.rightLabels = (in.labelFlags & ChartFlags::Right) != 0;
    layout.xGrid = (in.gridFlags & ChartFlags::X) != 0;
    layout.leftGrid = (in.gridFlags & ChartFlags::Left) != 0;
    layout.rightGrid = (in.gridFlags & ChartFlags::Right) != 0;
    switch (in.legendPosition) {
    case ChartFlags::LegendAuto:
        // The legend goes where more room is left: to the right of a wide chart, below a tall or
        // square one.
        if (height - m.marginY < width - m.marginX)
            layout.legendRight = true;
        else
            layout.legendBelow = true;
        break;
    case ChartFlags::LegendRight: layout.legendRight = true; break;
    case ChartFlags::LegendBelow: layout.legendBelow = true; break;
    default: break;
    }
    // The given width and height are taken as the room left beside the bars showing now, because
    // the loop below gives a bar's size back when that bar goes.
    layout.hScroll = !in.withoutScrollBars && in.hScroll;
    layout.vScroll = !in.withoutScrollBars && in.vScroll;
    layout.plotInsetX = m.minPlotInsetX;
    layout.plotInsetY = m.minPlotInsetY;

    if (layout.hasTitle) {
        const ChartTextSize title = Measure(in.measure, in.title);
        layout.titleWidth = title.width;
        layout.titleHeight = title.height + m.titleGap;
    }

    if (layout.legendRight || layout.legendBelow) {
        int named = 0, widest = 0, heights = 0;
        for (const std::wstring& name : in.seriesNames) {
            if (name.empty())
                continue;
            const ChartTextSize size = Measure(in.measure, name);
            ++named;
            widest = std::max(widest, size.width);
            heights += size.height;
        }
        // With no named series there is nothing to list, so the legend is switched off and takes
        // no room.
        if (named == 0) {
            layout.legendRight = layout.legendBelow = false;
        } else {
            layout.legendHeight = heights + 2 * m.legendInsetY;
            layout.legendWidth = widest + 3 * m.legendInsetX + m.legendLine;
            // The gap to the plot is added just in the direction in which the legend lies from it.
            if (layout.legendRight)
                layout.legendWidth += m.legendGap;
            else
                layout.legendHeight += m.legendGap;
        }
    }

    const bool anyLabels = layout.xLabels || layout.leftLabels || layout.rightLabels;
    // One digit stands for the size of all labels here, as the real ones are not known before the
    // ticks are computed.
    const ChartTextSize digit = anyLabels ? Measure(in.measure, L"8") : ChartTextSize{};
    if (layout.xLabels)
        layout.plotInsetX = std::max(layout.plotInsetX, digit.width / 2);
    if (layout.leftLabels || layout.rightLabels)
        layout.plotInsetY = std::max(layout.plotInsetY, digit.height / 2);

    // The plot must hold its insets on both sides, and also the title and the legend along the
    // side they share with it. Where the window is smaller than this, the total grows past it and
    // a scroll bar is needed.
    int minPlotWidth = std::max(2 * layout.plotInsetX, MinPlotSize);
    int minPlotHeight = std::max(2 * layout.plotInsetY, MinPlotSize);
    minPlotWidth = std::max(minPlotWidth, layout.titleWidth);
    if (layout.legendBelow)
        minPlotWidth = std::max(minPlotWidth, layout.legendWidth);
    if (layout.legendRight)
        minPlotHeight = std::max(minPlotHeight, layout.legendHeight);

    int xTitleWidth = 0;
    if (layout.xLabels) {
        layout.xBandHeight = xAxis.majorTick + digit.height + 2 * m.xLabelInsetY + m.xBandGap;
        if (!xAxis.title.empty()) {
            const ChartTextSize title = Measure(in.measure, xAxis.title);
            layout.xBandHeight += title.height;
            xTitleWidth = title.width;
        }
    }

    // One scroll bar takes room that can make the other necessary. Say a chart needs at least 595
    // by 320 in 600 by 300, with bars of 16: pass one adds the vertical bar and leaves a width of
    // 584, pass two therefore adds the horizontal one, and pass three finds nothing to change. The
    // limit on passes ends the loop if the bars never settle.
    for (int pass = 0; pass < MaxFittingPasses; ++pass) {
        layout.passes = pass + 1;
        layout.plotWidth = minPlotWidth;
        layout.plotHeight = minPlotHeight;
        layout.xTitleWidth = xTitleWidth;
        const int legendBelowHeight = layout.legendBelow ? layout.legendHeight : 0;
        const int legendRightWidth = layout.legendRight ? layout.legendWidth : 0;

        const int freeHeight = height - 2 * m.marginY - layout.titleHeight - layout.xBandHeight - legendBelowHeight;
        if (layout.plotHeight < freeHeight)
            layout.plotHeight = freeHeight;

        layout.leftColumnWidth = layout.rightColumnWidth = 0;
        layout.leftTitleHeight = layout.rightTitleHeight = 0;
        layout.leftTicks = {};
        layout.rightTicks = {};
        // The ticks depend on the plot height, so they are computed again when an axis title makes
        // the plot taller. Growth for the right title also outdates the left ticks, which is why
        // both sides are in one loop.
        for (int tries = 0; tries < MaxTickTries; ++tries) {
            bool grown = false;
            if (layout.leftLabels) {
                layout.leftTicks = CalcChartYTicks(leftAxis, layout.plotHeight - 2 * layout.plotInsetY, m, in.measure,
                                                   layout.leftColumnWidth, layout.leftTitleHeight);
                if (layout.plotHeight < layout.leftTitleHeight) {
                    layout.plotHeight = layout.leftTitleHeight;
                    grown = true;
                }
            }
            if (layout.rightLabels) {
                layout.rightTicks = CalcChartYTicks(rightAxis, layout.plotHeight - 2 * layout.plotInsetY, m,
                                                    in.measure, layout.rightColumnWidth, layout.rightTitleHeight);
                if (layout.plotHeight < layout.rightTitleHeight) {
                    layout.plotHeight = layout.rightTitleHeight;
                    grown = true;
                }
            }
            if (!grown)
                break;
        }

        // The width the labels need by themselves is kept before the caller's minimum widens the
        // column.
        layout.naturalLeftColumnWidth = layout.leftColumnWidth;
        layout.leftColumnWidth = std::max(layout.leftColumnWidth, in.minLeftColumnWidth);
        const int freeWidth = width - 2 * m.marginX - layout.leftColumnWidth - layout.rightColumnWidth -
                              legendRightWidth;
        if (layout.plotWidth < freeWidth)
            layout.plotWidth = freeWidth;

        layout.xTicks = {};
        if (layout.xLabels) {
            // The x ticks come last because the plot width is known only after both y columns. A
            // long x title can still widen the plot here, and the title's width becomes that of
            // the plot.
            layout.plotWidth = layout.xTitleWidth = std::max(layout.plotWidth, layout.xTitleWidth);
            layout.xTicks = CalcChartTicks(xAxis.TickAxis(), layout.plotWidth - 2 * layout.plotInsetX, true,
                                           m.xLabelInsetX, m.xLabelInsetY, in.measure);
        }

        layout.totalWidth = layout.plotWidth + legendRightWidth + 2 * m.marginX + layout.rightColumnWidth +
                            layout.leftColumnWidth;
        layout.totalHeight = layout.plotHeight + legendBelowHeight + 2 * m.marginY + layout.titleHeight +
                             layout.xBandHeight;

        // Without scroll bars one pass is enough: the room never changes, and the totals may
        // exceed it.
        if (in.withoutScrollBars) {
            layout.hScroll = layout.vScroll = false;
            break;
        }
        const bool needH = width < layout.totalWidth;
        const bool needV = height < layout.totalHeight;
        if (needH == layout.hScroll && needV == layout.vScroll)
            break;
        // The room changes only when a bar appears or goes: a horizontal bar costs height, a
        // vertical one width.
        if (needH != layout.hScroll)
            height += needH ? -in.hScrollHeight : in.hScrollHeight;
        if (needV != layout.vScroll)
            width += needV ? -in.vScrollWidth : in.vScrollWidth;
        layout.hScroll = needH;
        layout.vScroll = needV;
    }
    return layout;
}

// Places the parts from the top left corner of r. No margin is added, so r has to lie inside the
// margins already. With r.left 10, a left column of 50 and a plot width of 400, the plot runs from
// 60 to 460.
ChartAreas CalcChartAreas(const ChartLayout& layout, const ChartRect& r, const ChartMetrics& m)
{
    ChartAreas a;
    a.plot.left = r.left + layout.leftColumnWidth;
    a.plot.top = r.top + layout.titleHeight;
    a.plot.right = a.plot.left + layout.plotWidth;
    a.plot.bottom = a.plot.top + layout.plotHeight;
    a.xBand = {a.plot.left, a.plot.bottom + m.xBandGap, a.plot.right, a.plot.bottom + layout.xBandHeight};
    a.leftColumn = {r.left, a.plot.top, a.plot.left - m.yColumnGap, a.plot.bottom};
    // The right column ends where the legend's width, which includes its gap, begins.
    a.rightColumn = {a.plot.right + m.yColumnGap, a.plot.top, r.right - (layout.legendRight ? layout.legendWidth : 0),
                     a.plot.bottom};
    // The legend is held to the right or bottom edge of r, and its gap is left free on the side
    // towards the plot.
    if (layout.legendRight)
        a.legend = {r.right - layout.legendWidth + m.legendGap, a.plot.top, r.right, a.plot.top + layout.legendHeight};
    else if (layout.legendBelow)
        a.legend = {a.plot.left, r.bottom - layout.legendHeight + m.legendGap, a.plot.left + layout.legendWidth,
                    r.bottom};
    return a;
}
