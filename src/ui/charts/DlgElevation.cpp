/*
 * Shows the elevation profile of the selected route, track or track segment over its distance,
 * with optional gradient and ascent curves, waypoint markers and two sliders that zoom the axes.
 * Hints and buttons set the way or the options and end in BuildProfile. It computes the statistics
 * of a short way at once, or posts those of a long one to a thread that hands them back through
 * TakeStatistics. Both paths meet in ShowProfile and then FinishProfile, which sets scales,
 * markers, sliders and cursor in that order. A second job looks for markers alone when the profile
 * already stands. The objects a thread fills are shared between it and the pane, so the pane can
 * let go of them at any time.
 */
#include "ui/charts/DlgElevation.h"

#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ButtonST.h"
#include "controls/qt/RangeSlider.h"
#include "geo/base/Geodesy.h"
#include "geo/base/WayNearBlocks.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/charts/HintRemoval.h"
#include "ui/charts/PaneStatisticsJob.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the profile shows of the way's statistics.
const std::vector<WayQuantity> ProfileQuantities{WayQuantity::Distance, WayQuantity::Elevation, WayQuantity::Ascent,
                                                 WayQuantity::Descent, WayQuantity::Gradient};

// One waypoint near the way: where along the way, and how far beside it.
struct WaypointCandidate {
    // Index into NearWaypoints::names; the coordinates are at twice this index in latLon.
    std::size_t waypoint = 0;
    double position = 0.0; // metres along the way
    double distance = 0.0; // metres beside it
};

// A curve of the profile: distance and the quantity (0 where it has none) of every row.
std::vector<ChartPoint> ProfileCurve(const WayStatistics& table, WayQuantity quantity)
{
    // One point per row, including rows without a value, so the curves of a way keep the same
    // number of points.
    std::vector<ChartPoint> points;
    points.reserve(table.GetRowCount());
    for (std::size_t row = 0; row < table.GetRowCount(); ++row) {
        const double value = table.GetValue(row, quantity);
        points.push_back({table.GetValue(row, WayQuantity::Distance), HasValue(value) ? value : 0.0, 0});
    }
    return points;
}

// The first row with an elevation decides. A table without rows gives false, and ShowProfile
// relies on that before it reads the last row.
bool HasElevations(const WayStatistics& table)
{
    for (std::size_t row = 0; row < table.GetRowCount(); ++row) {
        if (HasValue(table.GetValue(row, WayQuantity::Elevation)))
            return true;
    }
    return false;
}

} // namespace

// The curves of a long way's profile, made on the pane's thread from the
// computed statistics: elevation, then gradient and ascent when asked for
// and the way has elevations.
struct CDlgElevation::ProfileCurves {
    // The choices are copied in, so that Make on the thread reads no members of the pane.
    ProfileCurves(bool withGradient, bool withAscent) : gradient(withGradient), ascent(withAscent) {}

    bool gradient = false;
    bool ascent = false;
    bool hasElevation = false;
    std::vector<ChartPoint> elevation;
    std::vector<ChartPoint> gradients;
    std::vector<ChartPoint> ascents;
    // Set last by Make. While it is false, ShowProfile makes the curves itself.
    bool done = false;

    // The elevation curve is made even for a way without elevations: it is then a flat line at 0
    // over the full distance. The other two stay empty in that case.
    void Make(const WayStatistics& table)
    {
        hasElevation = HasElevations(table);
        elevation = ProfileCurve(table, WayQuantity::Elevation);
        if (gradient && hasElevation)
            gradients = ProfileCurve(table, WayQuantity::Gradient);
        if (ascent && hasElevation)
            ascents = ProfileCurve(table, WayQuantity::Ascent);
        done = true;
    }
};

// The waypoints a marker is looked for among, as they were when the profile
// was built, and the markers found.
struct CDlgElevation::NearWaypoints {
    std::vector<double> latLon; // latitude then longitude per waypoint
    std::vector<std::wstring> names;
    double proximity = 0.0; // metres beside the way a waypoint may lie
    double limit = 0.0;     // passages closer than this along the way are one
    std::vector<WaypointCandidate> found; // in the order along the way
    // True only after a complete search; a stopped one leaves it false and found untouched.
    bool done = false;

