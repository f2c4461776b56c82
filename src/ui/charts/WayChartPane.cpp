/*
 * Links a chart pane's cursor, distance range and statistics with the other views and with
 * printing. A click or a point shown elsewhere is turned into a row of the statistics, and the
 * derived pane puts the cursor on that row. While a job is pending both paths do nothing, because
 * the rows would be looked up in statistics still being computed. The derived pane has to set the
 * distance slider before it scrolls or prints, since the pointer starts as null.
 */
#include "ui/charts/WayChartPane.h"

#include "app/doc/AppDoc.h"
#include "controls/qt/RangeSlider.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/charts/PaneStatisticsJob.h"

#include <QKeyEvent>
#include <QPainter>

CWayChartPane::CWayChartPane(CAppDoc& document, QWidget* parent, int openingHeight)
    : QWidget(parent), m_document(document), m_openingHeight(openingHeight)
{
    // The statistics of long ways arrive from the pane's thread: shown on this one.
    m_job = std::make_unique<CPaneStatisticsJob>(*this,
                                                 [this](std::uint64_t ticket) { TakeStatistics(ticket, false); });
}

CWayChartPane::~CWayChartPane() = default;

bool CWayChartPane::IsWayKind(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track || kind == MetaItemKind::TrackSegment;
}

void CWayChartPane::keyPressEvent(QKeyEvent* event)
{
    // Esc gives the focus back to the main window instead of closing the pane.
    if (event->key() == Qt::Key_Escape) {
        if (QWidget* main = window())
            main->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CWayChartPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        BuildStale();
}

bool CWayChartPane::IsStatisticsPending() const
{
    return m_job->IsPending();
}

void CWayChartPane::WaitForStatistics()
{
    // Without a job the ticket is 0, which CPaneStatisticsJob::Take refuses at once instead of
    // waiting.
    TakeStatistics(m_job->GetTicket(), true);
}

bool CWayChartPane::ShowsWayOrPart(const MetaItem& item) const
{
    return !m_way.IsNone() && (item.IsEqual(m_way) || item.IsChildOf(m_way));
}

void CWayChartPane::ScrollIntoView(double x)
{
    double low = 0.0, high = 0.0;
    m_distanceSlider->GetRange(low, high);
    const double width = high - low;
    // Written as a negation so that a NaN width also leaves here, like an empty range or an x
    // already in view.
    if (!(width > 0.0 && (x < low || x > high)))
        return;
    // Keeps the width and leaves three quarters of it beyond x in the direction of the move. With
    // 100 to 200 shown, x = 250 asks for 225 to 325, and x = 50 for -25 to 75.
    low = x < low ? x + width / 4 - width : x - width / 4;
    // The flag is up just while SetRange runs; the charts then follow through the one direct call
    // of OnSliderChanged.
    m_ignoreSliders = true;
    m_distanceSlider->SetRange(low, low + width);
    m_ignoreSliders = false;
    OnSliderChanged();
}

void CWayChartPane::OnChartNotify(int code, double x, double)
{
    if (m_way.IsNone() || m_job->IsPending())
        return;
    if (code == CElevationCtrl::ClickPlot) {
        const std::ptrdiff_t row = m_statistics.FindRowByDistance(x);
        if (row < 0)
            return;
        MetaItem item;
        std::size_t index = 0;
        if (m_statistics.GetPointItem(static_cast<std::size_t>(row), item, index)) {
            // The pane passes itself as the sender, which ShowPointOf compares with this, so its
            // own click is not handled a second time there.
            CUpdateHint hint(item, static_cast<int>(index));
            m_document.UpdateAllViews(this, HintCode::ShowPoint, &hint);
        }
        ShowCursor(static_cast<std::size_t>(row), false);
    } else if (code == CElevationCtrl::ClickOutside) {
        HideCursors();
    }
}

void CWayChartPane::ShowPointOf(UpdateReceiver* sender, const CUpdateHint* hint)
{
    if (sender == this || m_way.IsNone() || m_job->IsPending())
        return;
    // The old cursor goes before the hint is checked, so a point of some other way leaves no
    // cursor behind.
    HideCursors();
    if (hint == nullptr || hint->index < 0 || !ShowsWayOrPart(hint->item))
        return;
    const Wpts* points = hint->item.GetPoints();
    if (points == nullptr || static_cast<std::size_t>(hint->index) >= points->size())
        return;
    const auto index = static_cast<std::size_t>(hint->index);
    const std::ptrdiff_t row = m_statistics.FindRowOfPoint((*points)[index], hint->item, index);
    if (row >= 0)
        ShowCursor(static_cast<std::size_t>(row), true);
}

void CWayChartPane::SetPrintOptions(bool preserveRange, bool preserveAspectRatio)
{
    m_preserveRange = preserveRange;
    m_preserveAspectRatio = preserveAspectRatio;
}

QRect CWayChartPane::PrintArea(const QRect& target, const QWidget& shape) const
{
    QRect rect = target;
    if (m_preserveAspectRatio && shape.height() > 0 && target.height() > 0) {
        const double aspect = static_cast<double>(shape.width()) / shape.height();
        // The side that is too long for the shape is cut. For a widget of 600 by 200 (aspect 3), a
        // target of 1000 by 200 becomes 600 by 200, and one of 1000 by 1000 becomes 1000 by 333.
        if (static_cast<double>(rect.width()) / rect.height() > aspect)
            rect.setWidth(static_cast<int>(rect.height() * aspect));
        else
            rect.setHeight(static_cast<int>(rect.width() / aspect));
    }
    return rect;
}

void CWayChartPane::PrintChart(QPainter& painter, CElevationCtrl& chart, const CRangeSlider& vertical,
                               const QRect& area)
{
    double xLow = 0.0, xHigh = 0.0, yLow = 0.0, yHigh = 0.0;
    chart.GetXRange(xLow, xHigh);
    chart.GetLeftRange(yLow, yHigh);
    // The sliders' full limits are set on the live chart for the time of printing, so the ranges
    // read above must be put back afterwards or the pane would lose its zoom.
    if (!m_preserveRange) {
        double low = 0.0, high = 0.0;
        m_distanceSlider->GetMinMax(low, high);
        chart.SetXRange(low, high);
        vertical.GetMinMax(low, high);
        chart.SetLeftRange(low, high);
    }
    chart.Print(painter, area);
    if (!m_preserveRange) {
        chart.SetXRange(xLow, xHigh);
        chart.SetLeftRange(yLow, yHigh);
    }
}
