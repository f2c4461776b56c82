#pragma once

#include "app/core/ExView.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaItem.h"
#include "platform/core/Colour.h"

#include <QRect>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>

class CAppDoc;
class CElevationCtrl;
class CRangeSlider;
class CPaneStatisticsJob;
class QPainter;

// What the chart panes have in common: the way they show (a route, track or
// track segment selected in the project) with its statistics, computed on a
// thread of the pane for a long way; the distance slider under the charts;
// Esc handing the focus back to the main window; a click on a chart showing
// that point in the other views and a point shown elsewhere moving the
// cursor here; a build put off while the pane is hidden; the print options.
class CWayChartPane : public QWidget, public CExView {
    Q_OBJECT

public:
    static constexpr COLORREF ZeroLineColour = 0x808080;
    // Ways with at least this many points are computed on the pane's thread.
    static constexpr std::size_t BackgroundMinimum = 20'000;

    ~CWayChartPane() override;
    CWayChartPane(const CWayChartPane&) = delete;
    CWayChartPane& operator=(const CWayChartPane&) = delete;

    // The size a new docking pane opens with.
    QSize sizeHint() const override { return QSize(600, m_openingHeight); }

    // Another limit for computing on the pane's thread (BackgroundMinimum by default).
    void SetBackgroundMinimum(std::size_t points) { m_backgroundMinimum = points; }
    // Puts the cursor on the row; scrollIntoView moves a zoomed distance range
    // so that the cursor lies a quarter of the range inside it.
    virtual void ShowCursor(std::size_t row, bool scrollIntoView) = 0;

    // The printing host calls CanPrint, then SetPrintOptions and
    // PreparePrinting when printing begins, Print for the page and
    // EndPrinting at the end.
    void SetPrintOptions(bool preserveRange, bool preserveAspectRatio);
    // The number of pages: always one.
    int PreparePrinting() const { return 1; }
    void EndPrinting() {}

    const MetaItem& GetShownWay() const { return m_way; }
    CRangeSlider* GetDistanceSlider() const { return m_distanceSlider; }
    WayStatistics& GetStatistics() { return m_statistics; }

protected:
    // Makes the statistics job, whose results TakeStatistics is given when
    // they arrive. The derived pane makes the distance slider among its
    // controls.
    CWayChartPane(CAppDoc& document, QWidget* parent, int openingHeight);

    // The kinds of item a chart pane shows.
    static bool IsWayKind(MetaItemKind kind);

    void keyPressEvent(QKeyEvent* event) override;
    // Builds what was put off while the pane was hidden.
    void showEvent(QShowEvent* event) override;

    // Builds the pane, as when it is shown after it was put off.
    virtual void BuildStale() = 0;
    // Takes what the pane's thread computed for the ticket and shows it; with
    // wait, waits for the job first.
    virtual void TakeStatistics(std::uint64_t ticket, bool wait) = 0;
    // Sets the charts' ranges from the sliders.
    virtual void OnSliderChanged() = 0;
    // Takes the cursor off every chart.
    virtual void HideCursors() = 0;

    bool IsStatisticsPending() const;
    // Waits for the statistics under way and shows them.
    void WaitForStatistics();
    // Whether the item is the shown way or one of its parts.
    bool ShowsWayOrPart(const MetaItem& item) const;
    // Moves the distance range so that x lies a quarter of it inside, when
    // it lies outside a range that is zoomed in.
    void ScrollIntoView(double x);
    // A click on a chart: the cursor there and the point shown in the other
    // views; a click beside the plot takes the cursor off.
    void OnChartNotify(int code, double x, double y);
    // The point a view shows (HintCode::ShowPoint), under the cursor here.
    void ShowPointOf(UpdateReceiver* sender, const CUpdateHint* hint);

    // The part of the page that keeps the shape of the widget when the
    // aspect ratio is to be preserved, else the whole target.
    QRect PrintArea(const QRect& target, const QWidget& shape) const;
    // Prints the chart into the area: over the sliders' whole ranges unless
    // the zoomed range is to be preserved.
    void PrintChart(QPainter& painter, CElevationCtrl& chart, const CRangeSlider& vertical, const QRect& area);

    CAppDoc& m_document;
    CRangeSlider* m_distanceSlider = nullptr;
    MetaItem m_way;
    WayStatistics m_statistics;
    bool m_stale = false; // hints came while hidden: build when shown
    bool m_ignoreSliders = false;
    bool m_preserveRange = false;
    bool m_preserveAspectRatio = false;
    std::size_t m_backgroundMinimum = BackgroundMinimum;
    std::unique_ptr<CPaneStatisticsJob> m_job; // the statistics under way on the pane's thread

private:
    int m_openingHeight = 0;
};
