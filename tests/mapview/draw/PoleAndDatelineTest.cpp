// Waypoints, routes and tracks at the poles and on the date line, in every
// ready-made projection of the settings: wherever the projection shows a
// point, a click at the pixel the server gives for it hits the item and
// turns into a position (the view starts no action where it does not), and
// the item draws the point within a pixel of where the server projects it.
#include "RecordingPainter.h"

#include "support/mapview/draw/RecordingDocCtrl.h"

#include "app/settings/ProjectionPreset.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/ProjMapServer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Positions = std::vector<std::pair<double, double>>; // longitude, latitude

enum class Kind { Waypoint, Route, Track };

struct ItemCase {
    const char* name;
    Kind kind;
    Positions positions;
};

const ItemCase ItemCases[] = {
    {"waypoint at the north pole", Kind::Waypoint, {{0.0, 90.0}}},
    {"waypoint at the south pole", Kind::Waypoint, {{0.0, -90.0}}},
    {"waypoint at 180 E", Kind::Waypoint, {{180.0, 30.0}}},
    {"waypoint at 180 W", Kind::Waypoint, {{-180.0, 30.0}}},
    {"waypoint at 180 on the equator", Kind::Waypoint, {{180.0, 0.0}}},
    {"route to 89 N", Kind::Route, {{20.0, 80.0}, {20.0, 85.0}, {20.0, 89.0}}},
    {"route to the north pole", Kind::Route, {{-20.0, 85.0}, {-20.0, 89.0}, {-20.0, 90.0}}},
    {"route to the south pole", Kind::Route, {{30.0, -85.0}, {30.0, -89.0}, {30.0, -90.0}}},
    {"route along 180", Kind::Route, {{180.0, 50.0}, {180.0, 89.0}, {-180.0, 60.0}}},
    {"track across the date line", Kind::Track, {{177.0, 50.0}, {179.5, 50.5}, {-179.5, 51.0}, {-177.0, 51.5}}},
    {"track across the date line in the south", Kind::Track, {{-178.0, -70.0}, {179.0, -71.0}}},
};

Waypoint* NewPoint(double lon, double lat)
{
    auto* p = new Waypoint;
    p->lon = lon;
    p->lat = lat;
    return p;
}

// The case as a waypoint, route or track item (hit radius 3).
struct Item {
    RecordingDocCtrl doc;
    Waypoint waypoint;
    Route route;
    Track track;
    std::unique_ptr<CMapItem> item;

    explicit Item(const ItemCase& c)
    {
        doc.labelsShow = false;
        doc.arrowsShow = false;
        switch (c.kind) {
        case Kind::Waypoint:
            waypoint.lon = c.positions[0].first;
            waypoint.lat = c.positions[0].second;
            item = std::make_unique<CMapWptItem>(&doc, &waypoint);
            break;
        case Kind::Route:
            for (const auto& [lon, lat] : c.positions)
                route.Append(NewPoint(lon, lat));
            item = std::make_unique<CMapRouteItem>(&doc, &route);
            break;
        case Kind::Track: {
            auto* segment = new TrkSeg;
            for (const auto& [lon, lat] : c.positions)
                segment->Append(NewPoint(lon, lat));
            track.Append(segment);
            item = std::make_unique<CMapTrackItem>(&doc, &track);
            break;
        }
        }
        item->SetHitRadius(3);
    }
};

// The points the item draws its line through (a line shorter than a pixel is
// a dot), and the foot of a waypoint's flag (the first corner of its polygon).
std::vector<QPoint> DrawnPoints(CMapItem& item, IMapServer& server, Kind kind)
{
    RecordingDevice device;
    QPainter painter(&device);
    LabelRectList labels;
    item.Draw(&painter, &server, nullptr, nullptr, &labels);
    painter.end();
    std::vector<QPoint> points;
    if (kind == Kind::Waypoint) {
        for (const auto& polygon : device.engine.polygons)
            if (!polygon.empty())
                points.push_back(polygon.front());
        return points;
    }
    for (const auto& line : device.engine.polylines)
        points.insert(points.end(), line.begin(), line.end());
    points.insert(points.end(), device.engine.dots.begin(), device.engine.dots.end());
    return points;
}

} // namespace

