// The Elevation pane over a track of 100,000 points with elevations:
// rebuilding the profile, painting the chart at 1920 x 400 and moving the
// cursor (which must not lay the chart out again).
//
// The statistics of so long a track are computed on the pane's thread: the
// rebuild's time runs until the profile is shown, its CPU time is what the
// window's thread spends (copying the points' values, filling the chart).
//
// BM_BuildProfileNearWaypoints rebuilds the profile of a track of 100,000
// points with 200 waypoints beside it, each of which gets a marker: finding
// them measures every waypoint against every leg (on the pane's thread; the
// CPU time is again the window's thread's).
//
// BM_SelectSlices, BM_ToggleWaypoints and BM_ResizeSlices time what a user
// does with the pane shown, at 100,000 and 1,000,000 points with the 200
// waypoints: select the track, hide and show the waypoints, resize the pane.
// Each reports the longest single slice of the window's thread (longest_ms:
// one handler, or one wake-up while the rest arrives from the pane's thread)
// and the sum of all slices (total_ms), CPU time of that thread.
#include "BenchDocument.h"
#include "BenchShared.h"
#include "controls/qt/ButtonST.h"
#include "ui/charts/DlgElevation.h"
#include "ui/charts/ElevationCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPoints = 100000;

struct Fixture : BenchDocument {
    std::unique_ptr<CDlgElevation> pane;
    Track* track = nullptr;

    Fixture()
    {
        track = AddTrack(L"Long track", kPoints, [](Waypoint& p, int i) {
            p.lat = 47.0 + i * 0.0001;
            p.lon = 8.0 + 0.01 * std::sin(i / 500.0);
            p.elevation = 500.0 + 300.0 * std::sin(i / 7000.0) + 5.0 * std::sin(i / 13.0);
        });
        pane = std::make_unique<CDlgElevation>(*doc);
        pane->GetChart()->resize(1920, 400);
        doc->AddListener(pane.get());
        doc->SelectItem(MetaItem::OfTrack(track), nullptr);
        pane->BuildProfile(false);
        pane->WaitForProfile();
    }
    ~Fixture()
    {
        doc->RemoveListener(pane.get());
        pane.reset();
    }
};

Fixture& Shared()
{
    static Fixture* fixture = KeepUntilBenchmarkEnd(new Fixture);
    return *fixture;
}

void BM_BuildProfile(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.pane->BuildProfile(false);
        f.pane->WaitForProfile();
    }
}
BENCHMARK(BM_BuildProfile)->Unit(benchmark::kMillisecond);

void BM_PaintChart(benchmark::State& state)
{
    Fixture& f = Shared();
    CElevationCtrl& chart = *f.pane->GetChart();
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    for (auto _ : state) {
        chart.InvalidateLayout();
        chart.render(&image);
    }
}
BENCHMARK(BM_PaintChart)->Unit(benchmark::kMillisecond);

void BM_MoveCursor(benchmark::State& state)
{
    Fixture& f = Shared();
    CElevationCtrl& chart = *f.pane->GetChart();
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    const int layouts = chart.GetLayoutCount();
    std::size_t row = 0;
    for (auto _ : state) {
        row = (row + 997) % kPoints;
        f.pane->ShowCursor(row, false);
        chart.render(&image);
    }
    state.counters["layouts"] = chart.GetLayoutCount() - layouts;
}
BENCHMARK(BM_MoveCursor)->Unit(benchmark::kMillisecond);

// A straight track of the given length with 200 waypoints 300 m east of it,
// evenly along it.
struct WaypointsFixture : BenchDocument {
    static constexpr int kWaypoints = 200;
    std::unique_ptr<CDlgElevation> pane;

