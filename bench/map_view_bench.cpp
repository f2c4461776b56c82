// Painting the map view at full HD over the world map with a big project:
// one track (10,000 to 1,000,000 points), 50 routes and 500 waypoints, in
// the world projections the settings offer (Mollweide is the default), at
// world scale and at 1:25,000, with the track selected or not. The first
// paint (outside the timing) is the one after loading; the timed ones are
// the repaints of resizing, scrolling and moving the marker.
#include "garmintools/router/IPathProfile.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/widget/MapView.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/OutlineResources.h"
#include "mapview/draw/SymbolServer.h"
#include "app/settings/WorldProjection.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kCentreLon = 10.0;
constexpr double kCentreLat = 50.0;

// The host draws the items' symbols.
class SymbolHost : public IMapViewHost {
public:
    MapSymbolServer* GetSymbolServer() override { return &symbols; }
    GarminSymbolServer symbols;
};

class BenchView : public CMapView {
public:
    BenchView() { SetHost(&host); }
    SymbolHost host;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CMapView::paintEvent(event);
    }
};

// The project's objects; the view's items point into them.
struct Project {
    RecordingDocCtrl doc;
    std::vector<std::unique_ptr<Route>> routes;
    std::unique_ptr<Track> track;
    std::vector<std::unique_ptr<Waypoint>> waypoints;
};

Waypoint* NewPoint(double lon, double lat)
{
    auto* p = new Waypoint;
    p->lon = lon;
    p->lat = lat;
    return p;
}

void Fill(Project& project, BenchView& view, std::size_t trackPoints)
{
    // A wandering track over the view (about 8 x 5 degrees), in 10 segments.
    project.track = std::make_unique<Track>();
    project.track->name = L"Long track";
    const std::size_t segments = 10;
    const std::size_t perSegment = trackPoints / segments;
    for (std::size_t s = 0; s < segments; ++s) {
        auto* segment = new TrkSeg;
        segment->reserve(perSegment);
        for (std::size_t i = 0; i < perSegment; ++i) {
            const double t = static_cast<double>(s * perSegment + i) / static_cast<double>(trackPoints);
            segment->Append(NewPoint(kCentreLon + 3.5 * std::sin(t * 37.0) * std::cos(t * 3.0),
                                     kCentreLat + 2.0 * std::cos(t * 29.0)));
        }
        project.track->Append(segment);
    }
    view.InsertItem(new CMapTrackItem(&project.doc, project.track.get()));

    for (int r = 0; r < 50; ++r) {
        auto route = std::make_unique<Route>();
        route->name = L"Route " + std::to_wstring(r + 1);
        for (int i = 0; i < 20; ++i)
            route->Append(NewPoint(kCentreLon - 4.0 + 0.16 * r + 0.1 * i, kCentreLat - 2.0 + 0.08 * r + 0.05 * (i % 3)));
        view.InsertItem(new CMapRouteItem(&project.doc, route.get()));
        project.routes.push_back(std::move(route));
    }

    for (int w = 0; w < 500; ++w) {
        auto point = std::unique_ptr<Waypoint>(NewPoint(kCentreLon - 4.0 + 0.37 * (w % 22), kCentreLat - 2.4 + 0.21 * (w / 22)));
        point->name = L"WPT" + std::to_wstring(w);
        point->symbol = static_cast<std::int16_t>(w % 221);
        view.InsertItem(new CMapWptItem(&project.doc, point.get()));
        project.waypoints.push_back(std::move(point));
    }
}

const std::wstring kProjections[] = {
    std::wstring(WorldProjection::MollweideParameters),
    std::wstring(WorldProjection::MercatorParameters),
    std::wstring(ProjMapServer::DefaultProjection),
};
const char* const kProjectionNames[] = {"mollweide", "mercator", "equidistant"};

