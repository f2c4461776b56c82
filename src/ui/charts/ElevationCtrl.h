#pragma once

#include "ui/core/ChartData.h"
#include "ui/core/ChartLayout.h"

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

class QPainter;
class QScrollBar;

// An XY line chart: series of points against one x axis and two y axes,
// vertical and horizontal markers, one cursor line with a text box, a legend,
// a title (the window title text, SetTitle), tick labels and grid lines. It
// reports left clicks through chartNotify and can draw itself into any
// rectangle of a painter (a printer page). It knows nothing of the project:
// its owners fill it with numbers.
//
// The layout is computed lazily: anything that changes it marks it stale, and
// the next paint lays out again. When the window is too small for the
// minimum layout it gets scroll bars.
class CElevationCtrl : public QFrame {
    Q_OBJECT

public:
    // Notification codes of chartNotify.
    static constexpr int ClickPlot = -108;    // x is the value under the click
    static constexpr int ClickOutside = -107; // x and y carry nothing

    explicit CElevationCtrl(QWidget* parent = nullptr);
    ~CElevationCtrl() override;

    // --- series --------------------------------------------------------------
    // None of these marks the layout stale: call InvalidateLayout after
    // changing series.
    int AddSeries(const std::wstring& name, std::size_t count, COLORREF colour, int penStyle, bool gaps,
                  int axisSide);
    int InsertSeries(int index, const std::wstring& name, std::size_t count, COLORREF colour, int penStyle, bool gaps,
                     int axisSide);
    void ClearSeries();
    std::size_t GetPointCount(int series) const { return m_data.GetPointCount(series); }
    bool SetPointCount(int series, std::size_t count)
    {
        m_dirty = true;
        return m_data.SetPointCount(series, count);
    }
    bool SetPoint(int series, std::size_t index, double x, double y, int tag = 0)
    {
        m_dirty = true;
        return m_data.SetPoint(series, index, x, y, tag);
    }
    bool SetPoints(int series, std::vector<ChartPoint>&& points)
    {
        m_dirty = true;
        return m_data.SetPoints(series, std::move(points));
    }
    bool AutoScale(int flags);

    // --- axes ----------------------------------------------------------------
    bool SetXRange(double a, double b);
    bool SetLeftRange(double a, double b);
    bool SetRightRange(double a, double b);
    void GetXRange(double& low, double& high) const { low = m_data.x.minimum, high = m_data.x.maximum; }
    void GetLeftRange(double& low, double& high) const { low = m_data.left.minimum, high = m_data.left.maximum; }
    void GetRightRange(double& low, double& high) const { low = m_data.right.minimum, high = m_data.right.maximum; }
    void SetXAxis(double scale, const std::wstring& title, unsigned alignment);
    void SetLeftAxis(double scale, const std::wstring& title, unsigned alignment);
    void SetRightAxis(double scale, const std::wstring& title, unsigned alignment);
    void SetLabelCallback(int side, ChartLabelCallback callback); // side 0 left, 1 right
    void SetTitle(const std::wstring& title);
    const std::wstring& GetTitle() const { return m_title; }
    void SetPlotShown(bool shown);
    bool IsPlotShown() const { return m_plotShown; }
    void SetLabelFlags(int flags);
    int GetLabelFlags() const { return m_labelFlags; }
    void SetLegendPosition(int position);
    void SetGridFlags(int flags);
    int GetGridFlags() const { return m_gridFlags; }
    void InvalidateLayout();
    // The left label column is at least this wide (stacked charts align their plots).
    void SetMinLeftColumnWidth(int width);

    // --- markers and cursor --------------------------------------------------
    ChartMarker* AddMarker(const std::wstring& text, double value, COLORREF colour, int penStyle, int kind,
                           int textAlignment);
    void ClearMarkers();
    const std::vector<std::unique_ptr<ChartMarker>>& GetMarkers() const { return m_data.Markers(); }
    // y is ignored. Repaints when the cursor is shown; returns the former
    // shown flag. Hiding the cursor does not repaint.
    bool SetCursor(double x, double y, const std::wstring& text, bool shown);
    bool GetCursor(double* x = nullptr, std::wstring* text = nullptr) const;

