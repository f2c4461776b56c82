/*
 * Shows the graphs of one way, and of ways compared with it, in stacked charts that share a
 * distance axis. BuildDiagrams clears the charts and sets up the statistics tables, then computes
 * short ways at once and posts long ones to m_job. TakeStatistics collects the job's result, and
 * both paths meet in ShowDiagrams, which adds the curves, and FinishDiagrams, which scales charts
 * and sliders. m_relativeTimes and m_curves carry points made by the job and count as valid once
 * their done flag is set. A hidden pane drops its data and is marked stale until it is built
 * again.
 */
#include "ui/charts/DlgDiagrams.h"

#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "controls/core/TimeText.h"
#include "controls/qt/RangeSlider.h"
#include "geo/calc/ZoneHistogram.h"
#include "platform/qt/PlainText.h"
#include "platform/qt/QtBridge.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/charts/HintRemoval.h"
#include "ui/charts/PaneStatisticsJob.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Filters out both the NoValue marker and NaN or infinity, so that arithmetic results can be
// tested the same way as table values.
bool Present(double value)
{
    return value != NoValue && std::isfinite(value);
}

// Has the shape of an axis label callback; a negative number of decimals counts as 0.
std::wstring DurationText(double seconds, int decimals)
{
    std::wstring text;
    FormatDuration(text, seconds, std::max(decimals, 0));
    return text;
}

// Rounds to the nearest whole second, so 59.6 is shown as second 60 of its minute, which is the
// next minute.
std::wstring LocalTimeText(double seconds)
{
    std::wstring text;
    FormatLocalTime(text, static_cast<std::int64_t>(std::llround(seconds)));
    return text;
}

// The histogram's settings and built-in limits by graph type.
struct HistogramInfo {
    int type;
    // Preset of zone limits, used when the setting's text gives no limits.
    int preset;
    const wchar_t* labelFormat;
};
// The first row is also what AddHistogram falls back to when no row has the type.
constexpr HistogramInfo Histograms[] = {
    {GraphNumber::GradientHistogram, 0, L"%.1lf %% "},
    {GraphNumber::HeartRateHistogram, 3, L"%.0lf bpm "},
    {GraphNumber::CadenceHistogram, 5, L"%.0lf rpm "},
    {GraphNumber::PowerHistogram, 7, L"%.0lfW "},
};

const std::wstring& HistogramSetting(const AppSettings& settings, int type)
{
    switch (type) {
    case GraphNumber::HeartRateHistogram: return settings.RegEntryBpmHistogramInc;
    case GraphNumber::CadenceHistogram: return settings.RegEntryCadHistogramInc;
    case GraphNumber::PowerHistogram: return settings.RegEntryPowerHistogramInc;
    // The gradient histogram comes here; its zones are kept in the elevation setting.
    default: return settings.RegEntryElevHistogramInc;
    }
}

} // namespace

