/*
 * Copies a chart's title, label flags, series, markers and axis ranges into plain values, so a
 * snapshot outlives the next build of the chart. A test takes one ChartState before a change and
 * one after it and compares them with ==. Doubles are compared exactly and order counts, so a
 * rounding difference or two swapped series make the states unequal.
 */
#pragma once

// What a chart shows (titles, series, markers, ranges), to compare two
// builds of a pane.
#include "ui/charts/ElevationCtrl.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

struct ChartState {
    std::wstring title;
    int labelFlags = 0;
    bool plotShown = false;
    std::vector<std::wstring> names;
    std::vector<std::vector<std::pair<double, double>>> points;
    std::vector<std::pair<std::wstring, double>> markers;
    // Low and high of the x, left and right axes, in this order.
    double ranges[6] = {};

    explicit ChartState(CElevationCtrl& chart)
        : title(chart.GetTitle()), labelFlags(chart.GetLabelFlags()), plotShown(chart.IsPlotShown())
    {
        for (const auto& series : chart.GetData().Series()) {
            names.push_back(series->name);
            points.emplace_back();
            for (const ChartPoint& p : series->points)
                points.back().emplace_back(p.x, p.y);
        }
        for (const auto& marker : chart.GetMarkers())
            markers.emplace_back(marker->text, marker->value);
        chart.GetXRange(ranges[0], ranges[1]);
        chart.GetLeftRange(ranges[2], ranges[3]);
        chart.GetRightRange(ranges[4], ranges[5]);
    }
    // Colours and pen styles are not part of it.
    bool operator==(const ChartState& other) const
    {
        return title == other.title && labelFlags == other.labelFlags && plotShown == other.plotShown &&
               names == other.names && points == other.points && markers == other.markers &&
               std::equal(std::begin(ranges), std::end(ranges), std::begin(other.ranges));
    }
};

} // namespace uitest
