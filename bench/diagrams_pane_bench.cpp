// The Diagrams pane with four panels (elevation, speed, pace over the last
// kilometre, heart-rate histogram) over a track of 100,000 points and three
// comparison tracks of the same size: the rebuild, and a cursor move through
// the four charts.
//
// The statistics of so long tracks are computed on the pane's thread: the
// rebuild's time runs until the diagrams are shown, its CPU time is what the
// window's thread spends (copying the points' values, filling the charts).
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/Track.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/ElevationCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 100000;

Track* AddTrack(CAppDoc& doc, int variant)
{
    auto track = std::make_unique<Track>();
    track->name = L"Track " + std::to_wstring(variant);
    auto* segment = new TrkSeg;
    for (int i = 0; i < kPoints; ++i) {
        auto* p = new Waypoint;
        p->lat = 47.0 + i * 0.0001;
        p->lon = 8.0 + 0.01 * std::sin(i / 500.0 + variant);
        p->elevation = 500.0 + 300.0 * std::sin(i / 7000.0) + 5.0 * std::sin(i / 13.0);
        p->time = 1600000000 + static_cast<std::int64_t>(i) * (3 + variant);
        p->heartRate = static_cast<std::int16_t>(120 + 40 * std::sin(i / 3000.0));
        segment->Append(p);
    }
    track->Append(segment);
    Track* raw = track.get();
    doc.GetProject().tracks.Append(std::move(track));
    return raw;
}

struct Fixture {
    QTemporaryDir dir;
    Profile profile;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<CDlgDiagrams> pane;

    Fixture()
    {
        profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString());
        ProfileWriteString(profile, CDlgDiagrams::Section, CDlgDiagrams::GraphTypesKey,
                           L"ELEVATION,CUR_SPEED_2,AVR2_PACE_2,HISTOGRAM_BPM");
        ui = std::make_unique<QtDocUi>(profile);
        doc = std::make_unique<CAppDoc>(profile, *ui);
        doc->OnNewDocument();
        Track* main = AddTrack(*doc, 0);
        Track* others[3] = {AddTrack(*doc, 1), AddTrack(*doc, 2), AddTrack(*doc, 3)};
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
    static Fixture fixture;
    return fixture;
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
