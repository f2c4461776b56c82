// raster_pan DIR
// Opens the raster sheets of the folder (bench/make_raster_sheet.sh writes one
// of 20,000 x 20,000 pixels), draws a 1920 x 1080 view of the active sheet
// from cold caches, then pans it 200 times by 10 pixels, drawing after each
// step as the map view does. Prints
//   full draw: X ms
//   pan frame: median Y ms, p95 Z ms
#include "platform/files/PathBytes.h"
#include "raster/server/Top50MapServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double DrawFrame(Top50MapServer& server, QImage& image)
{
    const auto start = std::chrono::steady_clock::now();
    QPainter painter(&image);
    bool incomplete = false;
    server.Draw(&painter, &incomplete);
    painter.end();
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: raster_pan DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    constexpr int Steps = 200;
    constexpr int Step = 10;

    Top50MapServer server;
    server.SetClientRect(Rect{0, 0, Width, Height});
    if (server.LoadFolder(PathToWide(argv[1]), 360) == 0 || server.GetActiveSheet() == nullptr) {
        std::fprintf(stderr, "raster_pan: no raster sheet in %s\n", argv[1]);
        return 1;
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::black);

    // The first picture decodes every tile it shows.
    const double full = DrawFrame(server, image);

    std::vector<double> frames;
    frames.reserve(Steps);
    for (int i = 0; i < Steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        server.ScrollBy(Step, 0);
        frames.push_back(Milliseconds(std::chrono::steady_clock::now() - start) + DrawFrame(server, image));
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const double p95 = frames[frames.size() * 95 / 100];
    std::printf("full draw: %.1f ms\n", full);
    std::printf("pan frame: median %.2f ms, p95 %.2f ms\n", median, p95);
    return 0;
}