    explicit WaypointsFixture(int points)
    {
        Track* track = AddTrack(L"Long track", points, [](Waypoint& p, int i) {
            p.lat = 40.0 + i * 0.00001;
            p.lon = 8.0 + 0.0001 * std::sin(i / 50.0);
            p.elevation = 500.0 + 300.0 * std::sin(i / 7000.0);
        });
        Wpts& waypoints = doc->GetProject().waypoints;
        for (int k = 0; k < kWaypoints; ++k) {
            auto* w = new Waypoint;
            const int at = points / kWaypoints * k + points / (2 * kWaypoints);
            w->lat = 40.0 + at * 0.00001;
            w->lon = 8.0 + 0.0035;
            w->name = L"W" + std::to_wstring(k);
            waypoints.Append(w);
        }
        pane = std::make_unique<CDlgElevation>(*doc);
        pane->GetChart()->resize(1920, 400);
        doc->AddListener(pane.get());
        doc->SelectItem(MetaItem::OfTrack(track), nullptr);
        pane->WaitForProfile();
    }
    ~WaypointsFixture()
    {
        doc->RemoveListener(pane.get());
        pane.reset();
    }
};

void BM_BuildProfileNearWaypoints(benchmark::State& state)
{
    WaypointsFixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.pane->BuildProfile(false);
        f.pane->WaitForProfile();
    }
    state.counters["markers"] = static_cast<double>(f.pane->GetChart()->GetMarkers().size());
}
BENCHMARK(BM_BuildProfileNearWaypoints)->Arg(100000)->Unit(benchmark::kMillisecond);

// The pane shown at 1920 x 400 beside the track and its waypoints, with the
// gradient and ascent curves on.
struct ShownFixture : WaypointsFixture {
    explicit ShownFixture(int points) : WaypointsFixture(points)
    {
        pane->GetGradientButton()->click();
        pane->GetAscentButton()->click();
        pane->resize(1920, 400);
        pane->show();
        pane->WaitForProfile();
        QApplication::processEvents();
    }
    void Report(benchmark::State& state, const ActionSlices& slices) const
    {
        slices.Report(state);
        state.counters["markers"] = static_cast<double>(pane->GetChart()->GetMarkers().size());
    }
};

void BM_SelectSlices(benchmark::State& state)
{
    ShownFixture f(static_cast<int>(state.range(0)));
    const MetaItem track = MetaItem::OfTrack(f.doc->GetProject().tracks[0]);
    f.Report(state, MeasureSelections(state, *f.doc, track, [&f] { return f.pane->IsProfilePending(); }));
}
BENCHMARK(BM_SelectSlices)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ToggleWaypoints(benchmark::State& state)
{
    ShownFixture f(static_cast<int>(state.range(0)));
    const MetaItem list = MetaItem::WaypointList(&f.doc->GetProject().waypoints);
    // Waits for the waypoints' markers (the chart may hold a zero line too).
    const auto waypointMarkers = [&f] {
        std::size_t n = 0;
        for (const auto& marker : f.pane->GetChart()->GetMarkers())
            n += marker->kind == ChartMarkerKind::Vertical ? 1 : 0;
        return n;
    };
    const std::size_t markers = waypointMarkers();
    ActionSlices toggle{"hide, show", state.range(0), {}};
    for (auto _ : state) {
        toggle.Measure([&](WindowSlices& slices) {
            slices.Run([&] { f.doc->SetVisibleState(list, false); });
            slices.Run([] { QApplication::processEvents(); });
            slices.Run([&] { f.doc->SetVisibleState(list, true); });
            slices.WaitFor([&] { return waypointMarkers() == markers; });
            slices.Run([] { QApplication::processEvents(); });
        });
    }
    f.Report(state, toggle);
}
BENCHMARK(BM_ToggleWaypoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResizeSlices(benchmark::State& state)
{
    ShownFixture f(static_cast<int>(state.range(0)));
    ActionSlices resize{"resize", state.range(0), {}};
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        resize.Measure([&](WindowSlices& slices) {
            slices.Run([&] {
                f.pane->resize(wide ? 1600 : 1920, wide ? 300 : 400);
                QApplication::processEvents();
            });
            slices.Run([&] { f.pane->repaint(); });
        });
    }
    f.Report(state, resize);
}
BENCHMARK(BM_ResizeSlices)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
