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
#include "BenchDocument.h"
#include "BenchShared.h"
#include "app/profile/Profile.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/ElevationCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>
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

} // namespace
