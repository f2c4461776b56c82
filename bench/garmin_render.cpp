// Draws a Garmin map the way the map view does: through GarminMapServer and
// its render thread, 1920 x 1080 pixels at 1:10,000 on the most detailed
// level, centred on the first tile that has a TRE subfile.
//
//   garmin_render MAP [OUT.png] [--typ TYP]
//
// Prints how long the first stage and the finished picture took after the
// paint set the job up (medians of 5 renders), the process's CPU time per
// render (the render thread and the paint that waits for it; the system's part
// and the page faults as well; then the first render, which makes the memory
// the later ones reuse, apart from them), how long a repaint from the
// cache takes (median of 20), and the resident memory before opening, after
// opening and after drawing. Writes the finished picture to OUT.png when
// given.
//
// "Before opening" is the program as it is before a map opens: it has its
// window's picture (with the window's texts), the world map drawn on it and
// a Garmin map server without a map (the map view makes it at the start).
// The memory at the start, before those were made, is printed as well.

#include "garmin/img/TreFile.h"
#include "garmin/server/GarminMapServer.h"
#include "mapview/draw/ProjMapServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Resident memory in MB: all of it, and the part that is file pages (the
// maps' memory-mapped bytes).
struct Resident {
    double total = 0.0;
    double file = 0.0;
};

Resident ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    Resident r;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            r.total = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("RssFile:", 0) == 0)
            r.file = std::atof(line.c_str() + 8) / 1024.0;
    }
    return r;
}

// CPU time of the whole process (all threads) so far, in ms.
double ProcessCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The system's part of the process's CPU time so far, in ms, and the page
// faults so far.
double SystemCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

long PageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::wstring Wide(const char* text) { return QString::fromLocal8Bit(text).toStdWString(); }

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* map = nullptr;
    const char* out = nullptr;
    const char* typ = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--typ" && i + 1 < argc)
            typ = argv[++i];
        else if (!map)
            map = argv[i];
        else if (!out)
            out = argv[i];
    }
    if (!map) {
        std::fprintf(stderr, "usage: garmin_render MAP [OUT.png] [--typ TYP]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const Resident start = ResidentMegabytes();

    // The window's picture with its texts, the world map on it, and the
    // Garmin map server, all there before a map opens.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ProjMapServer world;
    world.SetClientRect({0, 0, 1920, 1080});
    {
        QPainter painter(&image);
        world.Draw(&painter, nullptr);
        painter.drawText(QPoint(10, 1070), QStringLiteral("World (Equidistant Cylindrical) 1:50,000,000"));
    }
    GarminMapServer server;
    const Resident before = ResidentMegabytes();

    if (!server.OpenMap(Wide(map), L"", false) || server.GetMap().GetTiles().empty()) {
        std::fprintf(stderr, "cannot open %s\n", map);
        return 1;
    }
    if (typ && !server.LoadTypFile(Wide(typ))) {
        std::fprintf(stderr, "cannot load %s\n", typ);
        return 1;
    }
    const Resident opened = ResidentMegabytes();
    const TreFile* tre = nullptr;
    for (const auto& tile : server.GetMap().GetTiles())
        if ((tre = tile->GetTre()) != nullptr)
            break;
    if (!tre) {
        std::fprintf(stderr, "%s: no tile has a TRE subfile\n", map);
        return 1;
    }
    server.SetClientRect({0, 0, 1920, 1080});
    server.SetScale(10000, 1.0);
    server.SetCenter((tre->GetEast() + tre->GetWest()) / 2, (tre->GetNorth() + tre->GetSouth()) / 2);
    server.SetLevelLock(true);
    server.SetLevel(0);

    std::vector<double> first, finished, repaint;
    const double cpuBefore = ProcessCpuMilliseconds();
    const double systemBefore = SystemCpuMilliseconds();
    const long faultsBefore = PageFaults();
    double firstRenderCpu = 0.0;
    long firstRenderFaults = 0;
    for (int run = 0; run < 5; ++run) {
        server.Refresh();
        image.fill(Qt::white);
        bool incomplete = false;
        {
            QPainter painter(&image);
            server.Draw(&painter, &incomplete);
        }
        server.WaitForPicture();
        const GarminMapServer::RenderTimes times = server.GetRenderTimes();
        first.push_back(times.firstStage);
        finished.push_back(times.finished);
        if (run == 0) {
            firstRenderCpu = ProcessCpuMilliseconds() - cpuBefore;
            firstRenderFaults = PageFaults() - faultsBefore;
        }
    }
    const double renderCpu = (ProcessCpuMilliseconds() - cpuBefore) / 5;
    const double renderSystem = (SystemCpuMilliseconds() - systemBefore) / 5;
    const double renderFaults = static_cast<double>(PageFaults() - faultsBefore) / 5;
    for (int run = 0; run < 20; ++run) {
        image.fill(Qt::white);
        bool incomplete = false;
        QPainter painter(&image);
        const auto start = std::chrono::steady_clock::now();
        server.Draw(&painter, &incomplete);
        repaint.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const Resident drawn = ResidentMegabytes();

    std::printf("first stage: %.1f ms\n", Median(first));
    std::printf("finished: %.1f ms\n", Median(finished));
    std::printf("CPU per render (all threads, mean of the 5): %.1f ms\n", renderCpu);
    std::printf("of it in the system: %.1f ms, with %.0f page faults\n", renderSystem, renderFaults);
    std::printf("the first render: %.1f ms CPU, %ld page faults; each later one: %.1f ms CPU (mean of the 4)\n",
                firstRenderCpu, firstRenderFaults, (renderCpu * 5 - firstRenderCpu) / 4);
    std::printf("repaint: %.2f ms\n", Median(repaint));
    std::printf("resident: %.1f MB before opening, %.1f MB opened, %.1f MB drawn\n", before.total, opened.total,
                drawn.total);
    std::printf("resident file pages: %.1f MB before opening, %.1f MB opened, %.1f MB drawn\n", before.file,
                opened.file, drawn.file);
    std::printf("resident at the start: %.1f MB (%.1f MB file pages), before the window's picture, the world map "
                "and the Garmin server were made\n",
                start.total, start.file);
    std::printf("added by opening and drawing: %.1f MB; since the start: %.1f MB\n", drawn.total - before.total,
                drawn.total - start.total);
    if (out && !image.save(QString::fromLocal8Bit(out))) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}
