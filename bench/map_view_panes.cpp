// The map view's work for one mouse move in the main window, offscreen:
//
//   map_view_panes PROJECT [--srtm DIR]
//
// Opens the project (a GPX file) in the main window at 1600 x 1000, centres
// the map at 1:50,000 on its first point and moves the mouse over the map 10,000 times
// along a figure eight. A move is the map's own handling of the event, the
// status panes brought up to date (the position pane looks up the elevation
// in the SRTM3 tiles of DIR when given) and the map tip's text asked of the
// current map. Every 100 moves one live-tracking poll runs over a receiver
// that always has a fresh fix. The floor is the same positions shown as the
// marker and painted, as bench_map_view's MarkerStep does. Prints
//   move: median X us, p99 Y us
//   poll: median X us, p99 Y us
//   floor: median X us
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/commands/CommandIds.h"
#include "devices/trackers/IGpsTracker.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/WorldMapFamily.h"
#include "services/elevation/CreateGeoElevServer.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A receiver that always has a fix from now.
class SteadyReceiver : public IGpsTracker {
public:
    SteadyReceiver(double lon, double lat) : m_lon(lon), m_lat(lat) {}
    bool IsConnected() const override { return true; }
    bool GetFix(GpsFix& fix) const override
    {
        fix = GpsFix{};
        fix.latitude = m_lat;
        fix.longitude = m_lon;
        fix.speed = 12.5;
        fix.altitude = 420.0;
        fix.course = 84.0;
        fix.satellites = 9;
        fix.time = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        return true;
    }
    bool SetLogFile(const std::wstring&) override { return true; }

private:
    double m_lon;
    double m_lat;
};

// The first point of the project: a waypoint, a route point or a track point.
bool FirstPosition(const ProjectContent& project, double& lon, double& lat)
{
    if (!project.waypoints.empty()) {
        lon = project.waypoints[0]->lon;
        lat = project.waypoints[0]->lat;
        return true;
    }
    for (std::size_t r = 0; r < project.routes.size(); ++r) {
        if (!project.routes[r]->empty()) {
            lon = (*project.routes[r])[0]->lon;
            lat = (*project.routes[r])[0]->lat;
            return true;
        }
    }
    for (std::size_t t = 0; t < project.tracks.size(); ++t) {
        const Track& track = *project.tracks[t];
        for (std::size_t s = 0; s < track.size(); ++s) {
            if (!track[s]->empty()) {
                lon = (*track[s])[0]->lon;
                lat = (*track[s])[0]->lat;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string project;
    std::string srtm;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--srtm") == 0 && i + 1 < argc)
            srtm = argv[++i];
        else if (project.empty() && argv[i][0] != '-')
            project = argv[i];
        else
            project.clear(), i = argc;
    }
    if (project.empty()) {
        std::fputs("usage: map_view_panes PROJECT [--srtm DIR]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterWorldMapFamily(MapServerRegistry::Global());
    RegisterGarminMapFamily(MapServerRegistry::Global());

    QTemporaryDir dir;
    Profile profile;
    if (!dir.isValid() || !profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString())) {
        std::fputs("cannot make the profile\n", stderr);
        return 1;
    }
    QtDocUi ui(profile);
    auto doc = std::make_unique<CAppDoc>(profile, ui);
    ui.SetDocument(doc.get());
    AppSettings& settings = doc->GetSettingsForUpdate();
    settings.NmeaIntervalmsec = 1 << 30;  // the bench polls itself
    if (!srtm.empty()) {
        // The local SRTM3 tiles are the one elevation source.
        settings.ElevSources.fill(0xFFFE);
        settings.ElevSources[5] = 1;
        settings.RegEntrySrtm3Path = QString::fromStdString(srtm).toStdWString();
        doc->SetElevationServerFactory(CreateGeoElevServer);
    }
    auto frame = std::make_unique<CMainFrame>(*doc, profile);
    if (!frame->Create()) {
        std::fputs("cannot make the main window\n", stderr);
        return 1;
    }
    ui.SetMainWindow(frame.get());
    frame->resize(1600, 1000);
    frame->show();
    QApplication::processEvents();
    if (!doc->OnOpenDocument(QString::fromStdString(project).toStdWString())) {
        std::fprintf(stderr, "cannot open %s\n", project.c_str());
        return 1;
    }
    QApplication::processEvents();

    CRouteMapView& view = *frame->GetMapView();
    CRouteMapCanvas& map = view.GetMap();
    IMapServer& server = *map.GetMapServer();
    double lon = 10.0, lat = 50.0;
    FirstPosition(doc->GetProject(), lon, lat);
    // At 1:50,000 the whole view lies within the project's SRTM tile.
    server.SetScale(50000, 1.0);
    server.SetCenter(lon, lat);
    map.update();
    QApplication::processEvents();

    view.LiveTracking().createTracker = [lon, lat](const AppSettings&) { return std::make_unique<SteadyReceiver>(lon, lat); };
    view.LiveTracking().Start();

    const QSize size = map.size();
    constexpr int kMoves = 10000;
    std::vector<QPoint> points;
    for (int i = 0; i < kMoves; ++i) {
        const double t = 2.0 * M_PI * i / 1000.0;
        points.emplace_back(static_cast<int>(size.width() * (0.5 + 0.4 * std::sin(t))),
                            static_cast<int>(size.height() * (0.5 + 0.4 * std::sin(2.0 * t))));
    }

    std::vector<double> moves, polls, floor;
    std::wstring tip;
    for (int i = 0; i < kMoves; ++i) {
        const QPoint at = points[static_cast<std::size_t>(i)];
        const auto start = Clock::now();
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(map.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&map, &event);
        frame->UpdatePaneTexts();
        tip.clear();
        server.GetToolTip(Point{at.x(), at.y()}, tip);
        moves.push_back(Micros(Clock::now() - start));
        if (i % 100 == 99) {
            const auto pollStart = Clock::now();
            view.LiveTracking().Poll();
            polls.push_back(Micros(Clock::now() - pollStart));
        }
        QApplication::processEvents();
    }
    // What the position pane showed last: with --srtm it ends in the elevation.
    std::wstring position;
    view.GetPaneText(PaneId::Position, &position);
    std::fprintf(stderr, "position pane: %s\n", QString::fromStdWString(position).toUtf8().constData());
    view.LiveTracking().Stop();
    QApplication::processEvents();

    // The floor: the same positions as the marker, each painted.
    for (const QPoint& at : points) {
        double mlon = 0, mlat = 0;
        if (!server.PixelToGeoPt(Point{at.x(), at.y()}, &mlon, &mlat, false))
            continue;
        const auto start = Clock::now();
        map.SetMarker(mlon, mlat, 1, false);
        map.InvalidateOverlays();
        QApplication::processEvents();
        floor.push_back(Micros(Clock::now() - start));
    }

    std::printf("move: median %.1f us, p99 %.1f us\n", Percentile(moves, 0.5), Percentile(moves, 0.99));
    std::printf("poll: median %.1f us, p99 %.1f us\n", Percentile(polls, 0.5), Percentile(polls, 0.99));
    std::printf("floor: median %.1f us\n", floor.empty() ? 0.0 : Percentile(floor, 0.5));
    frame->close();
    frame.reset();
    doc.reset();
    return 0;
}
