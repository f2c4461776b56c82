#pragma once

// Where a chart's parts go, without any toolkit: title, y label columns,
// plot, x label band and legend, the ticks of the three axes, and whether the
// chart needs scroll bars in a rectangle too small for it.
//
// Library: kv::ui_core (plain C++).

#include "ui/core/ChartTicks.h"

#include <cstdint>
#include <string>
#include <vector>

// Flag words of a chart.
namespace ChartFlags {
// Autoscale flags.
inline constexpr int ScaleX = 1;
inline constexpr int ScaleLeft = 2;
inline constexpr int ScaleRight = 4;
inline constexpr int LeftSymmetric = 8;
inline constexpr int RightSymmetric = 16;
// Grid and label flags.
inline constexpr int X = 1;
inline constexpr int Left = 2;
inline constexpr int Right = 4;
// Legend position.
inline constexpr int LegendNone = 0;
inline constexpr int LegendAuto = 1;
inline constexpr int LegendRight = 2;
inline constexpr int LegendBelow = 3;
// Title alignment of the x axis.
inline constexpr unsigned AlignLeft = 0;
inline constexpr unsigned AlignCentre = 1;
inline constexpr unsigned AlignRight = 2;
// Title alignment of a y axis.
inline constexpr unsigned AlignTop = 0;
inline constexpr unsigned AlignMiddle = 4;
inline constexpr unsigned AlignBottom = 8;
} // namespace ChartFlags

// One axis of a chart.
struct ChartAxis {
    double minimum = 0.0; // data units, always in order
    double maximum = 0.0;
    double scale = 1.0;   // factor applied before tick spacing and texts; never 0
    std::wstring title;
    unsigned titleAlignment = 0;
    int majorTick = 6;
    int minorTick = 3;
    int minTickSpacing = 10;
    ChartLabelCallback labelCallback; // only the y axes use it

    ChartTickAxis TickAxis() const { return {minimum, maximum, scale, minTickSpacing}; }
};

// The fixed distances of a chart's drawing, in pixels.
struct ChartMetrics {
    int marginX = 5, marginY = 5;
    int titleGap = 5;
    int xBandGap = 2;
    int yColumnGap = 2;
    int xLabelInsetX = 5, xLabelInsetY = 0;
    int yLabelInsetX = 3, yLabelInsetY = 0;
    int legendLine = 20;
    int legendInsetX = 3, legendInsetY = 3;
    int legendGap = 5;
    int minPlotInsetX = 0, minPlotInsetY = 0;
};

// The result of one layout pass.
struct ChartLayout {
    bool hasTitle = false, xLabels = false, leftLabels = false, rightLabels = false;
    bool xGrid = false, rightGrid = false, leftGrid = false;
    bool legendRight = false, legendBelow = false;
    bool hScroll = false, vScroll = false;

    int titleWidth = 0, titleHeight = 0, xTitleWidth = 0, xBandHeight = 0;
    int leftColumnWidth = 0, leftTitleHeight = 0, rightColumnWidth = 0, rightTitleHeight = 0;
    int plotWidth = 0, plotHeight = 0, plotInsetX = 0, plotInsetY = 0;
    int legendWidth = 0, legendHeight = 0, totalWidth = 0, totalHeight = 0;

    ChartTickList xTicks, leftTicks, rightTicks;
    int passes = 0; // fitting passes used (at most 10)
    int naturalLeftColumnWidth = 0; // what the left labels need, before any minimum
};

// A rectangle in pixels: left, top, right, bottom (right and bottom outside).
struct ChartRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    ChartRect Shrunk(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
};

// What a layout pass looks at.
struct ChartLayoutInput {
    int width = 0, height = 0;       // the rectangle to fill
    bool withoutScrollBars = false;  // printing: never scroll bars
    bool hScroll = false, vScroll = false; // the bars of the previous layout (already excluded from width/height)
    int hScrollHeight = 0, vScrollWidth = 0;
    std::wstring title;
    std::vector<std::wstring> seriesNames; // an empty name takes no legend room
    int labelFlags = 3, gridFlags = 7, legendPosition = ChartFlags::LegendAuto;
    // The left column is at least this wide, so that stacked charts share their plot's left edge.
    int minLeftColumnWidth = 0;
    const ChartAxis* x = nullptr;
    const ChartAxis* left = nullptr;
    const ChartAxis* right = nullptr;
    ChartMetrics metrics;
    ChartMeasureText measure;
};

ChartLayout CalcChartLayout(const ChartLayoutInput& input);

// The y column of an axis: its ticks, the column width (widest label, gap,
// major tick and the title's width) and the title height (0 without a title).
ChartTickList CalcChartYTicks(const ChartAxis& axis, int pixels, const ChartMetrics& metrics,
                              const ChartMeasureText& measure, int& columnWidth, int& titleHeight);

// The parts of a laid-out chart inside the drawing rectangle R (the rectangle
// of the layout's total size, moved by the scroll positions, less the margins).
struct ChartAreas {
    ChartRect plot, xBand, leftColumn, rightColumn, legend;
};
ChartAreas CalcChartAreas(const ChartLayout& layout, const ChartRect& drawing, const ChartMetrics& metrics);
