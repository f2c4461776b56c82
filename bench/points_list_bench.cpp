// The points list with a track of 1,000,000 points, as the program shows it
// (its default columns and settings): listing the track when it is selected
// until the list has painted, and moving the current row one step down with
// the key until the list has painted again.
#include "BenchDocument.h"
#include "BenchShared.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 1000000;

struct Fixture : BenchDocument {
    std::unique_ptr<CPtsView> view;
    Track* track = nullptr;

    Fixture()
    {
        view = std::make_unique<CPtsView>(*doc, profile);
        view->resize(1000, 400);
        view->show();
        track = AddTrack(L"Long track", kPoints, [](Waypoint& p, int i) {
            p.lat = 47.0 + i * 0.00001;
            p.lon = 8.0 + 0.01 * std::sin(i / 500.0);
            p.elevation = 500.0 + 300.0 * std::sin(i / 7000.0);
            p.time = 1600000000 + i;
        });
        QApplication::processEvents();
    }
    ~Fixture()
    {
        view.reset();
        doc.reset();
    }

    void Select(const MetaItem& item)
    {
        doc->SelectItem(item, nullptr);
        QApplication::processEvents();
    }
    void SelectTrack() { Select(MetaItem::OfTrack(track)); }
};

Fixture& Shared()
{
    static Fixture* fixture = KeepUntilBenchmarkEnd(new Fixture);
    return *fixture;
}

void BM_ListTheSelectedTrack(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.Select(MetaItem::Project(&f.doc->GetProject()));
        state.ResumeTiming();
        f.SelectTrack();
    }
}
BENCHMARK(BM_ListTheSelectedTrack)->Unit(benchmark::kMillisecond);

void BM_RowStepDown(benchmark::State& state)
{
    Fixture& f = Shared();
    f.SelectTrack();
    auto& list = *f.view->GetList();
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    QApplication::processEvents();
    int steps = 0;
    for (auto _ : state) {
        // Back to the top now and then, off the clock.
        if (++steps % 1000 == 0) {
            state.PauseTiming();
            list.setCurrentIndex(list.model()->index(0, 0));
            QApplication::processEvents();
            state.ResumeTiming();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&list, &release);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RowStepDown)->Unit(benchmark::kMillisecond);

} // namespace