CDlgDiagrams::CDlgDiagrams(CAppDoc& document, QWidget* parent) : CWayChartPane(document, parent, 320)
{
    setObjectName(QStringLiteral("DlgDiagrams"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(2);
    m_panelArea = new QWidget(this);
    auto* area = new QVBoxLayout(m_panelArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    for (int i = 0; i < PanelCount; ++i) {
        Panel& panel = m_panels[static_cast<std::size_t>(i)];
        panel.list = new QComboBox(this);
        panel.list->setObjectName(QStringLiteral("GraphList%1").arg(i));
        panel.list->setMinimumContentsLength(6);
        panel.list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        lists->addWidget(panel.list, 1);
        panel.row = new QWidget(m_panelArea);
        auto* row = new QHBoxLayout(panel.row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        panel.slider = new CRangeSlider(panel.row);
        panel.slider->setObjectName(QStringLiteral("PanelSlider%1").arg(i));
        panel.slider->SetVertical(true);
        panel.slider->SetInverted(true);
        // The width is frozen at the size hint, so the sliders of the stacked rows line up and the
        // charts take the rest.
        panel.slider->setFixedWidth(panel.slider->sizeHint().width());
        // A low pane squeezes the panels rather than the main window.
        panel.slider->setMinimumHeight(8);
        panel.chart = new CElevationCtrl(panel.row);
        panel.chart->setObjectName(QStringLiteral("DiagramChart%1").arg(i));
        row->addWidget(panel.slider);
        row->addWidget(panel.chart, 1);
        area->addWidget(panel.row, 1);
        // Rows start hidden; LayoutPanels shows those whose list has a graph chosen.
        panel.row->hide();
        connect(panel.list, &QComboBox::currentIndexChanged, this, &CDlgDiagrams::OnListChanged);
        connect(panel.slider, &CRangeSlider::rangeChanged, this, &CDlgDiagrams::OnSliderChanged);
        connect(panel.chart, &CElevationCtrl::chartNotify, this, &CDlgDiagrams::OnChartNotify);
        // A chart that has laid itself out may need a wider left column, and the other charts must
        // then follow.
        connect(panel.chart, &CElevationCtrl::laidOut, this, &CDlgDiagrams::AlignPanels);
    }
    outer->addLayout(lists);
    outer->addWidget(m_panelArea, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    m_distanceSlider = new CRangeSlider(this);
    m_distanceSlider->setObjectName(QStringLiteral("DistanceSlider"));
    const int extent = m_distanceSlider->sizeHint().height();
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("AddCurveButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(QStringLiteral("Add Curve - Item Selection"));
    m_addButton->setFixedSize(extent, extent);
    // The item picker is not there yet: the button stays disabled.
    m_addButton->setEnabled(false);
    m_distanceSlider->setFixedHeight(extent);
    bottom->addWidget(m_addButton);
    bottom->addWidget(m_distanceSlider, 1);
    outer->addLayout(bottom);
    connect(m_distanceSlider, &CRangeSlider::rangeChanged, this, &CDlgDiagrams::OnSliderChanged);
    setMinimumSize(160, 80);

    // The order matters from here on: FillLists takes its titles from m_table, and the stored
    // selection can be set only once the lists have entries.
    m_table = &GetGraphTypes(m_document.GetSystemOfMeasurement());
    FillLists();
    std::array<int, PanelCount> types{};
    // Text that does not parse leaves the lists at type 0, which means no graph.
    if (ParseGraphTypes(ProfileGetString(m_document.GetProfile(), Section, GraphTypesKey, L""), types)) {
        for (int i = 0; i < PanelCount; ++i) {
            QComboBox* list = m_panels[static_cast<std::size_t>(i)].list;
            // Without the blocker each restored selection would run OnListChanged and build the
            // diagrams again. That is why the tool tip is set by hand here.
            const QSignalBlocker blocker(list);
            // The index can stand for the type number because FillLists adds the types in number
            // order.
            list->setCurrentIndex(types[static_cast<std::size_t>(i)]);
            list->setToolTip(PlainTip(list->currentText()));
        }
    }
    SelectUnitTable();
    LayoutPanels();
    BuildDiagrams(false, false);
}

CDlgDiagrams::~CDlgDiagrams()
{
    // Nothing arrives any more once the thread has ended.
    m_job.reset();
    // Reads the selections from the list widgets, which still exist here: Qt deletes child widgets
    // later, in the base class destructor.
    SaveGraphTypes();
}

void CDlgDiagrams::OnInitialUpdate()
{
    BuildDiagrams(false, false);
}

// Colours are in COLORREF order, with red in the lowest byte. ShowDiagrams passes the comparison's
// position plus 1, so the first comparison is green, the second blue and the third red.
COLORREF CDlgDiagrams::ComparisonColour(std::size_t n)
{
    static constexpr COLORREF Colours[3] = {0x0000FF, 0x008000, 0xFF0000};
    return Colours[n % 3];
}

std::wstring CDlgDiagrams::JoinGraphTypes(const std::array<int, PanelCount>& types)
{
    std::wstring text;
    for (int i = 0; i < PanelCount; ++i) {
        const int type = types[static_cast<std::size_t>(i)];
        if (i > 0)
            text += L',';
        // The identifiers come from table 0 whatever units are in use, so the stored text does not
        // depend on the unit setting. A number out of range is written as type 0.
        text += GetGraphTypes(0)[static_cast<std::size_t>(type >= 0 && type < GraphTypeCount ? type : 0)].identifier;
    }
    return text;
}

// Takes all the pieces or none: types is zeroed first and receives the parsed numbers only after
// the last piece has been recognised.
bool CDlgDiagrams::ParseGraphTypes(const std::wstring& text, std::array<int, PanelCount>& types)
{
    types.fill(0);
    std::array<int, PanelCount> parsed{};
    std::size_t start = 0;
    for (int i = 0; i < PanelCount; ++i) {
        const std::size_t comma = text.find(L',', start);
        // A comma must follow each piece but the last, so both too few and too many pieces are
        // refused.
        if ((comma == std::wstring::npos) != (i == PanelCount - 1))
            return false;
        const std::wstring piece = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        const int number = FindGraphType(piece);
        if (number < 0)
            return false;
        parsed[static_cast<std::size_t>(i)] = number;
        // After the last piece comma is npos and this wraps to 0, which does no harm because the
        // loop ends there.
        start = comma + 1;
    }
    types = parsed;
    return true;
}

int CDlgDiagrams::GetGraphType(int panel) const
{
    if (panel < 0 || panel >= PanelCount)
        return 0;
    // The number is read from the entry's data. A list without a selection gives an invalid
    // QVariant and counts as type 0, no graph.
    const QVariant data = m_panels[static_cast<std::size_t>(panel)].list->currentData();
    const int number = data.isValid() ? data.toInt() : 0;
    return number >= 0 && number < GraphTypeCount ? number : 0;
}

void CDlgDiagrams::SetGraphType(int panel, int number)
{
    if (panel < 0 || panel >= PanelCount || number < 0 || number >= GraphTypeCount)
        return;
    // Signals are not blocked here, so a real change runs OnListChanged and with it a new layout
    // and build. Choosing the number already selected changes nothing.
    m_panels[static_cast<std::size_t>(panel)].list->setCurrentIndex(number);
}

void CDlgDiagrams::SaveGraphTypes()
{
    std::array<int, PanelCount> types{};
    for (int i = 0; i < PanelCount; ++i)
        types[static_cast<std::size_t>(i)] = GetGraphType(i);
    ProfileWriteString(m_document.GetProfile(), Section, GraphTypesKey, JoinGraphTypes(types));
}

void CDlgDiagrams::FillLists()
{
    for (Panel& panel : m_panels) {
        // Clearing and refilling move the current index several times; unblocked, each move would
        // rebuild the diagrams from a half-filled list.
        const QSignalBlocker blocker(panel.list);
        // The selection survives a change of units because its number is also its position in the
        // new list. An empty list, as on the first call, gives 0.
        const int previous = panel.list->currentIndex() >= 0 ? panel.list->currentData().toInt() : 0;
        panel.list->clear();
        for (int i = 0; i < GraphTypeCount; ++i)
            panel.list->addItem(ToQString((*m_table)[static_cast<std::size_t>(i)].title), i);
        panel.list->setCurrentIndex(previous);
        panel.list->setToolTip(PlainTip(panel.list->currentText()));
    }
}

void CDlgDiagrams::SelectUnitTable()
{
    const GraphTypeTable* table = &GetGraphTypes(m_document.GetSystemOfMeasurement());
    // Row 0 is no graph of its own, but it holds the conversion and the formats of the distance,
    // which the x axes and the cursor text use.
    const GraphType& distance = (*table)[0];
    for (Panel& panel : m_panels)
        panel.chart->SetXAxis(distance.Convert(1.0), distance.noValue, ChartFlags::AlignCentre);
    // The tables are told apart by address, so the titles are filled in again when the system of
    // units has changed.
    bool refill = table != m_table;
    for (const Panel& panel : m_panels)
        refill = refill || panel.list->count() != GraphTypeCount;
    // Must be set before FillLists, which reads the titles through m_table.
    m_table = table;
    if (refill)
        FillLists();
}

// Puts every chart back to plain axes without plot, legend or labels and shows the rows in use. It
// has to run before BuildDiagrams, whose AddWayCurves sets flags, legend and symmetry afresh on
// top of this. m_shownPanels, counted here, later divides the printed page.
void CDlgDiagrams::LayoutPanels()
{
    m_shownPanels = 0;
    for (int i = 0; i < PanelCount; ++i) {
        Panel& panel = m_panels[static_cast<std::size_t>(i)];
        panel.chart->SetLeftAxis(1.0, std::wstring(), ChartFlags::AlignMiddle);
        panel.chart->SetPlotShown(false);
        panel.chart->SetLegendPosition(ChartFlags::LegendNone);
        panel.chart->SetLabelFlags(0);
        panel.chart->SetGridFlags(ChartFlags::Left);
        panel.symmetric = false;
        const bool shown = GetGraphType(i) != 0;
        panel.row->setVisible(shown);
        m_shownPanels += shown ? 1 : 0;
    }
}

// Serves all lists alike, so it refreshes every tool tip instead of asking which list changed.
// Cursor and comparisons are kept, as the way itself is the same.
void CDlgDiagrams::OnListChanged()
{
    for (Panel& panel : m_panels)
        panel.list->setToolTip(PlainTip(panel.list->currentText()));
    LayoutPanels();
    BuildDiagrams(true, true);
}

void CDlgDiagrams::AlignPanels()
{
    // Setting a column width can make a chart lay itself out again, which would call this method
    // from within itself.
    if (m_aligning)
        return;
    m_aligning = true;
    int widest = 0;
    // Natural widths are compared, not the widths set earlier, so the common column can shrink
    // again. Charts that need 40 and 55 pixels both get 55; panels without a graph get 0 and do
    // not count.
    for (int i = 0; i < PanelCount; ++i)
        if (GetGraphType(i) != 0)
            widest = std::max(widest, m_panels[static_cast<std::size_t>(i)].chart->GetLayout().naturalLeftColumnWidth);
    for (int i = 0; i < PanelCount; ++i)
        m_panels[static_cast<std::size_t>(i)].chart->SetMinLeftColumnWidth(GetGraphType(i) != 0 ? widest : 0);
    m_aligning = false;
}

void CDlgDiagrams::HideCursors()
{
    for (Panel& panel : m_panels) {
        panel.chart->SetCursor(0.0, 0.0, std::wstring(), false);
        panel.chart->update();
    }
}

namespace {

// Whether the table's way has times (its first point has one).
bool HasTimes(const WayStatistics& table)
{
    if (table.GetRowCount() == 0)
        return false;
    const Waypoint* first = table.GetRows()[0].point;
    return first != nullptr && first->HasTime();
}

// The seconds a way took to each row's distance less what the reference took
// to it; ChartNoValue where either has no time there, everywhere when the way
// has none.
std::vector<double> RelativeTimeColumn(WayStatistics& own, WayStatistics& reference, bool timed)
{
    const std::size_t rows = own.GetRowCount();
    std::vector<double> column(rows, ChartNoValue);
    if (!timed)
        return column;
    // Both times are looked up at the same distance, not at the same row, since the two ways have
    // their points in different places. With 620 s here and 600 s for the reference the entry is
    // 20, meaning this way was slower.
    for (std::size_t r = 0; r < rows; ++r) {
        const double distance = own.GetValue(r, WayQuantity::Distance);
        const double a = own.GetElapsedTimeAtDistance(distance);
        const double b = reference.GetElapsedTimeAtDistance(distance);
        if (Present(a) && Present(b) && a >= 0.0 && b >= 0.0 && Present(a - b))
            column[r] = a - b;
    }
    return column;
}

// Whether the points of a graph of this kind are made from the statistics
// alone (on either thread): values and paces over the distance, and the
// relative times.
bool IsTableCurve(GraphKind kind)
{
    switch (kind) {
    case GraphKind::Elevation:
    case GraphKind::Value:
    case GraphKind::Temperature:
    case GraphKind::Elapsed:
    case GraphKind::Pace:
    case GraphKind::Relative: return true;
    // The time of day reads the waypoints and a histogram reads the settings, so both are left to
    // AddWayCurves.
    default: return false;
    }
}

// The points of a value or pace graph of the table: the graph's quantity,
// converted, over the distance; ChartNoValue where it has none.
std::vector<ChartPoint> CurvePoints(const WayStatistics& table, const GraphType& graph, GraphKind kind)
{
    const auto quantity = static_cast<WayQuantity>(graph.quantity);
    std::vector<ChartPoint> points;
    points.reserve(table.GetRowCount());
    for (std::size_t r = 0; r < table.GetRowCount(); ++r) {
        const double v = table.GetValue(r, quantity);
        double y = ChartNoValue;
        // A value of 0 is left out before the conversion and the result is tested again, so an
        // infinite pace does not reach the chart.
        if (kind == GraphKind::Pace) {
            const double pace = Present(v) && v != 0.0 ? graph.Convert(v) : ChartNoValue;
            y = Present(pace) ? pace : ChartNoValue;
        } else if (Present(v)) {
            y = graph.Convert(v);
        }
        // A row without a value still gives a point. AddWayCurves relies on this when it compares
        // the number of points with the number of rows.
        points.push_back({table.GetValue(r, WayQuantity::Distance), y, 0});
    }
    return points;
}

// The points of a column of values over the table's distances.
std::vector<ChartPoint> ColumnPoints(const WayStatistics& table, const std::vector<double>& column)
{
    std::vector<ChartPoint> points;
    points.reserve(column.size());
    // The column may not be longer than the table, as its index is used as the row number.
    for (std::size_t r = 0; r < column.size(); ++r)
        points.push_back({table.GetValue(r, WayQuantity::Distance), column[r], 0});
    return points;
}

} // namespace

// The "relative" curve of every table (the shown way's first), made from the
// statistics on the pane's thread.
struct CDlgDiagrams::RelativeTimes {
    // Filled before the job is posted, because HasTimes looks at waypoints and the job is to work
    // from the tables alone.
    std::vector<char> timed; // whether the table's way has times, per table
    std::vector<std::vector<double>> columns;
    // Set when a column exists for each table; after an early stop it stays false and the columns
    // are not used.
    bool done = false;
};

// The points of the curves made from the statistics on the pane's thread:
// per table (the shown way's first) and panel, those IsTableCurve names.
struct CDlgDiagrams::PanelCurves {
    struct Graph {
        int panel = 0;
        // A copy, so the job does not depend on m_table, which may change to another unit system
        // meanwhile.
        GraphType graph;
        GraphKind kind = GraphKind::None;
    };
    std::vector<Graph> graphs;                  // what to make, for every table
    std::vector<std::vector<ChartPoint>> points; // table * PanelCount + panel
    // 1 where the points were really made. A 0 makes AddWayCurves compute that curve itself.
    std::vector<char> made;                      // the same
    bool done = false;

    void Make(const std::vector<WayStatistics*>& tables, const RelativeTimes* relative,
              const std::atomic<bool>& stop)
    {
        points.assign(tables.size() * PanelCount, {});
        made.assign(tables.size() * PanelCount, 0);
        for (std::size_t t = 0; t < tables.size(); ++t) {
            for (const Graph& g : graphs) {
                // Asked before each curve, so a dropped job ends after the curve in hand. The
                // early return leaves done false, and the points made so far are ignored.
                if (stop.load(std::memory_order_relaxed))
                    return;
                const std::size_t at = t * PanelCount + static_cast<std::size_t>(g.panel);
                if (g.kind != GraphKind::Relative) {
                    points[at] = CurvePoints(*tables[t], g.graph, g.kind);
                } else if (relative != nullptr && relative->done && t < relative->columns.size()) {
                    points[at] = ColumnPoints(*tables[t], relative->columns[t]);
                } else {
                    continue;
                }
                made[at] = 1;
            }
        }
        done = true;
    }
};

// Rebuilds everything shown from m_way and m_comparisons. Old job results are given up first, then
// the cursor is noted, the charts are emptied and the tables set up. Short ways go on to
// ShowDiagrams directly, long ones through the job and TakeStatistics.
void CDlgDiagrams::BuildDiagrams(bool keepCursor, bool keepComparisons)
{
    m_stale = false;
    // Comes before the tables are touched, so that no result of the earlier build is taken into
    // the new ones.
    m_job->Drop();
    m_relativeTimes.reset();
    m_curves.reset();
    if (!keepComparisons)
        m_comparisons.clear();
    // The cursor is remembered as a row of the old table and must be looked up before Build
    // replaces that table. The row number can be used again afterwards, while the chart's own
    // cursor is cleared below.
    std::ptrdiff_t cursorRow = -1;
    double cursorX = 0.0;
    if (keepCursor && m_panels[0].chart->GetCursor(&cursorX) && m_statistics.IsComputed(WayQuantity::Distance))
        cursorRow = m_statistics.FindRowByDistance(cursorX);

    // The way may have left the project since it was selected; the pane then goes empty.
    if (!m_way.IsNone() && !m_way.IsInProject(m_document.GetProject()))
        m_way.Clear();
    for (Panel& panel : m_panels) {
        panel.chart->ClearSeries();
        panel.chart->ClearMarkers();
        panel.chart->SetCursor(0.0, 0.0, std::wstring(), false);
        panel.chart->SetLabelCallback(0, {});
        panel.chart->SetTitle(std::wstring());
        panel.chart->SetPlotShown(false);
        panel.chart->SetLabelFlags(0);
        panel.chart->update();
    }
    m_comparisonStatistics.clear();
    if (m_way.IsNone()) {
        m_statistics.Reset();
        FinishDiagrams(cursorRow);
        return;
    }
    const AppSettings& settings = m_document.GetSettings();
    const auto method = static_cast<GeodesyMethod>(settings.Method);
    m_statistics.Build(m_way, method, settings.ConcatTrkSeg, settings.AscDscThreshold, 0.0);
    // One long way is enough to send all the tables to the job. The rows are counted after Build,
    // since the table has none before it.
    bool longWay = m_statistics.GetRowCount() >= m_backgroundMinimum;
    m_comparisonStatistics.resize(m_comparisons.size());
    for (std::size_t n = 0; n < m_comparisons.size(); ++n) {
        m_comparisonStatistics[n].Build(m_comparisons[n], method, settings.ConcatTrkSeg, settings.AscDscThreshold,
                                        0.0);
        longWay = longWay || m_comparisonStatistics[n].GetRowCount() >= m_backgroundMinimum;
    }
    const std::vector<WayQuantity> quantities = GetShownQuantities();
    if (longWay) {
        // The panels stay empty until the statistics arrive.
        std::vector<const WayStatistics*> tables{&m_statistics};
        for (const WayStatistics& other : m_comparisonStatistics)
            tables.push_back(&other);
        // The relative times of the ways look up each row's distance in the
        // shown way's table: found there too.
        CPaneStatisticsJob::Finish findRelative;
        bool relative = false;
        for (int i = 0; i < PanelCount; ++i)
            relative = relative || GetGraphKind(GetGraphType(i)) == GraphKind::Relative;
        if (relative) {
            m_relativeTimes = std::make_shared<RelativeTimes>();
            m_relativeTimes->timed.push_back(HasTimes(m_statistics));
            for (const WayStatistics& other : m_comparisonStatistics)
                m_relativeTimes->timed.push_back(HasTimes(other));
        }
        // So are the points of the curves made from the statistics alone.
        m_curves = std::make_shared<PanelCurves>();
        for (int i = 0; i < PanelCount; ++i) {
            const int type = GetGraphType(i);
            const GraphKind kind = GetGraphKind(type);
            if (type != 0 && IsTableCurve(kind))
                m_curves->graphs.push_back({i, (*m_table)[static_cast<std::size_t>(type)], kind});
        }
        // Captures shared pointers, not the pane: the job can finish with its own hold on both
        // objects even after the members have been reset.
        findRelative = [times = m_relativeTimes, curves = m_curves](const std::vector<WayStatistics*>& computed,
                                                                    const std::atomic<bool>& stop) {
            if (times) {
                std::vector<std::vector<double>> columns;
                // Table 0, the shown way, is the reference for each column, its own included,
                // where the differences come out as 0.
                for (std::size_t t = 0; t < computed.size() && !stop.load(std::memory_order_relaxed); ++t)
                    columns.push_back(RelativeTimeColumn(*computed[t], *computed[0], times->timed[t] != 0));
                // The size must be compared before the next line moves the columns away.
                times->done = columns.size() == computed.size();
                times->columns = std::move(columns);
            }
            // Comes after the relative times, because Make copies from their columns.
            curves->Make(computed, times.get(), stop);
        };
        m_job->Post(tables, quantities, cursorRow, std::move(findRelative));
        // No cursor yet, since the distances of its row are not computed. The row travels with the
        // job and comes back through Take.
        FinishDiagrams(-1);
        return;
    }
    const DocWaitCursor wait(m_document.GetUi());
    // Short ways are computed here under a wait cursor, with the same list of quantities the job
    // would have got.
    for (WayQuantity quantity : quantities) {
        m_statistics.Compute(quantity);
        for (WayStatistics& other : m_comparisonStatistics)
            other.Compute(quantity);
    }
    ShowDiagrams(cursorRow);
}

// Collects what the chosen graphs need, each quantity once. The distance is always included
// because it is the x value of every curve and of the cursor.
std::vector<WayQuantity> CDlgDiagrams::GetShownQuantities() const
{
    std::vector<WayQuantity> quantities{WayQuantity::Distance};
    const auto add = [&quantities](WayQuantity quantity) {
        if (std::find(quantities.begin(), quantities.end(), quantity) == quantities.end())
            quantities.push_back(quantity);
    };
    for (int i = 0; i < PanelCount; ++i) {
        const int type = GetGraphType(i);
        if (type == 0)
            continue;
        const GraphType& graph = (*m_table)[static_cast<std::size_t>(type)];
        // A graph whose quantity lies outside the range has no column in the table and adds
        // nothing here.
        if (graph.quantity >= 0 && graph.quantity < static_cast<int>(WayQuantityCount))
            add(static_cast<WayQuantity>(graph.quantity));
        const GraphKind kind = GetGraphKind(type);
        if (kind == GraphKind::Elevation)
            add(WayQuantity::Ascent); // for the cursor text
        // A histogram weighs each value by the length of its leg.
        if (kind == GraphKind::Histogram)
            add(WayQuantity::LegDistance);
    }
    return quantities;
}

void CDlgDiagrams::TakeStatistics(std::uint64_t ticket, bool wait)
{
    std::vector<WayStatistics*> tables{&m_statistics};
    for (WayStatistics& other : m_comparisonStatistics)
        tables.push_back(&other);
    std::ptrdiff_t cursorRow = -1;
    // The tables are filled by Take, and the curves are drawn just when it succeeds.
    if (m_job->Take(ticket, wait, tables, cursorRow))
        ShowDiagrams(cursorRow);
    // Released after ShowDiagrams, which moves the finished points out of them.
    m_relativeTimes.reset();
    m_curves.reset();
}

void CDlgDiagrams::ShowDiagrams(std::ptrdiff_t cursorRow)
{
    // The shown way goes first so that its curve is series 0 of each chart. The title, the zero
    // line and the zone lines depend on that.
    AddWayCurves(0, m_statistics, m_way, WayColour);
    for (std::size_t n = 0; n < m_comparisons.size() && n < m_comparisonStatistics.size(); ++n)
        AddWayCurves(n + 1, m_comparisonStatistics[n], m_comparisons[n], ComparisonColour(n + 1));
    // The curves hold what the comparisons gave.
    m_comparisonStatistics.clear();
    // Looks from the bottom up for the last panel with a graph, which alone gets the distance
    // labels. With graphs in panels 0 and 2, panel 2 carries them for both.
    for (int i = PanelCount - 1; i >= 0; --i) {
        if (GetGraphType(i) == 0)
            continue;
        CElevationCtrl& chart = *m_panels[static_cast<std::size_t>(i)].chart;
        chart.SetLabelFlags(chart.GetLabelFlags() | ChartFlags::X);
        break;
    }
    FinishDiagrams(cursorRow);
}

void CDlgDiagrams::FinishDiagrams(std::ptrdiff_t cursorRow)
{
    int first = -1;
    for (int i = 0; i < PanelCount; ++i) {
        Panel& panel = m_panels[static_cast<std::size_t>(i)];
        // The symmetric flag was set while the curves were added, so scaling has to wait until
        // they are all in.
        panel.chart->AutoScale(7 | (panel.symmetric ? ChartFlags::LeftSymmetric : 0));
        panel.chart->InvalidateLayout();
        if (first < 0 && GetGraphType(i) != 0)
            first = i;
    }
    // Without any graph the distance slider takes the last panel's (empty) range.
    if (first < 0)
        first = PanelCount - 1;
    // Setting the sliders can report a change of range, and OnSliderChanged would then copy
    // sliders not yet updated back into the charts.
    m_ignoreSliders = true;
    double low = 0.0, high = 0.0;
    // One distance slider serves all panels and takes its limits from the first one in use.
    m_panels[static_cast<std::size_t>(first)].chart->GetXRange(low, high);
    m_distanceSlider->SetMinMax(low, high);
    m_distanceSlider->SetRange(low, high);
    for (Panel& panel : m_panels) {
        panel.chart->GetLeftRange(low, high);
        panel.slider->SetMinMax(low, high);
        panel.slider->SetRange(low, high);
    }
    m_ignoreSliders = false;

    if (cursorRow >= 0)
        ShowCursor(static_cast<std::size_t>(cursorRow), true);
    // After posting a job the charts are still empty, so the signal waits for the second pass,
    // when the curves are there.
    if (!m_job->IsPending())
        emit diagramsShown();
}

void CDlgDiagrams::AddWayCurves(std::size_t table, WayStatistics& statistics, const MetaItem& item,
                                COLORREF colour)
{
    std::wstring name;
    item.GetDisplayName(name);
    const auto& rows = statistics.GetRows();
    const WayStatistics& main = m_statistics;
    for (int i = 0; i < PanelCount; ++i) {
        const int type = GetGraphType(i);
        if (type == 0)
            continue;
        Panel& panel = m_panels[static_cast<std::size_t>(i)];
        CElevationCtrl& chart = *panel.chart;
        const GraphType& graph = (*m_table)[static_cast<std::size_t>(type)];
        const GraphKind kind = GetGraphKind(type);
        // Asked before AddSeries, so it is true for the first way in this chart. The title names
        // that way; a further way reduces it to the graph's own title.
        const bool first = chart.GetData().GetSeriesCount() == 0;
        chart.SetTitle(first ? graph.title + L" - " + name : graph.title);
        // Curves made from the statistics alone come whole, from the pane's
        // thread when it made them.
        const bool tableCurve = IsTableCurve(kind);
        const int series = chart.AddSeries(name, tableCurve ? 0 : rows.size(), colour, ChartPenSolid, true, 0);
        const std::size_t at = table * PanelCount + static_cast<std::size_t>(i);
        // The job's points are used only if they were completed and match this table row for row.
        // Otherwise the curve is computed here, with the same helper functions and so the same
        // result.
        const bool made = tableCurve && m_curves != nullptr && m_curves->done && at < m_curves->made.size() &&
                          m_curves->made[at] != 0 && m_curves->points[at].size() == rows.size();
        const auto quantity = static_cast<WayQuantity>(graph.quantity);
        // Asks for the quantities this graph reads, so the code below does not depend on which
        // path filled the table.
        statistics.Compute(WayQuantity::Distance);
        if (graph.quantity >= 0 && graph.quantity < static_cast<int>(WayQuantityCount))
            statistics.Compute(quantity);
        if (kind == GraphKind::Elevation)
            statistics.Compute(WayQuantity::Ascent); // for the cursor text
        const auto distanceAt = [&](std::size_t r) { return rows[r][WayQuantity::Distance]; };

        switch (kind) {
        case GraphKind::Elevation:
        case GraphKind::Value:
        case GraphKind::Temperature:
        case GraphKind::Elapsed:
            chart.SetPoints(series, made ? std::move(m_curves->points[at]) : CurvePoints(statistics, graph, kind));
            // Drawn once per chart, with the first way. The symmetric range asked for here is
            // applied by FinishDiagrams and puts the zero line in the middle.
            if (type == GraphNumber::Gradient && first) {
                chart.AddMarker(std::wstring(), 0.0, ZeroLineColour, ChartPenSolid, ChartMarkerKind::LeftValue, 1);
                panel.symmetric = true;
            }
            if (kind == GraphKind::Elapsed)
                chart.SetLabelCallback(0, DurationText);
            break;
        case GraphKind::Pace:
            chart.SetPoints(series, made ? std::move(m_curves->points[at]) : CurvePoints(statistics, graph, kind));
            chart.SetLabelCallback(0, DurationText);
            break;
        case GraphKind::Relative: {
            if (made) {
                chart.SetPoints(series, std::move(m_curves->points[at]));
            } else {
                // Next best to finished points is a finished column of the job; failing that, the
                // times are looked up here on the spot.
                const bool found = m_relativeTimes != nullptr && m_relativeTimes->done &&
                                   table < m_relativeTimes->columns.size() &&
                                   m_relativeTimes->columns[table].size() == rows.size();
                std::vector<double> here;
                // RelativeTimeColumn takes both tables as non-const, because it looks up times
                // through them, hence the cast.
                if (!found)
                    here = RelativeTimeColumn(statistics, const_cast<WayStatistics&>(main), HasTimes(statistics));
                chart.SetPoints(series, ColumnPoints(statistics, found ? m_relativeTimes->columns[table] : here));
            }
            chart.SetLabelCallback(0, DurationText);
            break;
        }
        case GraphKind::TimeOfDay:
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const Waypoint* point = rows[r].point;
                const bool timed = point != nullptr && point->HasTime();
                // Each row keeps its point, with ChartNoValue where the waypoint has no time.
                chart.SetPoint(series, r, distanceAt(r), timed ? static_cast<double>(point->time) : ChartNoValue);
            }
            chart.SetLabelCallback(0, [](double value, int) { return LocalTimeText(value); });
            break;
        case GraphKind::Histogram:
            AddHistogram(panel, series, statistics, type);
            break;
        case GraphKind::None: break;
        }

        const bool hasSeries = chart.GetData().GetSeriesCount() > 0;
        // A histogram has no scale on the left, as the labels of its zone lines give the limits.
        chart.SetLabelFlags(kind == GraphKind::Histogram ? 0 : ChartFlags::Left);
        chart.SetPlotShown(hasSeries);
        // A legend is needed only once a second way has joined the chart.
        chart.SetLegendPosition(chart.GetData().GetSeriesCount() > 1 ? ChartFlags::LegendAuto
                                                                     : ChartFlags::LegendNone);
    }
}

// Adds up the leg lengths of the way by zone of the graph's value and draws each zone as a bar
// lying along the distance axis, as long as the distance spent in it.
void CDlgDiagrams::AddHistogram(Panel& panel, int series, WayStatistics& statistics, int type)
{
    const HistogramInfo* info = &Histograms[0];
    for (const HistogramInfo& h : Histograms)
        if (h.type == type)
            info = &h;
    ZoneHistogram histogram;
    // Limits from the settings are used if the text holds at least one, otherwise the built-in
    // preset of this type.
    if (histogram.ParseLimits(HistogramSetting(m_document.GetSettings(), type)) == 0)
        histogram.SetPreset(info->preset);
    const GraphType& graph = (*m_table)[static_cast<std::size_t>(type)];
    const auto quantity = static_cast<WayQuantity>(graph.quantity);
    statistics.ComputeList({WayQuantity::LegDistance, WayQuantity::Distance, quantity});
    const auto& rows = statistics.GetRows();
    for (const WayStatisticsRow& row : rows) {
        const double v = row[quantity];
        const double leg = row[WayQuantity::LegDistance];
        // Values are converted before sorting, so the zone limits are in the units shown. A row
        // without a leg length adds 0 to its zone.
        if (Present(v))
            histogram.Add(graph.Convert(v), Present(leg) ? leg : 0.0);
    }
    CElevationCtrl& chart = *panel.chart;
    const std::size_t zones = histogram.GetZoneCount();
    // Five points for each zone and one more at the end; the loop below fills them by position.
    chart.SetPointCount(series, 5 * zones + 1);
    for (std::size_t k = 0; k < zones; ++k) {
        const double lower = histogram.GetZoneLower(k);
        const double upper = histogram.GetZoneUpper(k);
        const double sum = histogram.GetZoneSum(k);
        // A zone from 100 to 120 with 800 m gives the corners (0, 120), (800, 120), (800, 100) and
        // (0, 100). The fifth point has no value and separates the bar from the next one.
        chart.SetPoint(series, 5 * k, 0.0, upper);
        chart.SetPoint(series, 5 * k + 1, sum, upper);
        chart.SetPoint(series, 5 * k + 2, sum, lower);
        chart.SetPoint(series, 5 * k + 3, 0.0, lower);
        chart.SetPoint(series, 5 * k + 4, 0.0, ChartNoValue);
        // Zone lines are drawn once, with the main way's curves.
        if (k > 0 && chart.GetData().GetSeriesCount() == 1)
            chart.AddMarker(FormatGraphText(info->labelFormat, {lower}), lower, ZeroLineColour, ChartPenDot,
                            ChartMarkerKind::LeftValue, 2);
    }
    // The last point has no height but lies at the way's full length, so the series reaches as far
    // along the axis as the other panels' curves.
    const double total = rows.empty() ? 0.0 : rows.back()[WayQuantity::Distance];
    chart.SetPoint(series, 5 * zones, Present(total) ? total : 0.0, ChartNoValue);
}

// Puts the cursor of all panels on one row of the shown way's table; the quantities read here must
// have been computed for it. Comparisons have no cursor text of their own.
void CDlgDiagrams::ShowCursor(std::size_t row, bool scrollIntoView)
{
    if (row >= m_statistics.GetRowCount())
        return;
    const WayStatisticsRow& data = m_statistics.GetRows()[row];
    const double x = data[WayQuantity::Distance];
    const GraphType& distance = (*m_table)[0];
    // Panels without a graph get the cursor too. BuildDiagrams asks panel 0 for its position,
    // whether or not that panel shows anything.
    for (int i = 0; i < PanelCount; ++i) {
        const int type = GetGraphType(i);
        const GraphType& graph = (*m_table)[static_cast<std::size_t>(type)];
        std::wstring text = FormatGraphText(distance.valueFormat, {distance.Convert(x)});
        const auto quantity = static_cast<WayQuantity>(graph.quantity);
        const bool inTable = graph.quantity >= 0 && graph.quantity < static_cast<int>(WayQuantityCount);
        const double v = inTable ? data[quantity] : NoValue;
        switch (GetGraphKind(type)) {
        case GraphKind::Elevation: {
            // A missing ascent is shown as 0, so the format still gets both of its numbers.
            const double ascent = data[WayQuantity::Ascent];
            if (Present(v))
                text += FormatGraphText(graph.valueFormat,
                                        {graph.Convert(v), graph.Convert(Present(ascent) ? ascent : 0.0)});
            else
                text += FormatGraphText(graph.noValue);
            break;
        }
        case GraphKind::Value:
        case GraphKind::Temperature:
            text += Present(v) ? FormatGraphText(graph.valueFormat, {graph.Convert(v)}) : FormatGraphText(graph.noValue);
            break;
        case GraphKind::Pace:
            // Same tests as in CurvePoints, so the text has a pace exactly where the curve has
            // one.
            text += Present(v) && v != 0.0 && Present(graph.Convert(v))
                        ? FormatGraphText(graph.valueFormat, {}, DurationText(graph.Convert(v), 0))
                        : FormatGraphText(graph.noValue);
            break;
        case GraphKind::Elapsed:
            // Elapsed time is already in seconds and goes into the text without conversion.
            text += Present(v) ? FormatGraphText(graph.valueFormat, {}, DurationText(v, 0))
                               : FormatGraphText(graph.noValue);
            break;
        case GraphKind::TimeOfDay:
            text += data.point != nullptr && data.point->HasTime()
                        ? FormatGraphText(graph.valueFormat, {}, LocalTimeText(static_cast<double>(data.point->time)))
                        : FormatGraphText(graph.noValue);
            break;
        default: break;
        }
        CElevationCtrl& chart = *m_panels[static_cast<std::size_t>(i)].chart;
        chart.SetCursor(x, 0.0, text, true);
        // Painted at once instead of waiting for the event loop; hidden charts are skipped.
        if (chart.isVisible())
            chart.repaint();
    }
    if (scrollIntoView)
        ScrollIntoView(x);
}

void CDlgDiagrams::OnSliderChanged()
{
    if (m_ignoreSliders)
        return;
    double low = 0.0, high = 0.0;
    m_distanceSlider->GetRange(low, high);
    // One handler serves all sliders, so every chart gets its ranges again whichever slider moved.
    for (Panel& panel : m_panels) {
        panel.chart->SetXRange(low, high);
        double bottom = 0.0, top = 0.0;
        panel.slider->GetRange(bottom, top);
        panel.chart->SetLeftRange(bottom, top);
    }
}

void CDlgDiagrams::AddComparison(const MetaItem& item)
{
    if (!IsWayKind(item.kind))
        return;
    m_comparisons.push_back(item);
    // Beyond the limit the oldest comparison goes. Colours follow the position, so the remaining
    // ones each move up to the colour of their predecessor.
    if (m_comparisons.size() > MaxComparisons)
        m_comparisons.erase(m_comparisons.begin());
    BuildDiagrams(true, true);
}

bool CDlgDiagrams::ShowsOrHolds(const MetaItem& item) const
{
    if (ShowsWayOrPart(item))
        return true;
    for (const MetaItem& comparison : m_comparisons)
        if (item.IsEqual(comparison) || item.IsChildOf(comparison))
            return true;
    return false;
}

// Whether the children named by the hint include the target, or the track
// of a target segment.
bool CDlgDiagrams::HitsByRemoval(const MetaItem& target, const CUpdateHint& hint) const
{
    return HintRemovesItem(hint, target);
}

// Takes the place of a direct build for changes from outside, because the pane may be hidden at
// that time.
void CDlgDiagrams::Rebuild(bool keepCursor, bool keepComparisons)
{
    // A hidden pane builds when it is shown: the diagrams of a long way take
    // seconds, and nobody sees them. What it held may refer to points that go.
    if (!isVisible()) {
        m_job->Drop();
        m_relativeTimes.reset();
        m_curves.reset();
        if (!keepComparisons)
            m_comparisons.clear();
        // Remembered so that the diagrams can be built later; Print does so before it draws. The
        // cursor is given up here, since its row belongs to the table reset next.
        m_stale = true;
        m_statistics.Reset();
        return;
    }
    BuildDiagrams(keepCursor, keepComparisons);
}

// Translates document changes into rebuilds. What differs between the cases is whether the cursor
// and the comparisons survive, and whether the change concerns the ways held here at all.
void CDlgDiagrams::OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    switch (code) {
    case HintCode::All:
        m_way.Clear();
        SelectUnitTable();
        Rebuild(false, false);
        break;
    case HintCode::Units:
        // Comes before the rebuild, whose curves are converted with the table chosen here. The
        // distances in the statistics stay the same, so the cursor can be kept.
        SelectUnitTable();
        Rebuild(true, true);
        break;
    case HintCode::SelectItem:
        if (hint == nullptr)
            break;
        // Selecting something that is not a way empties the pane. Selecting the same way again
        // still rebuilds it and drops the comparisons.
        if (!hint->item.IsEqual(m_way)) {
            if (IsWayKind(hint->item.kind))
                m_way = hint->item;
            else
                m_way.Clear();
        }
        Rebuild(false, false);
        break;
    case HintCode::DistanceMethod:
    case HintCode::ElevationChart:
    case HintCode::Histograms:
    case HintCode::TrackSegmentsHidden:
        Rebuild(false, false);
        break;
    case HintCode::ChildrenRemoved:
        if (hint != nullptr && ShowsOrHolds(hint->item))
            Rebuild(false, true);
        break;
    case HintCode::ChildrenInserted:
    case HintCode::OrderChanged:
        if (hint != nullptr && ShowsOrHolds(hint->item))
            Rebuild(false, false);
        break;
    case HintCode::ChildrenRemoving: {
        if (hint == nullptr)
            break;
        // If the shown way goes, the comparisons have nothing to be compared with and go too.
        // Otherwise just the comparisons that are hit are taken out.
        if (HitsByRemoval(m_way, *hint)) {
            m_way.Clear();
            Rebuild(false, false);
            break;
        }
        const std::size_t before = m_comparisons.size();
        m_comparisons.erase(std::remove_if(m_comparisons.begin(), m_comparisons.end(),
                                           [&](const MetaItem& item) { return HitsByRemoval(item, *hint); }),
                            m_comparisons.end());
        // A changed count means a comparison was dropped; without one the diagrams can stay as
        // they are.
        if (m_comparisons.size() != before)
            Rebuild(true, true);
        break;
    }
    case HintCode::PointsChanged: {
        if (hint == nullptr)
            break;
        // Looks both ways: the hint's item may be a held way or a part of one, or a held way may
        // be among the children the hint names.
        bool hit = ShowsOrHolds(hint->item) || HitsByRemoval(m_way, *hint);
        for (const MetaItem& item : m_comparisons)
            hit = hit || HitsByRemoval(item, *hint);
        if (hit)
            Rebuild(true, true);
        break;
    }
    case HintCode::ShowPoint:
        ShowPointOf(sender, hint);
        break;
    default: break;
    }
}

bool CDlgDiagrams::CanPrint() const
{
    return !m_way.IsNone() && m_shownPanels > 0;
}

void CDlgDiagrams::Print(QPainter& painter, const QRect& target)
{
    // A stale pane must be built first, and that may post a job. The wait has to follow, or the
    // panels would be printed empty.
    if (m_stale)
        BuildStale();
    WaitForDiagrams();
    // Also protects the divisions by m_shownPanels below.
    if (m_shownPanels == 0)
        return;
    const QRect rect = PrintArea(target, *m_panelArea);
    int band = 0;
    for (int i = 0; i < PanelCount; ++i) {
        if (GetGraphType(i) == 0)
            continue;
        Panel& panel = m_panels[static_cast<std::size_t>(i)];
        // The lower edge of a band uses the same formula as the next band's upper edge, so
        // rounding leaves no gap. A height of 100 with three panels gives 0 to 33, 33 to 66 and 66
        // to 100.
        const int top = rect.top() + rect.height() * band / m_shownPanels;
        const int bottom = rect.top() + rect.height() * (band + 1) / m_shownPanels;
        ++band;
        const QRect part(rect.left(), top, rect.width(), bottom - top);
        painter.save();
        // Keeps a chart from drawing into its neighbour's band; restore lifts the clipping before
        // the next panel.
        painter.setClipRect(part);
        PrintChart(painter, *panel.chart, *panel.slider, part);
        painter.restore();
    }
}