// Arguments: track points (0: the world map alone), projection index, scale
// denominator (0: the whole world), selected (0 or 1).
void BM_MapView(benchmark::State& state)
{
    const auto points = static_cast<std::size_t>(state.range(0));
    const auto projection = static_cast<std::size_t>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    const bool selected = state.range(3) != 0;
    state.SetLabel(std::string(kProjectionNames[projection]) + (scale == 0 ? " world" : " 1:25000") +
                   (selected ? " selected" : ""));

    Project project;
    BenchView view;
    ProjMapServer& server = view.GetDefaultServer();
    server.SetProjection(kProjections[projection].c_str(), -180.0, 180.0, -90.0, 90.0);
    AddCoastlineLayers(server);
    server.SetClientRect({0, 0, 1920, 1080});
    server.SetCenter(kCentreLon, kCentreLat);
    if (scale == 0)
        server.ZoomToOutlines();
    else
        server.SetScale(scale, 1.0);
    if (points > 0)
        Fill(project, view, points);
    if (selected && !view.GetItems().empty())
        view.ToggleItemSelection(view.GetItems().front());

    QImage image(1920, 1080, QImage::Format_RGB32);
    auto paint = [&]() {
        QPainter painter(&image);
        view.OnDraw(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    };
    paint(); // the paint after loading: a long track is projected on the worker meanwhile
    PlaneProjectionJob::WaitUntilIdle();
    paint();
    for (auto _ : state)
        paint();
    state.counters["cut"] = view.WasItemDrawingCut() ? 1 : 0;
    view.DeleteAllItems();
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (long projection = 0; projection < 3; ++projection)
        b->Args({0, projection, 0, 0});
    for (long points : {10000L, 100000L, 1000000L})
        for (long projection = 0; projection < 3; ++projection)
            for (long scale : {0L, 25000L})
                for (long selected : {0L, 1L})
                    b->Args({points, projection, scale, selected});
}
BENCHMARK(BM_MapView)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// The input side: the view shown at full HD over the big project; the time of
// one step of input handling (the paints it asks for come later, coalesced).
struct InputScene {
    Project project;
    BenchView view;

    InputScene()
    {
        // The program's default world projection.
        ProjMapServer& server = view.GetDefaultServer();
        server.SetProjection(std::wstring(WorldProjection::MollweideParameters).c_str(), -180.0, 180.0, -90.0, 90.0);
        AddCoastlineLayers(server);
        view.resize(1920, 1080);
        view.show();
        QApplication::processEvents();
        server.SetCenter(kCentreLon, kCentreLat);
        server.SetScale(2500000, 1.0);
        Fill(project, view, 100000);
        QApplication::processEvents();
    }
    ~InputScene() { view.DeleteAllItems(); }

    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void Wheel(QPoint at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }
    // The client pixel of a point of the track's first segment.
    QPoint TrackPixel(std::size_t index)
    {
        Point on;
        const Waypoint* p = (*(*project.track)[0])[index];
        view.GetDefaultServer().GeoToPixelPt(p->lon, p->lat, &on, false);
        return QPoint(on.x, on.y);
    }
    // Runs the event loop until the paints asked for are done.
    void Paint()
    {
        for (int quiet = 0; quiet < 2;) {
            const int before = view.paints;
            QApplication::processEvents();
            quiet = view.paints == before ? quiet + 1 : 0;
        }
    }
};

// The step and the paint that follows it: middle-drag steps of 10 pixels
// (there and back), each painted before the next.
void BM_MapViewPanPaint(benchmark::State& state)
{
    InputScene scene;
    const QPoint start(960, 540);
    int step = 0;
    scene.Send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, start);
    for (auto _ : state) {
        const int x = step % 40 < 20 ? step % 40 : 40 - step % 40;
        ++step;
        scene.Send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(10 * x, 0));
        scene.Paint();
    }
    scene.Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, start);
}
BENCHMARK(BM_MapViewPanPaint)->Unit(benchmark::kMillisecond);

// A wheel notch and the paint that follows it (10 in, 10 out).
void BM_MapViewWheelPaint(benchmark::State& state)
{
    InputScene scene;
    const QPoint at(1200, 400);
    int notch = 0;
    for (auto _ : state) {
        const int delta = notch % 20 < 10 ? 120 : -120;
        ++notch;
        scene.Wheel(at, delta);
        scene.Paint();
    }
}
BENCHMARK(BM_MapViewWheelPaint)->Unit(benchmark::kMillisecond);