    // Finds the waypoints near the way whose distances the table holds;
    // false when stopped or the table has no positions.
    bool Find(const WayStatistics& table, const std::atomic<bool>* stop)
    {
        return Find(table.CopyPositions(), CopyDistances(table), stop);
    }
    // The same for a way given by the longitude and latitude of its points
    // and their distances along it.
    bool Find(const std::vector<double>& lonLat, const std::vector<double>& distances, const std::atomic<bool>* stop);

    // The distances along the way of the table's rows; empty when not computed.
    static std::vector<double> CopyDistances(const WayStatistics& table);
};

// The copy lets a search run on the thread without reading the pane's table. An empty result makes
// Find return false.
std::vector<double> CDlgElevation::NearWaypoints::CopyDistances(const WayStatistics& table)
{
    if (!table.IsComputed(WayQuantity::Distance))
        return {};
    std::vector<double> distances(table.GetRowCount());
    for (std::size_t row = 0; row < distances.size(); ++row)
        distances[row] = table.GetValue(row, WayQuantity::Distance);
    return distances;
}

// Tests each waypoint against the segments of the way in their order, so a waypoint passed twice
// can give two candidates. The result is stored only at the end, which means a stopped search
// leaves nothing half done behind.
bool CDlgElevation::NearWaypoints::Find(const std::vector<double>& lonLat, const std::vector<double>& distances,
                                        const std::atomic<bool>* stop)
{
    const std::size_t rows = distances.size();
    // Each row needs a longitude and a latitude: 10 distances go with 20 coordinates. Positions
    // that do not match the distances cannot be searched.
    if (rows == 0 || lonLat.size() != 2 * rows)
        return false;
    // A null flag means the search cannot be stopped, as when UpdateWaypointMarkers runs it
    // directly.
    const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    // Mind the two orders: lonLat holds the longitude first, latLon of the waypoints the latitude
    // first.
    const auto lon = [&lonLat](std::size_t row) { return lonLat[2 * row]; };
    const auto lat = [&lonLat](std::size_t row) { return lonLat[2 * row + 1]; };
    const auto along = [&distances](std::size_t row) { return distances[row]; };
    // Long ways: only the blocks of segments that can come within reach.
    const WayNearBlocks blocks(lonLat.data(), rows);
    // The block test works with angles, so the reach in metres is divided by the sphere's radius;
    // the cross-track angle below is multiplied by it to get metres back.
    const double reach = proximity / GeoSphereRadius;
    std::vector<WaypointCandidate> candidates;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const double waypointLat = latLon[2 * i];
        const double waypointLon = latLon[2 * i + 1];
        // A single point makes no segment, so the distance to the point itself is measured. The
        // candidate then lies at that point's distance along the way.
        if (rows == 1) {
            double distance = 0.0, azimuth = 0.0;
            GeoDistanceAzimuth(lon(0), lat(0), waypointLon, waypointLat, distance, azimuth, GeodesyMethod::Ellipsoid);
            if (distance <= proximity)
                candidates.push_back({i, along(0), distance});
            continue;
        }
        for (std::size_t block = 0; block < blocks.GetBlockCount(); ++block) {
            // Asked at block 0 of each waypoint and then at every 256th block, so that many
            // waypoints on a short way can be interrupted as well as few on a long one.
            if (block % 256 == 0 && stopped())
                return false;
            if (!blocks.MayBeWithin(block, waypointLat, waypointLon, reach))
                continue; // every segment of the block is out of reach
            // j is the end point of a segment and j - 1 its start, which is why a block is
            // described by its first and last end.
            for (std::size_t j = blocks.GetFirstEnd(block); j < blocks.GetLastEnd(block); ++j) {
                double fraction = 0.0;
                const double distance =
                    CrossTrackAngle(lat(j - 1), lon(j - 1), lat(j), lon(j), waypointLat, waypointLon, &fraction) *
                    GeoSphereRadius;
                // Written as a negation so that a distance that is not a number is rejected too.
                if (!(distance < proximity))
                    continue;
                // The nearest place is interpolated between the segment's ends: from 1000 m to
                // 1040 m with fraction 0.25 it lies at 1010 m.
                const double start = along(j - 1);
                const double position = start + fraction * (along(j) - start);
                // Neighbouring segments of one passage each report the waypoint, and this joins
                // them. With a limit of 500 and a candidate kept at 1010 m, a hit at 1300 m is
                // joined (1010 > 800), while one at 1600 m becomes a passage of its own (1010 is
                // not above 1100). When the nearer hit replaces the kept one, later hits are
                // compared with the new position. Looking at the last candidate is enough because
                // a waypoint's segments are visited in order.
                if (!candidates.empty() && candidates.back().waypoint == i &&
                    candidates.back().position > position - limit) {
                    // Two passages close together: only the nearer one stays.
                    if (distance < candidates.back().distance)
                        candidates.back() = {i, position, distance};
                } else {
                    candidates.push_back({i, position, distance});
                }
            }
        }
    }
    // So far the candidates are grouped by waypoint. The stable sort orders them along the way and
    // keeps the waypoints' order where positions are equal.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const WaypointCandidate& a, const WaypointCandidate& b) { return a.position < b.position; });
    found = std::move(candidates);
    done = true;
    return true;
}

