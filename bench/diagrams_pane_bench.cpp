// The Diagrams pane with four panels (elevation, speed, pace over the last
// kilometre, heart-rate histogram) over a track of 100,000 points and three
// comparison tracks of the same size: the rebuild, and a cursor move through
// the four charts. BM_BuildDiagramsRelative rebuilds the same ways with the
// elevation and the time relative to the selected way, whose curves look up
// every row's distance in two ways.
//
// The statistics of so long tracks are computed on the pane's thread: the
// rebuild's time runs until the diagrams are shown, its CPU time is what the
// window's thread spends (copying the points' values, filling the charts).
//
// BM_SelectSlices, BM_SwitchGraphSlices and BM_ResizeSlices time what a user
// does with the pane shown over one track of 100,000 or 1,000,000 points:
// select the track, switch what the second chart shows (speed and gradient in
// turn), resize the pane. Each reports the longest single slice of the
// window's thread (longest_ms: one handler, or one wake-up while the rest
// arrives from the pane's thread) and the sum of all slices (total_ms), CPU
// time of that thread.
#include "BenchDocument.h"
#include "BenchShared.h"
#include "app/profile/Profile.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/core/GraphTypes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kPoints = 100000;

Track* AddVariant(BenchDocument& document, int variant)
{
    return document.AddTrack(L"Track " + std::to_wstring(variant), kPoints, [variant](Waypoint& p, int i) {
        p.lat = 47.0 + i * 0.0001;
        p.lon = 8.0 + 0.01 * std::sin(i / 500.0 + variant);
        p.elevation = 500.0 + 300.0 * std::sin(i / 7000.0) + 5.0 * std::sin(i / 13.0);
        p.time = 1600000000 + static_cast<std::int64_t>(i) * (3 + variant);
        p.heartRate = static_cast<std::int16_t>(120 + 40 * std::sin(i / 3000.0));
    });
}

struct Fixture : BenchDocument {
    std::unique_ptr<CDlgDiagrams> pane;

    explicit Fixture(const wchar_t* graphs = L"ELEVATION,CUR_SPEED_2,AVR2_PACE_2,HISTOGRAM_BPM")
        : BenchDocument([graphs](Profile& p) {
              ProfileWriteString(p, CDlgDiagrams::Section, CDlgDiagrams::GraphTypesKey, graphs);
          })
    {
        Track* main = AddVariant(*this, 0);
        Track* others[3] = {AddVariant(*this, 1), AddVariant(*this, 2), AddVariant(*this, 3)};
        pane = std::make_unique<CDlgDiagrams>(*doc);
        pane->resize(1920, 1000);
        pane->show();
        doc->AddListener(pane.get());
        doc->SelectItem(MetaItem::OfTrack(main), nullptr);
        for (Track* other : others)
            pane->AddComparison(MetaItem::OfTrack(other));
        pane->WaitForDiagrams();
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

void BM_BuildDiagrams(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.pane->BuildDiagrams(false, true);
        f.pane->WaitForDiagrams();
    }
    state.counters["series"] = static_cast<double>(f.pane->GetChart(0)->GetData().GetSeriesCount());
}
BENCHMARK(BM_BuildDiagrams)->Unit(benchmark::kMillisecond);

void BM_BuildDiagramsRelative(benchmark::State& state)
{
    static Fixture& f = *KeepUntilBenchmarkEnd(new Fixture(L"ELEVATION,TIME_ELAPSED_RELATIVE,NONE,NONE"));
    for (auto _ : state) {
        f.pane->BuildDiagrams(false, true);
        f.pane->WaitForDiagrams();
    }
    state.counters["series"] = static_cast<double>(f.pane->GetChart(1)->GetData().GetSeriesCount());
}
BENCHMARK(BM_BuildDiagramsRelative)->Unit(benchmark::kMillisecond);

void BM_MoveCursorThroughFourCharts(benchmark::State& state)
{
    Fixture& f = Shared();
    QApplication::processEvents(); // the first paint of every chart
    std::size_t row = 0;
    for (auto _ : state) {
        row = (row + 997) % kPoints;
        f.pane->ShowCursor(row, false); // repaints the four charts at once
    }
}
BENCHMARK(BM_MoveCursorThroughFourCharts)->Unit(benchmark::kMillisecond);

// One track of the given length in the four default panels, the pane shown.
struct OneTrackFixture : BenchDocument {
    std::unique_ptr<CDlgDiagrams> pane;
    Track* track = nullptr;

    explicit OneTrackFixture(int points)
        : BenchDocument([](Profile& p) {
              ProfileWriteString(p, CDlgDiagrams::Section, CDlgDiagrams::GraphTypesKey,
                                 L"ELEVATION,CUR_SPEED_2,AVR2_PACE_2,HISTOGRAM_BPM");
          })
    {
        track = AddTrack(L"Track", points, [](Waypoint& p, int i) {
            p.lat = 47.0 + i * 0.00001;
            p.lon = 8.0 + 0.001 * std::sin(i / 500.0);
            p.elevation = 500.0 + 300.0 * std::sin(i / 70000.0) + 5.0 * std::sin(i / 13.0);
            p.time = 1600000000 + static_cast<std::int64_t>(i) * 3;
            p.heartRate = static_cast<std::int16_t>(120 + 40 * std::sin(i / 3000.0));
        });
        pane = std::make_unique<CDlgDiagrams>(*doc);
        pane->resize(1920, 1000);
        pane->show();
        doc->AddListener(pane.get());
        doc->SelectItem(MetaItem::OfTrack(track), nullptr);
        pane->WaitForDiagrams();
        QApplication::processEvents();
    }
    ~OneTrackFixture()
    {
        doc->RemoveListener(pane.get());
        pane.reset();
    }
};

void BM_SelectSlices(benchmark::State& state)
{
    OneTrackFixture f(static_cast<int>(state.range(0)));
    MeasureSelections(state, *f.doc, MetaItem::OfTrack(f.track), [&f] { return f.pane->IsPending(); }).Report(state);
}
BENCHMARK(BM_SelectSlices)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SwitchGraphSlices(benchmark::State& state)
{
    OneTrackFixture f(static_cast<int>(state.range(0)));
    const int speed = f.pane->GetGraphType(1);
    bool gradient = false;
    ActionSlices change{"switch", state.range(0), {}};
    for (auto _ : state) {
        gradient = !gradient;
        change.Measure([&](WindowSlices& slices) {
            slices.Run([&] { f.pane->SetGraphType(1, gradient ? GraphNumber::Gradient : speed); });
            slices.WaitFor([&] { return !f.pane->IsPending(); });
            slices.Run([] { QApplication::processEvents(); });
        });
    }
    change.Report(state);
}
BENCHMARK(BM_SwitchGraphSlices)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ResizeSlices(benchmark::State& state)
{
    OneTrackFixture f(static_cast<int>(state.range(0)));
    bool small = false;
    ActionSlices resize{"resize", state.range(0), {}};
    for (auto _ : state) {
        small = !small;
        resize.Measure([&](WindowSlices& slices) {
            slices.Run([&] {
                f.pane->resize(small ? 1600 : 1920, small ? 800 : 1000);
                QApplication::processEvents();
            });
            slices.Run([&] { f.pane->repaint(); });
        });
    }
    resize.Report(state);
}
BENCHMARK(BM_ResizeSlices)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