TEST(PoleAndDateline, ClicksAndDrawingAgreeWithTheProjection)
{
    int checked = 0;
    for (const ProjectionPreset& preset : ProjectionPresets) {
        if (preset.parameters.empty())
            continue;
        SCOPED_TRACE(std::string(preset.parameters.begin(), preset.parameters.end()));
        for (const ItemCase& c : ItemCases) {
            SCOPED_TRACE(c.name);
            for (const auto& [lon, lat] : c.positions) {
                // Close up, with the point off the middle by a fraction of a
                // pixel either way, and the whole world.
                struct View {
                    int scale;
                    double factor;
                    Rect client;
                };
                const View views[] = {
                    {2000000, 1.0, Rect{0, 0, 800, 500}},
                    {2000000, 1.0, Rect{0, 0, 801, 501}},
                    {50000000, 3.0, Rect{0, 0, 800, 500}},
                    {50000000, 3.0, Rect{0, 0, 801, 501}},
                };
                for (const View& view : views) {
                    ProjMapServer server;
                    server.SetOutlinesShown(false);
                    ASSERT_TRUE(server.SetProjection(std::wstring(preset.parameters).c_str(), preset.lonMin,
                                                     preset.lonMax, preset.latMin, preset.latMax));
                    server.SetClientRect(view.client);
                    ASSERT_TRUE(server.SetScale(view.scale, view.factor));
                    double x = 0.0;
                    double y = 0.0;
                    if (!server.GeoToPixel(lon, lat, &x, &y, true))
                        continue; // the projection does not show the point
                    // Centre on the point (or near it, where the point itself
                    // cannot be the centre).
                    bool centred = server.SetCenter(lon, lat);
                    for (double d = 0.5; !centred && d <= 8.0; d *= 2.0)
                        centred = server.SetCenter(lon - (lon > 0 ? d : -d), lat - (lat > 0 ? d : -d));
                    if (!centred)
                        continue;
                    ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, true));
                    Point pixel;
                    ASSERT_TRUE(server.GeoToPixelPt(lon, lat, &pixel, true));
                    if (!server.GetClientRect().Contains(pixel))
                        continue;
                    SCOPED_TRACE(testing::Message() << "point " << lon << "," << lat << " scale " << view.scale
                                                    << " client " << view.client.right << " at " << x << "," << y);
                    Item item(c);
                    const std::vector<QPoint> drawn = DrawnPoints(*item.item, server, c.kind);
                    double nearest = 1e9;
                    for (const QPoint& q : drawn)
                        nearest = std::min(nearest, std::hypot(q.x() - x, q.y() - y));
                    EXPECT_LE(nearest, 1.0);
                    EXPECT_TRUE(item.item->HitTest(&server, pixel));
                    double backLon = 0.0;
                    double backLat = 0.0;
                    // The view starts an action only where the click is a position.
                    ASSERT_TRUE(server.PixelToGeoPt(pixel, &backLon, &backLat, false));
                    // ... and the position is the one shown there. Positions come
                    // back within -180..180: a click on 180 E may be on 180 W.
                    double off = 1e9;
                    for (const double shift : {0.0, -360.0, 360.0}) {
                        double backX = 0.0;
                        double backY = 0.0;
                        if (server.GeoToPixel(backLon + shift, backLat, &backX, &backY, true))
                            off = std::min(off, std::max(std::fabs(backX - pixel.x), std::fabs(backY - pixel.y)));
                    }
                    EXPECT_LE(off, 1.0 + 1e-6) << backLon << "," << backLat;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 250);
}
