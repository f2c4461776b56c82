/*
 * Holds a chart's series and markers, fits its axes to the points and turns axis values into
 * pixels. Points are filled in first, then AutoScale gathers the extents of each series, merges
 * them per axis and stores them through SetRange, which reports whether anything changed. A
 * ChartScale built from an axis range then places single values. Series are addressed by index,
 * and the point setters answer false for an index that does not exist.
 */
#include "ui/core/ChartData.h"

#include <algorithm>
#include <cmath>

ChartScale::ChartScale(double minimum, double maximum, int low, int high, bool upwards)
    : m_minimum(minimum), m_factor(0.0), m_origin(upwards ? high : low), m_upwards(upwards)
{
    const int pixels = high - low;
    // The factor stays 0 for an empty value range or no pixels, which also keeps Map from dividing
    // by zero.
    if (maximum != minimum && pixels != 0)
        m_factor = (maximum - minimum) / pixels;
}

bool ChartScale::Map(double value, double& pixel) const
{
    if (m_factor == 0.0) {
        if (value != m_minimum)
            return false;
        pixel = m_origin;
        return true;
    }
    // With values 0 to 100 on pixels 10 to 210 the factor is 0.5, so 25 lies 50 pixels from the
    // origin: at 60, or at 160 when the axis runs upwards from 210.
    const double offset = (value - m_minimum) / m_factor;
    pixel = m_upwards ? m_origin - offset : m_origin + offset;
    // A NaN or infinite value is refused here; pixel has been written by then and must not be
    // used.
    return std::isfinite(pixel);
}

ChartData::ChartData() = default;

int ChartData::InsertSeries(int index, const std::wstring& name, std::size_t count, COLORREF colour, int penStyle,
                            bool gaps, int axisSide)
{
    auto series = std::make_unique<ChartSeries>();
    series->points.resize(count);
    series->name = name;
    series->colour = colour;
    series->penStyle = penStyle;
    series->gaps = gaps;
    series->axisSide = axisSide != 0 ? 1 : 0;
    if (index < 0 || static_cast<std::size_t>(index) >= m_series.size()) {
        m_series.push_back(std::move(series));
        return static_cast<int>(m_series.size()) - 1;
    }
    // Series from this index on move up by one, so indices kept from before no longer fit, while
    // pointers to the series stay valid.
    m_series.insert(m_series.begin() + index, std::move(series));
    return index;
}

ChartSeries* ChartData::GetSeries(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_series.size())
        return nullptr;
    return m_series[static_cast<std::size_t>(index)].get();
}

const ChartSeries* ChartData::GetSeries(int index) const
{
    // The cast lets both versions share one range check; the series itself is not changed.
    return const_cast<ChartData*>(this)->GetSeries(index);
}

std::size_t ChartData::GetPointCount(int series) const
{
    const ChartSeries* s = GetSeries(series);
    return s ? s->points.size() : 0;
}

bool ChartData::SetPointCount(int series, std::size_t count)
{
    ChartSeries* s = GetSeries(series);
    if (!s)
        return false;
    s->points.resize(count);
    return true;
}

bool ChartData::SetPoint(int series, std::size_t index, double x, double y, std::int32_t tag)
{
    ChartSeries* s = GetSeries(series);
    if (!s || index >= s->points.size())
        return false;
    s->points[index] = {x, y, tag};
    return true;
}

bool ChartData::SetPoints(int series, std::vector<ChartPoint>&& points)
{
    ChartSeries* s = GetSeries(series);
    if (!s)
        return false;
    s->points = std::move(points);
    return true;
}

bool ChartData::SetRange(ChartAxis& axis, double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    // An unchanged pair answers false. The ends are ordered first, so 5 and 2 count as equal to a
    // stored 2 to 5.
    if (axis.minimum == low && axis.maximum == high)
        return false;
    axis.minimum = low;
    axis.maximum = high;
    return true;
}

bool ChartData::AutoScale(int flags, bool& changed)
{
    changed = false;
    if ((flags & (ChartFlags::ScaleX | ChartFlags::ScaleLeft | ChartFlags::ScaleRight)) == 0)
        return false;
    double xMin = DBL_MAX, xMax = -DBL_MAX;
    double yMin[2] = {DBL_MAX, DBL_MAX}, yMax[2] = {-DBL_MAX, -DBL_MAX};
    for (const auto& series : m_series) {
        if (series->points.empty())
            continue;
        // The extents start inverted so that the first point replaces both ends, and old extents
        // do not survive a change of the points.
        series->minX = series->minY = DBL_MAX;
        series->maxX = series->maxY = -DBL_MAX;
        for (const ChartPoint& p : series->points) {
            series->minX = std::min(series->minX, p.x);
            series->maxX = std::max(series->maxX, p.x);
            // A gap still widens the x range, since it has a place along the axis, but its y is a
            // mark and not a value.
            if (series->IsGap(p))
                continue;
            series->minY = std::min(series->minY, p.y);
            series->maxY = std::max(series->maxY, p.y);
        }
        xMin = std::min(xMin, series->minX);
        xMax = std::max(xMax, series->maxX);
        const int side = series->axisSide;
        yMin[side] = std::min(yMin[side], series->minY);
        yMax[side] = std::max(yMax[side], series->maxY);
    }
    // An end still at DBL_MAX means that no value reached this pair, as with a side that has no
    // series or nothing but gaps. This has to come before the symmetric step, which would
    // otherwise make a range of plus and minus DBL_MAX.
    const auto settle = [](double& low, double& high) {
        if (low == DBL_MAX)
            low = high = 0.0;
    };
    settle(xMin, xMax);
    settle(yMin[0], yMax[0]);
    settle(yMin[1], yMax[1]);
    // Centres the range on zero by the larger magnitude: -3 to 8 becomes -8 to 8.
    const auto symmetric = [](double& low, double& high) {
        const double m = std::max(std::fabs(low), std::fabs(high));
        low = -m;
        high = m;
    };
    if (flags & ChartFlags::ScaleX)
        changed |= SetRange(x, xMin, xMax);
    if (flags & ChartFlags::ScaleLeft) {
        if (flags & ChartFlags::LeftSymmetric)
            symmetric(yMin[0], yMax[0]);
        changed |= SetRange(left, yMin[0], yMax[0]);
    }
    if (flags & ChartFlags::ScaleRight) {
        if (flags & ChartFlags::RightSymmetric)
            symmetric(yMin[1], yMax[1]);
        changed |= SetRange(right, yMin[1], yMax[1]);
    }
    return true;
}

ChartMarker* ChartData::AddMarker(const std::wstring& text, double value, COLORREF colour, int penStyle, int kind,
                                  int textAlignment)
{
    auto marker = std::make_unique<ChartMarker>();
    marker->text = text;
    marker->value = value;
    marker->colour = colour;
    marker->penStyle = penStyle;
    marker->kind = kind;
    marker->textAlignment = textAlignment;
    m_markers.push_back(std::move(marker));
    // The marker is held by its own allocation, so this pointer outlives later additions and ends
    // with ClearMarkers or the chart data.
    return m_markers.back().get();
}

bool ChartData::ClearMarkers()
{
    const bool any = !m_markers.empty();
    m_markers.clear();
    return any;
}