// The marker stepping along the track, as the points list's current row
// moves it: the hint's work at the view and the paint that follows.
void BM_MapViewMarkerStep(benchmark::State& state)
{
    InputScene scene;
    const TrkSeg& segment = *(*scene.project.track)[0];
    std::size_t row = 5000;
    const int before = scene.view.paints;
    for (auto _ : state) {
        const Waypoint* p = segment[row];
        row = row + 1 < segment.size() ? row + 1 : 5000;
        scene.view.SetMarker(p->lon, p->lat, 1, true);
        scene.view.InvalidateOverlays();
        scene.Paint();
    }
    state.counters["paints_per_step"] =
        static_cast<double>(scene.view.paints - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_MapViewMarkerStep)->Unit(benchmark::kMillisecond);

// 20 middle-drag steps of 10 pixels: the time is per step.
void BM_MapViewPanStep(benchmark::State& state)
{
    InputScene scene;
    const QPoint start(960, 540);
    for (auto _ : state) {
        scene.Send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, start);
        for (int i = 1; i <= 20; ++i)
            scene.Send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(10 * i, 0));
        scene.Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, start + QPoint(200, 0));
        // And back, so every round starts from the same place.
        scene.Send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, start + QPoint(200, 0));
        for (int i = 19; i >= 0; --i)
            scene.Send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(10 * i, 0));
        scene.Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, start);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MapViewPanStep)->Unit(benchmark::kMillisecond);

// 10 wheel notches in and 10 out around a point.
void BM_MapViewWheelNotch(benchmark::State& state)
{
    InputScene scene;
    const QPoint at(1200, 400);
    for (auto _ : state) {
        for (int delta : {120, -120}) {
            for (int i = 0; i < 10; ++i)
                scene.Wheel(at, delta);
        }
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_MapViewWheelNotch)->Unit(benchmark::kMillisecond);

// A click on the 100,000-point track: the hit tests of every item.
void BM_MapViewClickHitTest(benchmark::State& state)
{
    InputScene scene;
    const QPoint at = scene.TrackPixel(5000);
    for (auto _ : state) {
        scene.Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        scene.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    state.counters["picked"] = scene.view.GetSelection().size();
}
BENCHMARK(BM_MapViewClickHitTest)->Unit(benchmark::kMillisecond);

// The same click on the track while nothing is selected: the hit tests that
// select it (the click above, on the selected track, picks a point of it).
void BM_MapViewClickSelect(benchmark::State& state)
{
    InputScene scene;
    const QPoint at = scene.TrackPixel(5000);
    scene.view.update();
    scene.Paint();
    for (auto _ : state) {
        scene.view.ClearSelection();
        scene.Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        scene.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    state.counters["picked"] = scene.view.GetSelection().size();
}
BENCHMARK(BM_MapViewClickSelect)->Unit(benchmark::kMillisecond);

// 100 moves of a middle drag, then the event loop: how many paints follow.
void BM_MapViewCoalescedPaints(benchmark::State& state)
{
    InputScene scene;
    const QPoint start(960, 540);
    int paints = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const int before = scene.view.paints;
        scene.Send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, start);
        for (int i = 1; i <= 100; ++i)
            scene.Send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(i % 2 ? 3 : -3, 0));
        scene.Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, start);
        QApplication::processEvents();
        paints = scene.view.paints - before;
    }
    state.counters["paints"] = paints;
}
BENCHMARK(BM_MapViewCoalescedPaints)->Unit(benchmark::kMillisecond)->Iterations(5);

// Drawing a route of 10,000 positions at full HD: the stencil is filled
// directly (a click adds one position), then the mouse moves.
class BenchStencil : public CMapRouteStencil {
public:
    explicit BenchStencil(IDocCtrl* document) : CMapRouteStencil(document, 147, 33308) {}

    void Fill(IMapServer* server, std::size_t count)
    {
        Begin(server, Point{960, 540});
        Replace(0.0, 0.0, 6.5, 3.8, count);
    }
    // The positions of a drawing already begun: a winding line over the area.
    void Replace(double lon, double lat, double width, double height, std::size_t count)
    {
        m_positions.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(count);
            m_positions.push_back(
                Position{lon + width * std::sin(t * 41.0) * std::cos(t * 2.0), lat + height * std::cos(t * 31.0)});
        }
        UpdateLength();
    }
};

