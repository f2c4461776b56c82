#pragma once

#include "geo/calc/Units.h"
#include "ui/charts/WayChartPane.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CButtonST;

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
class CDlgElevation : public CWayChartPane {
    Q_OBJECT

public:
    // Its help context id (F1 with the focus in the pane) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 145;
    // Colours of the curves (0x00BBGGRR).
    static constexpr COLORREF ElevationColour = 0x0000FF;
    static constexpr COLORREF GradientColour = 0x008000;
    static constexpr COLORREF AscentColour = 0x0000FF;
    static constexpr COLORREF WaypointColour = 0x007F00;
    // The radius of the smoothed profile, metres.
    static constexpr double SmoothingRadius = 100.0;

    explicit CDlgElevation(CAppDoc& document, QWidget* parent = nullptr);
    ~CDlgElevation() override;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    void OnInitialUpdate() override;

    // The one rebuild of the pane; keepCursor puts the cursor back on the
    // row it stood at. A long way's profile is shown when its statistics
    // arrive from the pane's thread.
    void BuildProfile(bool keepCursor);
    // True while the statistics of the shown way are computed on the pane's thread.
    bool IsProfilePending() const { return IsStatisticsPending(); }
    // Waits for the statistics under way and shows the profile.
    void WaitForProfile() { WaitForStatistics(); }
    // Markers for the waypoints near a shown route or track. Those of a way
    // of BackgroundMinimum points or more are looked for on a thread of the
    // pane (unless found with its statistics): the chart shows none until
    // they arrive, then markersShown is emitted.
    void UpdateWaypointMarkers();
    // True while the waypoint markers are looked for on the pane's thread.
    bool AreMarkersPending() const;
    // Waits for the markers under way and shows them.
    void WaitForMarkers();
    void ShowCursor(std::size_t row, bool scrollIntoView) override;

    bool CanPrint() const;
    void Print(QPainter& painter, const QRect& target);

    CElevationCtrl* GetChart() const { return m_chart; }
    CRangeSlider* GetElevationSlider() const { return m_elevationSlider; }
    CButtonST* GetSmoothButton() const { return m_smoothButton; }
    CButtonST* GetDgmButton() const { return m_dgmButton; }
    CButtonST* GetAscentButton() const { return m_ascentButton; }
    CButtonST* GetGradientButton() const { return m_gradientButton; }

signals:
    // The profile of the shown way (or the empty chart without one) is complete.
    void profileShown();
    // The waypoint markers looked for on the pane's thread have arrived.
    void markersShown();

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
    void BuildStale() override { BuildProfile(false); }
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
    void TakeStatistics(std::uint64_t ticket, bool wait) override;
    void OnButton();
    void OnSliderChanged() override;
    void HideCursors() override;
    void ForgetWay() { m_way.Clear(); }
    bool RemovesShownWay(const CUpdateHint& hint) const;

    CElevationCtrl* m_chart = nullptr;
    CRangeSlider* m_elevationSlider = nullptr;
    CButtonST* m_smoothButton = nullptr;
    CButtonST* m_dgmButton = nullptr;
    CButtonST* m_ascentButton = nullptr;
    CButtonST* m_gradientButton = nullptr;
    bool m_smooth = false;
    bool m_dgm = false;
    bool m_ascent = false;
    bool m_gradient = false;
    UnitSystem m_units;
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
