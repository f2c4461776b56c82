#pragma once

#include "app/core/ExView.h"
#include "geo/calc/Units.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaItem.h"

#include <QRect>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CAppDoc;
class CElevationCtrl;
class CRangeSlider;
class QPainter;
class CButtonST;
class CPaneStatisticsJob;

// The pane "Elevation": the profile of the route, track or track segment
// selected in the project. Elevation over distance with the way's name,
// length, ascent and descent in the legend, optionally smoothed, with the
// gradient on the right axis and the accumulated ascent, and vertical markers
// for the waypoints near the way. A click on the curve moves the cursor there
// and asks the other views to show that point; a point shown elsewhere moves
// the cursor here. The distance slider below and the elevation slider at the
// left zoom the chart.
//
// The statistics of a way of BackgroundMinimum points or more are computed on
// a thread of the pane (from a copy of the points' values): the chart stays
// empty until they arrive, then shows the profile and profileShown is
// emitted. The waypoints near the way are found there too, from a copy of
// their positions and names taken with the points. Statistics for a way or a
// version of it no longer shown are dropped; printing waits for them. When
// the waypoints are shown again later, the markers of such a way are looked
// for on the pane's thread alone (the profile stays usable meanwhile).
//
// A document listener: the main frame registers it with CAppDoc::AddListener.
class CDlgElevation : public QWidget, public CExView {
    Q_OBJECT

public:
    // Its help context id (F1 with the focus in the pane) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 145;
    // Colours of the curves (0x00BBGGRR).
    static constexpr COLORREF ElevationColour = 0x0000FF;
    static constexpr COLORREF GradientColour = 0x008000;
    static constexpr COLORREF AscentColour = 0x0000FF;
    static constexpr COLORREF WaypointColour = 0x007F00;
    static constexpr COLORREF ZeroLineColour = 0x808080;
    // The radius of the smoothed profile, metres.
    static constexpr double SmoothingRadius = 100.0;
    // Ways with at least this many points are computed on the pane's thread.
    static constexpr std::size_t BackgroundMinimum = 20'000;