// A traveller who may use every arc at its length and is bound by nothing:
// the benchmark times the stencil's handling of a move, not a search.
class BenchProfile : public IPathProfile {
public:
    const wchar_t* GetName() const override { return nullptr; }
    std::int64_t GetCost(const NodArc& arc) const override { return static_cast<std::int64_t>(arc.length); }
    bool IgnoresRestriction(const NodArcRestriction&) const override { return true; }
    bool AllowsTurnBack() const override { return true; }
    bool IgnoresTurnCosts() const override { return true; }
};

// One mouse move as the program handles it: the view over the big project
// (full HD, default projection) draws a route of 10,000 positions; the time
// is that of the move, the status pane's text and the paint that follows.
void BM_DrawRouteMouseMove(benchmark::State& state)
{
    InputScene scene;
    auto owned = std::make_unique<BenchStencil>(&scene.project.doc);
    BenchStencil* stencil = owned.get();
    stencil->SetModifierSource([](bool* ctrl, bool* shift) {
        *ctrl = false;
        *shift = false;
    });
    scene.view.SetStencil(std::move(owned));
    scene.Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(960, 540));
    scene.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(960, 540));
    stencil->Replace(kCentreLon, kCentreLat, 6.0, 2.8, static_cast<std::size_t>(state.range(0)));
    scene.view.update();
    scene.Paint();
    std::wstring text;
    int step = 0;
    const int before = scene.view.paints;
    for (auto _ : state) {
        scene.Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(400 + step % 200, 300 + step % 150));
        ++step;
        stencil->GetStatusText(&text);
        scene.Paint();
    }
    state.counters["paints_per_move"] =
        static_cast<double>(scene.view.paints - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    scene.view.StopDrawing();
    state.SetLabel(QString::fromStdWString(text).toStdString());
}
BENCHMARK(BM_DrawRouteMouseMove)->Arg(10000)->Unit(benchmark::kMillisecond);

// With Ctrl: every move arrives while the leg to the last cursor is being
// searched (the scripted search polls its callback until told to stop). The
// time is that of the move; "lag_ms" is the longest time from the callback
// answering false to the move returning, "mean_lag_ms" its mean.
void BM_DrawRouteCtrlMoveDuringSearch(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    RecordingDocCtrl doc;
    LinearMapServer server(Rect{0, 0, 1920, 1080});
    std::atomic<bool> searching{false};
    std::atomic<Clock::rep> stopAnswered{0};
    server.routeScript = [&](const double[2], const double[2], RouteContinueCallback callback, void* user) {
        searching = true;
        while (callback(nullptr, 0, user))
            std::this_thread::yield();
        stopAnswered = Clock::now().time_since_epoch().count();
        return RouteResult(RouteStatus::Cancelled);
    };
    BenchStencil stencil(&doc);
    stencil.SetModifierSource([](bool* ctrl, bool* shift) {
        *ctrl = true;
        *shift = false;
    });
    stencil.SetRoutingContext(std::make_unique<BenchProfile>(), 148, 149);
    stencil.Fill(&server, static_cast<std::size_t>(state.range(0)));
    stencil.OnMouseMove(&server, Point{500, 500});
    double maxLag = 0.0;
    double sumLag = 0.0;
    std::int64_t moves = 0;
    std::vector<double> lags;
    int step = 0;
    for (auto _ : state) {
        // Outside the timing: the search of the previous move has begun.
        while (!searching)
            std::this_thread::yield();
        searching = false;
        const Clock::time_point start = Clock::now();
        stencil.OnMouseMove(&server, Point{400 + step % 200, 300 + step % 150});
        const Clock::time_point end = Clock::now();
        ++step;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const double lag =
            std::chrono::duration<double, std::milli>(end - Clock::time_point(Clock::duration(stopAnswered.load())))
                .count();
        maxLag = std::max(maxLag, lag);
        sumLag += lag;
        ++moves;
        lags.push_back(lag);
    }
    stencil.Stop();
    state.counters["lag_ms"] = maxLag;
    state.counters["mean_lag_ms"] = moves > 0 ? sumLag / static_cast<double>(moves) : 0.0;
    // On a shared machine the longest of many thousand moves is the
    // scheduler's; the 99.9th percentile says what a user meets.
    if (!lags.empty()) {
        std::sort(lags.begin(), lags.end());
        state.counters["p999_lag_ms"] = lags[std::min(lags.size() - 1, lags.size() * 999 / 1000)];
    }
}
BENCHMARK(BM_DrawRouteCtrlMoveDuringSearch)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