// The marker job has to exist before the BuildProfile call at the end, because that call drops any
// marker search.
CDlgElevation::CDlgElevation(CAppDoc& document, QWidget* parent) : CWayChartPane(document, parent, 200)
{
    setObjectName(QStringLiteral("DlgElevation"));
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    m_chart = new CElevationCtrl(this);
    m_chart->setObjectName(QStringLiteral("ElevationChart"));
    m_distanceSlider = new CRangeSlider(this);
    m_distanceSlider->setObjectName(QStringLiteral("DistanceSlider"));
    m_elevationSlider = new CRangeSlider(this);
    m_elevationSlider->setObjectName(QStringLiteral("ElevationSlider"));
    m_elevationSlider->SetVertical(true);
    m_elevationSlider->SetInverted(true);

    // The buttons share one slot, OnButton, which reads their states back, so a further button
    // needs its flag read there.
    const auto makeButton = [this](const char* name, int icon, const QString& tooltip, Qt::Key key) {
        auto* button = new CButtonST(this);
        button->setObjectName(QString::fromLatin1(name));
        button->SetIconResources(icon);
        button->SetTooltip(tooltip);
        button->SetCheckBox(true);
        button->SetDrawFocusWhenFlat(true);
        connect(button, &CButtonST::clicked, this, &CDlgElevation::OnButton);
        // Alt and the letter, while the focus is in the pane.
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // click() toggles the button and emits clicked, so the keys take the same path as the
        // mouse.
        connect(shortcut, &QShortcut::activated, button, [button]() {
            // Keeps Alt+D without effect while the DGM button is hidden and disabled.
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
        return button;
    };
    m_smoothButton = makeButton("SmoothButton", 281, QStringLiteral("Smooth Curves (Alt+S)"), Qt::Key_S);
    m_dgmButton = makeButton("DgmButton", 282, QStringLiteral("Digital Ground Model, DGM (Alt+D)"),
                             Qt::Key_D);
    m_ascentButton = makeButton("AscentButton", 283,
                                QStringLiteral("Accumulated Elevation Gain, Ascent (Alt+A)"), Qt::Key_A);
    m_gradientButton = makeButton("GradientButton", 284, QStringLiteral("Gradient (Alt+G)"), Qt::Key_G);
    // No elevation models are available to the pane yet: the DGM profile stays off.
    m_dgmButton->hide();
    m_dgmButton->setEnabled(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_elevationSlider, 0, 0);
    layout->addWidget(m_chart, 0, 1, 1, 2);
    layout->addWidget(m_distanceSlider, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    for (CButtonST* button : {m_smoothButton, m_dgmButton, m_ascentButton, m_gradientButton})
        buttons->addWidget(button);
    layout->addLayout(buttons, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
    // The preferred height of the horizontal slider also serves as the width of the vertical one,
    // so both look equally thick.
    const int extent = m_distanceSlider->sizeHint().height();
    m_distanceSlider->setFixedHeight(extent);
    m_elevationSlider->setFixedWidth(extent);
    m_elevationSlider->setMinimumHeight(8);
    setMinimumSize(120, 60);

    connect(m_distanceSlider, &CRangeSlider::rangeChanged, this, &CDlgElevation::OnSliderChanged);
    connect(m_elevationSlider, &CRangeSlider::rangeChanged, this, &CDlgElevation::OnSliderChanged);
    connect(m_chart, &CElevationCtrl::chartNotify, this, &CDlgElevation::OnChartNotify);

    // The waypoint markers looked for alone (the waypoints shown again) arrive
    // from the pane's thread as the statistics do.
    m_markerJob = std::make_unique<CPaneStatisticsJob>(*this, [this](std::uint64_t ticket) { TakeMarkers(ticket, false); });

    m_chart->SetPlotShown(false);
    m_chart->SetLabelFlags(0);
    BuildProfile(false);
}

// The threads are ended here, while the members that the arriving results would use still exist.
CDlgElevation::~CDlgElevation()
{
    // Nothing arrives any more once the threads have ended.
    m_markerJob.reset();
    m_job.reset();
}

void CDlgElevation::OnInitialUpdate()
{
    BuildProfile(false);
}

// It does not matter which button was clicked: the states are read back together. A full rebuild
// is needed because smoothing changes the statistics themselves, not just the choice of curves.
void CDlgElevation::OnButton()
{
    m_smooth = m_smoothButton->isChecked();
    m_dgm = m_dgmButton->isChecked() && m_dgmButton->isEnabled();
    m_ascent = m_ascentButton->isChecked();
    m_gradient = m_gradientButton->isChecked();
    BuildProfile(false);
}

// Starts the profile over for m_way: drops pending work, empties the chart, then builds the
// statistics now or on the thread. With keepCursor the cursor returns to the row it was on, not to
// the same distance.
void CDlgElevation::BuildProfile(bool keepCursor)
{
    m_stale = false;
    // What is under way belongs to the profile being replaced, so it is dropped before
    // m_statistics is reset or rebuilt below.
    m_job->Drop();
    m_nearWaypoints.reset();
    m_curves.reset();
    DropMarkerSearch();
    m_units.Init(m_document.GetSystemOfMeasurement());
    const DistanceUnit* units = m_units.GetUnits();
    const DistanceUnit& shortUnit = units[m_units.GetShortUnit()];
    m_chart->SetLeftAxis(shortUnit.fromMetres, shortUnit.name, ChartFlags::AlignMiddle);
    m_chart->SetRightAxis(1.0, L"%", ChartFlags::AlignMiddle);
    m_chart->SetXAxis(units[0].fromMetres, units[0].name, ChartFlags::AlignCentre);
    m_chart->SetGridFlags(ChartFlags::X | ChartFlags::Left);

    // The elevation models do not answer the pane yet.
    m_dgm = false;

    // The row has to be looked up here, while the chart still has its cursor and m_statistics
    // still describes the old profile; -1 means no cursor.
    std::ptrdiff_t cursorRow = -1;
    double cursorX = 0.0;
    if (keepCursor && m_chart->GetCursor(&cursorX) && m_statistics.IsComputed(WayQuantity::Distance))
        cursorRow = m_statistics.FindRowByDistance(cursorX);

    // The chart is emptied before the way is examined, so that the early returns below leave an
    // empty plot and not the previous way's.
    m_chart->ClearSeries();
    m_chart->ClearMarkers();
    m_chart->SetCursor(0.0, 0.0, std::wstring(), false);
    m_chart->SetTitle(std::wstring());
    m_chart->SetPlotShown(false);
    m_chart->SetLabelFlags(0);
    m_chart->update();

    // A way that has left the project is forgotten. FinishProfile still runs, to bring the sliders
    // and markers in line with the empty chart.
    if (m_way.IsNone() || !m_way.IsInProject(m_document.GetProject())) {
        m_way.Clear();
        m_statistics.Reset();
        FinishProfile(-1);
        return;
    }
    const AppSettings& settings = m_document.GetSettings();
    m_statistics.Build(m_way, static_cast<GeodesyMethod>(settings.Method), settings.ConcatTrkSeg,
                       settings.AscDscThreshold, m_smooth ? SmoothingRadius : 0.0);
    if (m_statistics.GetRowCount() >= m_backgroundMinimum) {
        // The chart stays empty until the statistics arrive; the waypoints
        // near the way are found with them.
        // The curves are made there as well.
        m_curves = std::make_shared<ProfileCurves>(m_gradient, m_ascent);
        m_nearWaypoints = CollectWaypoints();
        // The function holds its own references to the curves and waypoints, so they stay alive
        // when a rebuild resets the members meanwhile. The curves come first; the marker search is
        // skipped or cut short on a stop.
        CPaneStatisticsJob::Finish finish = [curves = m_curves, nearby = m_nearWaypoints](
                                                const std::vector<WayStatistics*>& tables,
                                                const std::atomic<bool>& stop) {
            curves->Make(*tables.front());
            if (nearby && !stop.load(std::memory_order_relaxed))
                nearby->Find(*tables.front(), &stop);
        };
        // The cursor row travels with the job and comes back from Take. FinishProfile is given -1
        // because there is nothing yet to place a cursor on, and it holds profileShown back while
        // the job is pending.
        m_job->Post({&m_statistics}, ProfileQuantities, cursorRow, std::move(finish));
        FinishProfile(-1);
        return;
    }
    const DocWaitCursor wait(m_document.GetUi());
    for (WayQuantity quantity : ProfileQuantities)
        m_statistics.Compute(quantity);
    ShowProfile(cursorRow);
}

void CDlgElevation::TakeStatistics(std::uint64_t ticket, bool wait)
{
    std::ptrdiff_t cursorRow = -1;
    if (m_job->Take(ticket, wait, {&m_statistics}, cursorRow))
        ShowProfile(cursorRow);
    // The curves' points have been moved into the chart, and a later UpdateWaypointMarkers has to
    // collect the waypoints afresh instead of using this old copy.
    m_nearWaypoints.reset();
    m_curves.reset();
}

// Expects the quantities in ProfileQuantities to be computed. Reached directly from BuildProfile
// for short ways and from TakeStatistics for long ones.
void CDlgElevation::ShowProfile(std::ptrdiff_t cursorRow)
{
    m_chart->SetTitle(m_smooth ? L"Elevation (smoothed)" : L"Elevation");
    m_chart->SetPlotShown(true);
    m_chart->SetLabelFlags(ChartFlags::X | ChartFlags::Left);
    std::wstring name;
    m_way.GetDisplayName(name);

    // The curves made with the statistics, else made now.
    std::shared_ptr<ProfileCurves> curves = m_curves;
    // Null for a short way, whose curves are made here on the spot.
    if (curves == nullptr || !curves->done) {
        curves = std::make_shared<ProfileCurves>(m_gradient, m_ascent);
        curves->Make(m_statistics);
    }
    const bool hasElevation = curves->hasElevation;
    const std::size_t rows = m_statistics.GetRowCount();
    const double total = rows == 0 ? 0.0 : m_statistics.GetValue(rows - 1, WayQuantity::Distance);
    std::wstring info = name + L"\n" + m_units.FormatDistance(total, 3) + L"\n";
    // An elevation was found, so there is at least one row and rows - 1 is a valid index.
    if (hasElevation) {
        const double ascent = m_statistics.GetValue(rows - 1, WayQuantity::Ascent);
        const double descent = m_statistics.GetValue(rows - 1, WayQuantity::Descent);
        // The descent loses its sign before it is formatted, since the minus is appended as text:
        // -120 is formatted as 120 and followed by "-".
        info += m_units.FormatShortDistance(HasValue(ascent) ? ascent : 0.0) + L"+, " +
                m_units.FormatShortDistance(HasValue(descent) ? std::fabs(descent) : 0.0) + L"-";
        const double high = m_statistics.GetMaxGradient();
        const double low = m_statistics.GetMinGradient();
        if (HasValue(high) && HasValue(low))
            info += L"\nmax " + FormatPercent(high) + L", min " + FormatPercent(low);
    } else {
        info += L"no elevation data";
    }

    const int elevation = m_chart->AddSeries(info, 0, ElevationColour, ChartPenSolid, false, 0);
    // The points are moved, not copied, so a set of curves serves for one showing only.
    m_chart->SetPoints(elevation, std::move(curves->elevation));
    if (m_gradient && hasElevation) {
        const int s = m_chart->AddSeries(L"Gradient [%]", 0, GradientColour, ChartPenSolid, false, 1);
        m_chart->SetPoints(s, std::move(curves->gradients));
    }
    if (m_ascent && hasElevation) {
        const int s = m_chart->AddSeries(L"Ascent", 0, AscentColour, ChartPenDot, false, 0);
        m_chart->SetPoints(s, std::move(curves->ascents));
    }
    FinishProfile(cursorRow);
}

// Brings axes, markers, sliders and cursor in line with whatever the chart holds now, including
// nothing at all. The scaling has to come first because the later steps read the chart's ranges.
void CDlgElevation::FinishProfile(std::ptrdiff_t cursorRow)
{
    m_chart->AutoScale(ChartFlags::ScaleX | ChartFlags::ScaleLeft | ChartFlags::ScaleRight |
                       ChartFlags::RightSymmetric);
    double low = 0.0, high = 0.0;
    m_chart->GetLeftRange(low, high);
    // A level way has no height to scale: 250 to 250 is widened to 249 to 251. The right axis
    // below is treated alike.
    if (low == high)
        m_chart->SetLeftRange(low - 1.0, high + 1.0);
    m_chart->GetRightRange(low, high);
    if (low == high)
        m_chart->SetRightRange(low - 1.0, high + 1.0);

    if (ShowsZeroLine())
        m_chart->SetLabelFlags(m_chart->GetLabelFlags() | ChartFlags::Right);
    UpdateWaypointMarkers();
    m_chart->InvalidateLayout();

    // The sliders are set one after the other. Without this guard OnSliderChanged could copy the
    // still old range of one into the chart while the other is being set.
    m_ignoreSliders = true;
    m_chart->GetXRange(low, high);
    m_distanceSlider->SetMinMax(low, high);
    m_distanceSlider->SetRange(low, high);
    m_chart->GetLeftRange(low, high);
    m_elevationSlider->SetMinMax(low, high);
    m_elevationSlider->SetRange(low, high);
    m_ignoreSliders = false;

    // The row was found in the former table. After points were removed it may lie past the end,
    // and the cursor then stays hidden.
    if (cursorRow >= 0 && static_cast<std::size_t>(cursorRow) < m_statistics.GetRowCount())
        ShowCursor(static_cast<std::size_t>(cursorRow), true);
    // For a long way this is reached twice, first with the empty chart and again with the curves;
    // the signal belongs to the second time. Markers searched for alone may follow later with
    // markersShown.
    if (!m_job->IsPending())
        emit profileShown();
}

// Track segments get no waypoint markers, only whole routes and tracks. The list's own visibility
// counts as well as the setting.
bool CDlgElevation::ShowsWaypointMarkers() const
{
    const Wpts& waypoints = m_document.GetProject().waypoints;
    return m_document.GetSettings().ElevShowWaypoints && waypoints.size() != 0 && waypoints.visible &&
           (m_way.kind == MetaItemKind::Route || m_way.kind == MetaItemKind::Track);
}

// Copies names, positions and limits, so that the thread does not read the document while it may
// change. Null means that no markers are wanted.
std::shared_ptr<CDlgElevation::NearWaypoints> CDlgElevation::CollectWaypoints() const
{
    if (!ShowsWaypointMarkers())
        return nullptr;
    const AppSettings& settings = m_document.GetSettings();
    const Wpts& waypoints = m_document.GetProject().waypoints;
    auto nearby = std::make_shared<NearWaypoints>();
    nearby->proximity = settings.ElevProximity;
    nearby->limit = settings.ElevProximityLimit;
    nearby->latLon.reserve(2 * waypoints.size());
    nearby->names.reserve(waypoints.size());
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        nearby->latLon.push_back(waypoints[i]->lat);
        nearby->latLon.push_back(waypoints[i]->lon);
        nearby->names.push_back(waypoints[i]->name);
    }
    return nearby;
}

// Uses the markers found with the statistics when they are complete, searches at once for a short
// way, or posts a search for a long one. Needs the chart's distance range, hence its place after
// AutoScale in FinishProfile.
void CDlgElevation::UpdateWaypointMarkers()
{
    DropMarkerSearch();
    double low = 0.0, high = 0.0;
    m_chart->GetXRange(low, high);
    if (m_job->IsPending() || !(low < high) || m_statistics.GetRowCount() == 0 || !ShowsWaypointMarkers()) {
        SetMarkers(nullptr);
        return;
    }
    // The markers found with the statistics, else found now: those of a long
    // way on the pane's thread, from a copy of its positions and distances.
    std::shared_ptr<NearWaypoints> nearby = m_nearWaypoints;
    if (nearby == nullptr || !nearby->done) {
        nearby = CollectWaypoints();
        if (nearby == nullptr) {
            SetMarkers(nullptr);
            return;
        }
        std::vector<double> lonLat = m_statistics.CopyPositions();
        std::vector<double> distances = NearWaypoints::CopyDistances(m_statistics);
        if (m_statistics.GetRowCount() >= m_backgroundMinimum) {
            SetMarkers(nullptr); // until they arrive
            // Keeps the object within reach of TakeMarkers, which learns from its done flag
            // whether the search was completed.
            m_markerSearch = nearby;
            // No tables and no quantities: this job consists of its finishing function alone,
            // working on the copies moved into it.
            m_markerJob->Post({}, {}, -1,
                              [nearby, lonLat = std::move(lonLat), distances = std::move(distances)](
                                  const std::vector<WayStatistics*>&, const std::atomic<bool>& stop) {
                                  nearby->Find(lonLat, distances, &stop);
                              });
            return;
        }
        if (!nearby->Find(lonLat, distances, nullptr)) {
            SetMarkers(nullptr);
            return;
        }
    }
    SetMarkers(nearby.get());
}

bool CDlgElevation::AreMarkersPending() const
{
    return m_markerJob->IsPending();
}

// Gives up only the pane's reference; a search still running keeps its waypoints through its own.
void CDlgElevation::DropMarkerSearch()
{
    m_markerJob->Drop();
    m_markerSearch.reset();
}

// A ticket that Take refuses changes nothing, so m_markerSearch stays in place for the search it
// belongs to.
void CDlgElevation::TakeMarkers(std::uint64_t ticket, bool wait)
{
    std::ptrdiff_t unused = -1;
    if (!m_markerJob->Take(ticket, wait, {}, unused))
        return;
    const std::shared_ptr<NearWaypoints> nearby = std::move(m_markerSearch);
    // A search that found no positions or was stopped is not done; the markers are then cleared
    // except for the gradient's zero line.
    SetMarkers(nearby != nullptr && nearby->done ? nearby.get() : nullptr);
    emit markersShown();
}

// Takes the result of the latest search directly instead of leaving it to the job's notification;
// printing needs the markers before it goes on.
void CDlgElevation::WaitForMarkers()
{
    TakeMarkers(m_markerJob->GetTicket(), true);
}

// Decides both the labels of the right axis and the marker at 0, so that the two come and go
// together. While statistics are pending the chart is empty and shows neither.
bool CDlgElevation::ShowsZeroLine() const
{
    return m_gradient && !m_way.IsNone() && !m_job->IsPending();
}

// Replaces the chart's markers as a whole; null leaves just the zero line, if it is shown. The
// names come from the copy in nearby, because the indices refer to the list as it was collected.
void CDlgElevation::SetMarkers(const NearWaypoints* nearby)
{
    m_chart->ClearMarkers();
    if (nearby != nullptr) {
        const AppSettings& settings = m_document.GetSettings();
        for (const WaypointCandidate& candidate : nearby->found) {
            std::wstring text = nearby->names[candidate.waypoint];
            // With a label distance of 50, a waypoint 80 m beside the way gets its distance in
            // brackets and one at 20 m only its name. A setting of 0 turns the distances off.
            if (settings.ElevProximityLabel != 0.0 && candidate.distance >= settings.ElevProximityLabel)
                text += L" (" + m_units.FormatDistance(candidate.distance, 3) + L")";
            m_chart->AddMarker(text, candidate.position, WaypointColour, ChartPenSolid, ChartMarkerKind::Vertical,
                               0);
        }
    }
    // The gradient's zero line stays whatever becomes of the waypoints.
    if (ShowsZeroLine())
        m_chart->AddMarker(std::wstring(), 0.0, ZeroLineColour, ChartPenSolid, ChartMarkerKind::RightValue, 1);
    m_chart->update();
}

// Rows past the end are ignored, which also covers the time when the table is empty.
void CDlgElevation::ShowCursor(std::size_t row, bool scrollIntoView)
{
    if (row >= m_statistics.GetRowCount())
        return;
    const WayStatisticsRow& data = m_statistics.GetRows()[row];
    const double x = data[WayQuantity::Distance];
    // The text takes the elevation from the point itself, not from the table's Elevation quantity
    // that the curve is drawn from.
    const double elevation = data.point ? data.point->elevation : NoValue;
    const double ascent = data[WayQuantity::Ascent];
    const double gradient = data[WayQuantity::Gradient];

    std::wstring text;
    if (HasValue(elevation)) {
        text = m_units.FormatShortDistance(elevation) + L" \u00B7 " + m_units.FormatDistance(x, 3) + L" \u00B7 " +
               m_units.FormatShortDistance(HasValue(ascent) ? ascent : 0.0) + L"+";
        if (HasValue(gradient))
            text += L" \u00B7 " + FormatPercent(gradient);
    } else {
        text = m_units.FormatDistance(x, 3);
    }
    m_chart->SetCursor(x, 0.0, text, true);
    if (scrollIntoView)
        ScrollIntoView(x);
    // Painted at once instead of being queued as with update(), so the cursor does not lag behind.
    m_chart->repaint();
}

// Serves both sliders and applies both ranges, whichever of them was moved.
void CDlgElevation::OnSliderChanged()
{
    if (m_ignoreSliders)
        return;
    double low = 0.0, high = 0.0;
    m_distanceSlider->GetRange(low, high);
    m_chart->SetXRange(low, high);
    m_elevationSlider->GetRange(low, high);
    m_chart->SetLeftRange(low, high);
}

void CDlgElevation::HideCursors()
{
    m_chart->SetCursor(0.0, 0.0, std::wstring(), false);
    m_chart->update();
}

// Whether the children named by the hint include the shown way, or the track
// of a shown segment.
bool CDlgElevation::RemovesShownWay(const CUpdateHint& hint) const
{
    return HintRemovesItem(hint, m_way);
}

void CDlgElevation::Rebuild(bool keepCursor)
{
    // A hidden pane builds when it is shown: the profile of a long way takes
    // seconds, and nobody sees it. What it held may refer to points that go.
    if (!isVisible()) {
        // Results under way are dropped along with the old table, so nothing arrives for a hidden
        // pane. m_stale records that a build is owed; Print makes up for it as well. The cursor is
        // not kept in this case.
        m_job->Drop();
        m_nearWaypoints.reset();
        m_curves.reset();
        DropMarkerSearch();
        m_stale = true;
        m_statistics.Reset();
        return;
    }
    BuildProfile(keepCursor);
}

// Sorts the hints by what they cost: most lead to a full rebuild, waypoint visibility touches the
// markers only, and ShowPoint just moves the cursor.
void CDlgElevation::OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    switch (code) {
    case HintCode::All:
        ForgetWay();
        Rebuild(false);
        break;
    case HintCode::DistanceMethod:
    case HintCode::ElevationChart:
    case HintCode::ElevationSources:
    case HintCode::Units:
    case HintCode::TrackSegmentsHidden:
        Rebuild(false);
        break;
    case HintCode::SelectItem:
        if (hint == nullptr)
            break;
        if (IsWayKind(hint->item.kind)) {
            // Selecting the shown way again keeps m_way but still rebuilds the profile.
            if (!hint->item.IsEqual(m_way))
                m_way = hint->item;
        } else {
            // An item that is no way, such as a waypoint, empties the pane.
            ForgetWay();
        }
        Rebuild(false);
        break;
    case HintCode::ChildrenRemoved:
    case HintCode::ChildrenInserted:
    case HintCode::OrderChanged:
        if (hint != nullptr && ShowsWayOrPart(hint->item))
            Rebuild(false);
        break;
    // The rows of the statistics point to the way's points, so the way and its table are let go on
    // this hint.
    case HintCode::ChildrenRemoving:
        if (hint != nullptr && RemovesShownWay(*hint)) {
            ForgetWay();
            Rebuild(false);
        }
        break;
    case HintCode::PointsChanged:
        if (hint != nullptr && (ShowsWayOrPart(hint->item) || RemovesShownWay(*hint)))
            Rebuild(true);
        break;
    case HintCode::ShowPoint:
        ShowPointOf(sender, hint);
        break;
    case HintCode::VisibilityChanged: {
        // A stale or pending profile needs nothing here: FinishProfile asks for the waypoints'
        // visibility again once it is built.
        if (sender == this || m_way.IsNone() || hint == nullptr || m_stale || m_job->IsPending())
            break;
        // The hint names either a waypoint list or a whole project; for a project its waypoints
        // are examined. Other items do not affect the markers.
        const Wpts* list = hint->item.GetWaypointList();
        if (list == nullptr && hint->item.GetProject() != nullptr)
            list = &m_document.GetProject().waypoints;
        if (list == nullptr)
            break;
        if (list->visible) {
            UpdateWaypointMarkers();
        } else {
            DropMarkerSearch();
            SetMarkers(nullptr);
        }
        break;
    }
    default: break;
    }
}

bool CDlgElevation::CanPrint() const
{
    return !m_way.IsNone();
}

// The order matters: a stale profile is built first, then its statistics are awaited, and showing
// those may in turn post a marker search, which is awaited last.
void CDlgElevation::Print(QPainter& painter, const QRect& target)
{
    if (m_stale)
        BuildStale();
    WaitForProfile();
    WaitForMarkers();
    PrintChart(painter, *m_chart, *m_elevationSlider, PrintArea(target, *m_chart));
}