    explicit CDlgElevation(CAppDoc& document, QWidget* parent = nullptr);
    ~CDlgElevation() override;
    CDlgElevation(const CDlgElevation&) = delete;
    CDlgElevation& operator=(const CDlgElevation&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    void OnInitialUpdate() override;
    // The size a new docking pane opens with.
    QSize sizeHint() const override { return QSize(600, 200); }

    // The one rebuild of the pane; keepCursor puts the cursor back on the
    // row it stood at. A long way's profile is shown when its statistics
    // arrive from the pane's thread.
    void BuildProfile(bool keepCursor);
    // True while the statistics of the shown way are computed on the pane's thread.
    bool IsProfilePending() const;
    // Waits for the statistics under way and shows the profile.
    void WaitForProfile();
    // Another limit for computing on the pane's thread (BackgroundMinimum by default).
    void SetBackgroundMinimum(std::size_t points) { m_backgroundMinimum = points; }
    // Markers for the waypoints near a shown route or track. Those of a way
    // of BackgroundMinimum points or more are looked for on a thread of the
    // pane (unless found with its statistics): the chart shows none until
    // they arrive, then markersShown is emitted.
    void UpdateWaypointMarkers();
    // True while the waypoint markers are looked for on the pane's thread.
    bool AreMarkersPending() const;
    // Waits for the markers under way and shows them.
    void WaitForMarkers();
    // Puts the cursor on the row; scrollIntoView moves a zoomed distance range
    // so that the cursor lies a quarter of the range inside it.
    void ShowCursor(std::size_t row, bool scrollIntoView);

    // The printing host calls CanPrint, then SetPrintOptions and
    // PreparePrinting when printing begins, Print for the page and
    // EndPrinting at the end.
    void SetPrintOptions(bool preserveRange, bool preserveAspectRatio);
    bool CanPrint() const;
    // The number of pages: always one.
    int PreparePrinting() const { return 1; }
    void Print(QPainter& painter, const QRect& target);
    void EndPrinting() {}

    const MetaItem& GetShownWay() const { return m_way; }
    CElevationCtrl* GetChart() const { return m_chart; }
    CRangeSlider* GetDistanceSlider() const { return m_distanceSlider; }
    CRangeSlider* GetElevationSlider() const { return m_elevationSlider; }
    CButtonST* GetSmoothButton() const { return m_smoothButton; }
    CButtonST* GetDgmButton() const { return m_dgmButton; }
    CButtonST* GetAscentButton() const { return m_ascentButton; }
    CButtonST* GetGradientButton() const { return m_gradientButton; }
    WayStatistics& GetStatistics() { return m_statistics; }

signals:
    // The profile of the shown way (or the empty chart without one) is complete.
    void profileShown();
    // The waypoint markers looked for on the pane's thread have arrived.
    void markersShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct NearWaypoints;
    struct ProfileCurves;

    // Whether the settings, the waypoints and the kind of way call for markers.
    bool ShowsWaypointMarkers() const;
    // The waypoints the markers would be looked for among now; null when the
    // pane shows no markers for the way.
    std::shared_ptr<NearWaypoints> CollectWaypoints() const;
    // BuildProfile now, or when the pane is shown.
    void Rebuild(bool keepCursor);
    // Fills the chart from the computed statistics.
    void ShowProfile(std::ptrdiff_t cursorRow);
    // Whether the chart shows the gradient's zero line.
    bool ShowsZeroLine() const;
    // The chart's markers: those of the waypoints found (none without), then
    // the zero line.
    void SetMarkers(const NearWaypoints* nearby);
    // Forgets the marker search under way.
    void DropMarkerSearch();
    // Takes the markers the pane's thread found and shows them.
    void TakeMarkers(std::uint64_t ticket, bool wait);
    // Scales, markers and sliders of the chart as it is filled now.
    void FinishProfile(std::ptrdiff_t cursorRow);
    // Takes the statistics the pane's thread computed and shows them.
    void TakeStatistics(std::uint64_t ticket, bool wait);
    void OnButton();
    void OnSliderChanged();
    void OnChartNotify(int code, double x, double y);
    void ForgetWay() { m_way.Clear(); }
    bool ShowsOrHolds(const MetaItem& item) const;
    bool RemovesShownWay(const CUpdateHint& hint) const;

    CAppDoc& m_document;
    CElevationCtrl* m_chart = nullptr;
    CRangeSlider* m_distanceSlider = nullptr;
    CRangeSlider* m_elevationSlider = nullptr;
    CButtonST* m_smoothButton = nullptr;
    CButtonST* m_dgmButton = nullptr;
    CButtonST* m_ascentButton = nullptr;
    CButtonST* m_gradientButton = nullptr;
    MetaItem m_way;
    bool m_stale = false; // hints came while hidden: build when shown
    bool m_smooth = false;
    bool m_dgm = false;
    bool m_ascent = false;
    bool m_gradient = false;
    WayStatistics m_statistics;
    bool m_ignoreSliders = false;
    bool m_preserveRange = false;
    bool m_preserveAspectRatio = false;
    UnitSystem m_units;
    std::size_t m_backgroundMinimum = BackgroundMinimum;
    std::unique_ptr<CPaneStatisticsJob> m_job; // the statistics under way on the pane's thread
    // The waypoints near the way, found with the statistics on the pane's
    // thread; held from their arrival until the markers are made.
    std::shared_ptr<NearWaypoints> m_nearWaypoints;
    // The curves made with the statistics on the pane's thread; held from
    // their arrival until the chart takes them.
    std::shared_ptr<ProfileCurves> m_curves;
    // The waypoint markers looked for alone on the pane's thread, and what
    // that search fills.
    std::unique_ptr<CPaneStatisticsJob> m_markerJob;
    std::shared_ptr<NearWaypoints> m_markerSearch;
};
