// Drawing the built-in world map: coastlines and graticule into a full-HD picture.
#include "mapview/draw/OutlineResources.h"
#include "mapview/draw/ProjMapServer.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

void DrawWorld(benchmark::State& state, double lon, double lat, int scale, double zoomFactor)
{
    ProjMapServer server;
    AddCoastlineLayers(server);
    server.SetClientRect({0, 0, 1920, 1080});
    server.SetCenter(lon, lat);
    server.SetScale(scale, zoomFactor);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        server.Draw(&painter, nullptr);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The default view: the whole world at 1:50,000,000, zoom factor 3.
void BM_WorldDefaultView(benchmark::State& state) { DrawWorld(state, 0.0, 0.0, 50000000, 3.0); }
BENCHMARK(BM_WorldDefaultView)->Unit(benchmark::kMillisecond);

// Europe at 1:2,500,000: both coastline layers, most of them off the picture.
void BM_WorldEurope2500000(benchmark::State& state) { DrawWorld(state, 10.0, 50.0, 2500000, 1.0); }
BENCHMARK(BM_WorldEurope2500000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
