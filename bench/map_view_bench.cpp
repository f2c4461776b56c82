// Painting the map view at full HD over the world map with a big project:
// one track (10,000 to 1,000,000 points), 50 routes and 500 waypoints, in
// the world projections the settings offer (Mollweide is the default), at
// world scale and at 1:25,000, with the track selected or not. The first
// paint (outside the timing) is the one after loading; the timed ones are
// the repaints of resizing, scrolling and moving the marker.
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/widget/MapView.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/OutlineResources.h"
#include "mapview/draw/SymbolServer.h"
#include "app/settings/WorldProjection.h"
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
    paint(); // the paint after loading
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
