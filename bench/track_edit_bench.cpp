// Editing a 100,000-point track on the document's map view at full HD, with
// the program's defaults (the world map in its default projection): the
// paint of one drag step against the plain paint, committing a drag and its
// Undo, erasing half the track by rectangle.
//
// The track runs west to east over the view (one segment, with a small
// wiggle), so a vertical band of the view holds a known share of its points.
#include "BenchShared.h"
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/model/Track.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "mapview/draw/WorldMapFamily.h"
#include "ui/frame/RouteMapView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 100000;
constexpr double kWest = 5.0;
constexpr double kEast = 15.0;
constexpr double kLat = 50.0;

struct Fixture {
    QTemporaryDir dir;
    Profile profile;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<CRouteMapView> view;
    Track* track = nullptr;
    QImage image{1920, 1080, QImage::Format_RGB32};

    Fixture()
    {
        profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString());
        ui = std::make_unique<QtDocUi>(profile);
        doc = std::make_unique<CAppDoc>(profile, *ui);
        // The program's map families, as the program registers them at start-up.
        RegisterWorldMapFamily(MapServerRegistry::Global());
        RegisterGarminMapFamily(MapServerRegistry::Global());
        view = std::make_unique<CRouteMapView>(*doc, profile);
        doc->OnNewDocument();
        view->resize(1920, 1080);
        view->show();
        QApplication::processEvents();

        auto newTrack = std::make_unique<Track>();
        newTrack->name = L"Long track";
        auto* segment = new TrkSeg;
        segment->reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            auto* p = new Waypoint;
            p->lon = kWest + (kEast - kWest) * i / kPoints;
            p->lat = kLat + 0.3 * std::sin(i / 700.0);
            segment->Append(p);
        }
        newTrack->Append(segment);
        track = newTrack.get();
        doc->GetProject().tracks.Append(std::move(newTrack));
        view->RebuildMapItems();
        IMapServer& server = Server();
        server.SetCenter((kWest + kEast) / 2, kLat);
        server.SetScale(2500000, 1.0);
        Map().ToggleItemSelection(Item());
        Paint(); // the paint after loading
    }
    ~Fixture()
    {
        view.reset();
        doc.reset();
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }
    IMapServer& Server() { return *Map().GetMapServer(); }
    CMapTrackItem* Item() { return dynamic_cast<CMapTrackItem*>(view->FindMapItem(MetaItem::OfTrack(track))); }

    // A paint as the user sees it: when the track was still being projected
    // on the worker, the view paints again once the projection has arrived.
    void Paint()
    {
        PaintOnce();
        if (Item()->IsProjectionPending()) {
            PlaneProjectionJob::WaitUntilIdle();
            PaintOnce();
        }
    }

    void PaintOnce()
    {
        QPainter painter(&image);
        Map().OnDraw(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }

    Point PixelOf(std::size_t index)
    {
        const Waypoint* p = (*(*track)[0])[index];
        Point pixel;
        Server().GeoToPixelPt(p->lon, p->lat, &pixel, false);
        return pixel;
    }

    // Unselecting and selecting the track again forgets its clicked points.
    void ClearPickedPoints()
    {
        Map().ToggleItemSelection(Item());
        Map().ToggleItemSelection(Item());
    }

    // Points 40,000 and 60,000 clicked as anchors (unless not wanted), then
    // point 50,000 pressed.
    bool BeginDrag(bool anchors = true)
    {
        CMapTrackItem* item = Item();
        if (!anchors)
            ClearPickedPoints();
        if (anchors && item->GetSelectedPoints().empty()) {
            item->OnClickSelected(&Server(), PixelOf(40000));
            item->OnClickSelected(&Server(), PixelOf(60000));
        }
        std::unique_ptr<RoutingContext> none;
        return item->BeginDrag(&Server(), PixelOf(50000), none);
    }
};

Fixture& Shared()
{
    static Fixture* fixture = KeepUntilBenchmarkEnd(new Fixture);
    return *fixture;
}

// The repaint of the view with the selected track, nothing being edited.
void BM_PlainPaint(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.Paint();
}
BENCHMARK(BM_PlainPaint)->Unit(benchmark::kMillisecond);

// One drag step: the item follows the mouse and the view repaints; with
// argument 1 between two anchors 20,000 points apart, with 0 the point alone.
void BM_DragStepPaint(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.BeginDrag(state.range(0) != 0)) {
        state.SkipWithError("no point under the cursor");
        return;
    }
    const Point start = f.PixelOf(50000);
    int step = 0;
    for (auto _ : state) {
        f.Item()->DragTo(&f.Server(), Point{start.x + step % 40, start.y - 60 + step % 30}, false);
        f.Paint();
        ++step;
    }
    state.counters["hidden"] = static_cast<double>(f.Item()->GetDragRecord().hidden.size());
    f.Item()->CancelDrag();
}
BENCHMARK(BM_DragStepPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Committing a drag (the document's command included), and its Undo; each
// iteration drags anew.
void BM_CommitDrag(benchmark::State& state)
{
    Fixture& f = Shared();
    const bool undo = state.range(0) != 0;
    for (auto _ : state) {
        if (!f.BeginDrag()) {
            state.SkipWithError("no point under the cursor");
            return;
        }
        const Point start = f.PixelOf(50000);
        f.Item()->DragTo(&f.Server(), Point{start.x + 10, start.y - 60}, false);
        const auto t0 = std::chrono::steady_clock::now();
        f.Item()->EndDrag(&f.Server(), Point{start.x + 10, start.y - 60});
        const auto t1 = std::chrono::steady_clock::now();
        if (f.track->CountPoints() == static_cast<std::size_t>(kPoints)) {
            state.SkipWithError("the drag was not committed");
            return;
        }
        f.doc->OnEditUndo();
        const auto t2 = std::chrono::steady_clock::now();
        f.ClearPickedPoints();
        state.SetIterationTime(std::chrono::duration<double>(undo ? t2 - t1 : t1 - t0).count());
        if (f.track->CountPoints() != static_cast<std::size_t>(kPoints))
            state.SkipWithError("Undo did not restore the track");
    }
    state.SetLabel(undo ? "undo" : "commit");
}
BENCHMARK(BM_CommitDrag)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Erasing the western half of the track (50,000 points) by rectangle, the
// document's command included; Undo between iterations is not timed. With
// argument 1 the view is painted before each erasure, as the user sees it
// while drawing the rectangle; with 0 the points are converted anew.
void BM_EraseHalfByRectangle(benchmark::State& state)
{
    Fixture& f = Shared();
    const bool painted = state.range(0) != 0;
    state.SetLabel(painted ? "painted before" : "not painted since the last change");
    for (auto _ : state) {
        if (painted)
            f.Paint();
        const Point middle = f.PixelOf(kPoints / 2);
        const Point west = f.PixelOf(0);
        // Up to, not including, the middle point's column.
        const Rect rect{west.x - 5, 0, middle.x, 1080};
        const auto t0 = std::chrono::steady_clock::now();
        f.Item()->EraseInRect(&f.Server(), &rect);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["erased"] = static_cast<double>(kPoints - f.track->CountPoints());
        f.doc->OnEditUndo();
    }
}
BENCHMARK(BM_EraseHalfByRectangle)->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
