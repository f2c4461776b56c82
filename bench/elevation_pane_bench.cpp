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
#include "BenchDocument.h"
#include "BenchShared.h"
#include "ui/charts/DlgElevation.h"
#include "ui/charts/ElevationCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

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

} // namespace
