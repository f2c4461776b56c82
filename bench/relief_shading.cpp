// relief_shading DEM.hgt [--quality Q] [--centre LON LAT] [--scale PX_PER_DEGREE] [--no-shading]
// Shades a 1920 x 1080 view over the height file's tile (the tile's width
// across the view, its middle in the middle; --centre and --scale put the
// view elsewhere, over an edge of the data say) as the map view paints it: the
// first paint, the paints after it until the shading is finished (back to
// back, without the view's 200 ms pause), and a repaint of the kept result.
// Prints
//   first paint: X ms (incomplete|complete)
//   finished: Y ms
//   repaint: Z ms
// With --no-shading it does all but the shading (the process's start, the
// source, the white picture) and prints nothing: the floor of a whole-process
// comparison. The elevations come from OpenReliefShadingSource
// (relief_shading_source.cpp).
// With RELIEF_SHADING_PNG the painted view is saved there, with
// RELIEF_SHADING_RESULT the finished shading bitmap (to compare two builds'
// pictures pixel by pixel).
#include "ReliefShadingSource.h"

#include "mapview/core/IMapServer.h"
#include "mapview/draw/ReliefShading.h"
#include "platform/memory/HugePageHeap.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Degrees on a plane: longitude and latitude linear in the pixels.
class PlateServer : public MapServerWithoutRaster {
public:
    PlateServer(const Rect& client, double centreLon, double centreLat, double pixelsPerDegree)
        : m_client(client), m_lon(centreLon), m_lat(centreLat), m_scale(pixelsPerDegree)
    {
    }
    const std::wstring& GetTypeId() const override { return m_id; }
    void Close() override {}
    bool GetName(std::wstring&) const override { return false; }
    bool GetInfo(MapInfo&) const override { return false; }
    bool GetToolTip(const Point&, std::wstring&) override { return false; }
    bool SetCenter(double lon, double lat) override
    {
        m_lon = lon;
        m_lat = lat;
        return true;
    }
    bool GetCenter(double* lon, double* lat) const override
    {
        *lon = m_lon;
        *lat = m_lat;
        return true;
    }
    bool MoveTo(double lon, double lat) override { return SetCenter(lon, lat); }
    void SetClientRect(const Rect& rect) override { m_client = rect; }
    const Rect& GetClientRect() const override { return m_client; }
    bool ZoomToRect(const Rect&) override { return false; }
    bool SetZoomFactor(double) override { return false; }
    double GetZoomFactor() const override { return 1.0; }
    double GetMaxZoomFactor() const override { return 1.0; }
    double GetMinZoomFactor() const override { return 1.0; }
    bool SetScale(int, double) override { return false; }
    int GetScale() const override { return 1; }
    bool GetNextScale(int, bool, int*) const override { return false; }
    bool GetNextScaleAt(double, double, int, bool, int*) const override { return false; }
    bool SetViewState(const MapViewState&) override { return false; }
    bool GetViewState(MapViewState& state) const override
    {
        state = MapViewState{m_lat, m_lon, 1.0, 1, 0};
        return true;
    }
    bool PixelToGeo(double x, double y, double* lon, double* lat, bool) const override
    {
        *lon = m_lon + (x - (m_client.left + m_client.right) / 2.0) / m_scale;
        *lat = m_lat - (y - (m_client.top + m_client.bottom) / 2.0) / m_scale;
        return true;
    }
    bool GeoToPixel(double lon, double lat, double* x, double* y, bool) const override
    {
        *x = (m_client.left + m_client.right) / 2.0 + (lon - m_lon) * m_scale;
        *y = (m_client.top + m_client.bottom) / 2.0 - (lat - m_lat) * m_scale;
        return true;
    }
    void Refresh() override {}
    bool Draw(QPainter*, bool*) override { return true; }
    bool ScrollBy(int, int) override { return false; }

private:
    std::wstring m_id = L"relief-shading-bench";
    Rect m_client;
    double m_lon;
    double m_lat;
    double m_scale;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // The program's heap, as its main lays it before anything else: the
    // pictures come from huge pages there, not from fresh small pages.
    HugePageHeap::Prepare();
    std::string path;
    int quality = 8;
    bool centred = false;
    double centreLon = 0.0;
    double centreLat = 0.0;
    double scale = 0.0;
    bool shade = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc)
            quality = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--centre") == 0 && i + 2 < argc) {
            centred = true;
            centreLon = std::atof(argv[++i]);
            centreLat = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--no-shading") == 0)
            shade = false;
        else if (path.empty())
            path = argv[i];
        else
            path.clear(), i = argc;
    }
    if (path.empty()) {
        std::fprintf(stderr,
                     "usage: relief_shading DEM.hgt [--quality Q] [--centre LON LAT] [--scale PX_PER_DEGREE] "
                     "[--no-shading]\n");
        return 2;
    }
    // No QGuiApplication: the shading paints into images only, and the
    // application's platform plugin and font set (read at its end) are none
    // of its work.
    const std::unique_ptr<GeoElevServer> source = OpenReliefShadingSource(path);
    if (!source)
        return 1;
    // The tile's corner from its name, as the source read it: ask the middle.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const double lat = std::atoi(name.substr(1, 2).c_str()) * (name[0] == 'S' || name[0] == 's' ? -1 : 1);
    const double lon = std::atoi(name.substr(4, 3).c_str()) * (name[3] == 'W' || name[3] == 'w' ? -1 : 1);
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    PlateServer server(Rect{0, 0, Width, Height}, centred ? centreLon : lon + 0.5, centred ? centreLat : lat + 0.5,
                       scale > 0.0 ? scale : Width);

    ReliefShading shading;
    shading.SetParameters(true, 65.0, 315.0, 2.0, quality);
    shading.SetElevationSource(source.get());
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!shade)
        return 0;

    bool incomplete = false;
    auto start = std::chrono::steady_clock::now();
    shading.Draw(&painter, &server, &incomplete, false);
    const double first = Since(start);
    std::printf("first paint: %.1f ms (%s)\n", first, incomplete ? "incomplete" : "complete");
    double finished = first;
    while (incomplete) {
        incomplete = false;
        start = std::chrono::steady_clock::now();
        shading.Draw(&painter, &server, &incomplete, false);
        finished += Since(start);
    }
    std::printf("finished: %.1f ms\n", finished);
    start = std::chrono::steady_clock::now();
    shading.Draw(&painter, &server, &incomplete, false);
    std::printf("repaint: %.1f ms\n", Since(start));
    painter.end();
    if (const char* out = std::getenv("RELIEF_SHADING_PNG"))
        image.save(QString::fromLocal8Bit(out));
    if (const char* out = std::getenv("RELIEF_SHADING_RESULT"))
        shading.GetResult().save(QString::fromLocal8Bit(out));
    return shading.GetResult().isNull() ? 1 : 0;
}