    const ChartData& GetData() const { return m_data; }
    // The layout of the last pass, laid out now when stale.
    const ChartLayout& GetLayout();
    bool IsLayoutStale() const { return m_stale; }
    // How many layout passes ran since construction (tests and benchmarks).
    int GetLayoutCount() const { return m_layoutCount; }

    // The chart's parts in widget coordinates after the last layout.
    ChartAreas GetAreas();
    // True when the point lies in the plot (less its inset); then x is the
    // value there and y is 0.
    bool HitTest(double& x, double& y, QPoint point);

    // --- printing ------------------------------------------------------------
    // Draws the chart into the rectangle (device units of the painter),
    // keeping the screen's proportions of fonts and lines, without the
    // cursor and without scroll bars, and frames the rectangle in black.
    void Print(QPainter& painter, const QRect& target);

    // Whether a solid line leaves out a point that falls on the pixel of the
    // one before (on by default: the same pixels, fewer points to stroke).
    void SetPixelMerging(bool merge)
    {
        m_mergePixels = merge;
        Invalidate();
    }

    // The text format of a single value: as many decimals as its first digit needs.
    static std::wstring FormatValue(double value) { return FormatChartValue(value); }

signals:
    void chartNotify(int code, double x, double y);
    // A layout pass for the window ran.
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Colours;

    ChartLayout CalcLayout(int width, int height, bool withoutScrollBars, bool hScroll, bool vScroll,
                           const QFont& font) const;
    void UpdateScrollBars();
    QRect ClientRect() const;
    ChartRect DrawingRect() const;
    // What DrawChart draws: everything under the cursor, the cursor, the series.
    static constexpr int PartUnder = 1;
    static constexpr int PartCursor = 2;
    static constexpr int PartSeries = 4;
    void DrawChart(QPainter& painter, const ChartLayout& layout, const ChartRect& drawing, int parts,
                   const QFont& font);
    void DrawSeries(QPainter& painter, const ChartRect& plot, const ChartSeries& series) const;
    void DrawMarker(QPainter& painter, const ChartRect& plot, const ChartRect& inner, const ChartMarker& marker,
                    const QFont& font) const;
    void DrawCursor(QPainter& painter, const ChartRect& plot, const ChartRect& inner) const;
    void DrawLegend(QPainter& painter, const ChartRect& box) const;
    void DrawXAxisLabels(QPainter& painter, const ChartRect& band, int inset, const ChartTickList& ticks) const;
    void DrawYAxisLabels(QPainter& painter, const ChartRect& column, int inset, const ChartTickList& ticks,
                         const ChartAxis& axis, int side) const;
    void DrawXGrid(QPainter& painter, const ChartRect& plot, int inset, const ChartTickList& ticks) const;
    void DrawYGrid(QPainter& painter, const ChartRect& plot, int inset, const ChartTickList& ticks) const;
    void SetStale();
    // The drawing changed: the pictures are made again at the next paint.
    void Invalidate();

    ChartData m_data;
    ChartMetrics m_metrics;
    ChartLayout m_layout;
    bool m_stale = true;
    int m_layoutCount = 0;
    QSize m_laidOutSize;
    bool m_dirty = true;
    QImage m_under;
    QImage m_over;
    QPoint m_cacheScroll;
    std::wstring m_title;
    bool m_plotShown = false;
    int m_autoScaleFlags = 7;
    int m_gridFlags = 7;
    int m_legendPosition = ChartFlags::LegendAuto;
    int m_labelFlags = 3;
    int m_minLeftColumnWidth = 0;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_mergePixels = true;
};
