#pragma once

// What a chart shows, without any toolkit: its series of points, markers,
// cursor and the three axes, the autoscaling of the axes to the series and
// the mapping of values to pixels of the plot.
//
// Library: kv::ui_core (plain C++).

#include "platform/core/Colour.h"
#include "ui/core/ChartLayout.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The colour that stands for the default (black).
inline constexpr COLORREF ChartDefaultColour = 0xFF000000;
// Pen styles of series and markers.
inline constexpr int ChartPenSolid = 0;
inline constexpr int ChartPenDot = 2;
// A y value that is no value in a series with gaps.
inline constexpr double ChartNoValue = DBL_EPSILON;

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    std::int32_t tag = 0; // kept, never read
};

struct ChartSeries {
    std::vector<ChartPoint> points;
    std::wstring name; // the legend entry; empty keeps the series out of the legend
    COLORREF colour = ChartDefaultColour;
    int penStyle = ChartPenSolid;
    bool gaps = false; // a y of ChartNoValue breaks the line and is not scaled
    double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
    int axisSide = 0;  // 0 left y axis, 1 right

    bool IsGap(const ChartPoint& point) const { return gaps && point.y == ChartNoValue; }
};

// Marker kinds.
namespace ChartMarkerKind {
inline constexpr int Vertical = 1;   // at an x value
inline constexpr int LeftValue = 2;  // horizontal at a left axis value
inline constexpr int RightValue = 4; // horizontal at a right axis value
} // namespace ChartMarkerKind

struct ChartMarker {
    std::wstring text;
    COLORREF colour = ChartDefaultColour;
    int penStyle = ChartPenSolid;
    int kind = ChartMarkerKind::Vertical;
    int textAlignment = 0; // vertical: 0 top, 8 bottom, else centred; horizontal: 0 left, 2 right, else centred
    double value = 0.0;
};

// The mapping of one axis's values to pixels along [low, high]; a zero range
// places only its minimum (at low).
class ChartScale {
public:
    ChartScale(double minimum, double maximum, int low, int high, bool upwards);
    // False when a zero range cannot place the value.
    bool Map(double value, double& pixel) const;

private:
    double m_minimum;
    double m_factor; // value units per pixel; 0 for a zero range
    int m_origin;
    bool m_upwards;
};

// Series, markers, cursor and axes of one chart.
class ChartData {
public:
    ChartData();

    // Returns the index where the series now stands; an index below 0 or
    // past the end appends. The series has count points at (0, 0).
    int InsertSeries(int index, const std::wstring& name, std::size_t count, COLORREF colour, int penStyle, bool gaps,
                     int axisSide);
    void ClearSeries() { m_series.clear(); }
    std::size_t GetSeriesCount() const { return m_series.size(); }
    ChartSeries* GetSeries(int index);
    const ChartSeries* GetSeries(int index) const;
    const std::vector<std::unique_ptr<ChartSeries>>& Series() const { return m_series; }
    std::size_t GetPointCount(int series) const;
    bool SetPointCount(int series, std::size_t count);
    bool SetPoint(int series, std::size_t index, double x, double y, std::int32_t tag = 0);
    // Replaces the series' points (made elsewhere, perhaps on another thread).
    bool SetPoints(int series, std::vector<ChartPoint>&& points);

    // Fits the axes the flags name to the series (ChartFlags::Scale*); a pair
    // no series fills becomes 0 to 0. False when no axis is named.
    bool AutoScale(int flags, bool& changed);

    // Stores the pair in order; true when it changed.
    bool SetRange(ChartAxis& axis, double a, double b);

    ChartMarker* AddMarker(const std::wstring& text, double value, COLORREF colour, int penStyle, int kind,
                           int textAlignment);
    bool ClearMarkers(); // true when there were any
    const std::vector<std::unique_ptr<ChartMarker>>& Markers() const { return m_markers; }

    ChartAxis x, left, right;

    bool cursorShown = false;
    std::wstring cursorText;
    double cursorX = 0.0;

private:
    std::vector<std::unique_ptr<ChartSeries>> m_series;
    std::vector<std::unique_ptr<ChartMarker>> m_markers;
};
