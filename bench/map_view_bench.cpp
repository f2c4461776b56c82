// Painting the map view at full HD over the world map with a big project:
// one track of 100,000 points, 50 routes and 500 waypoints.
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/widget/MapView.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/OutlineResources.h"
#include "mapview/draw/SymbolServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kCentreLon = 10.0;
constexpr double kCentreLat = 50.0;

class BenchView : public CMapView {
public:
    MapSymbolServer* GetSymbolServer() override { return &symbols; }
    GarminSymbolServer symbols;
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

void Fill(Project& project, BenchView& view, bool withItems)
{
    if (!withItems)
        return;
    // A wandering track over the view (about 8 x 5 degrees at this scale).
    project.track = std::make_unique<Track>();
    project.track->name = L"Long track";
    const int segments = 10;
    for (int s = 0; s < segments; ++s) {
        auto* segment = new TrkSeg;
        for (int i = 0; i < 10000; ++i) {
            const double t = (s * 10000 + i) / 100000.0;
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

void PaintView(benchmark::State& state, bool withItems)
{
    Project project;
    BenchView view;
    ProjMapServer& server = view.GetDefaultServer();
    AddCoastlineLayers(server);
    server.SetClientRect({0, 0, 1920, 1080});
    server.SetCenter(kCentreLon, kCentreLat);
    server.SetScale(2500000, 1.0);
    Fill(project, view, withItems);
    // The first item of the list (the track) is selected, so a halo is drawn.
    if (!view.GetItems().empty())
        view.ToggleItemSelection(view.GetItems().front());

    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        view.OnDraw(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cut"] = view.WasItemDrawingCut() ? 1 : 0;
    view.DeleteAllItems();
}

void BM_MapViewWorldMapOnly(benchmark::State& state) { PaintView(state, false); }
BENCHMARK(BM_MapViewWorldMapOnly)->Unit(benchmark::kMillisecond);

void BM_MapViewBigProject(benchmark::State& state) { PaintView(state, true); }
BENCHMARK(BM_MapViewBigProject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
