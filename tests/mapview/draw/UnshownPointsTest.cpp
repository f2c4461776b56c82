// Routes and tracks with points the world map's projection cannot show: the
// line breaks there, nothing is drawn or hit in their place, and what is
// drawn can be clicked.
#include "RecordingPainter.h"

#include "support/mapview/draw/PictureOutput.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/ProjMapServer.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr QRgb Background = 0xFFFFFFFF;
constexpr COLORREF Red = 0x0000FF;

using Positions = std::vector<std::pair<double, double>>; // longitude, latitude

// Zurich to Singapore in 12 steps: the last steps lie behind the horizon of
// an orthographic view centred on Zurich.
Positions ZurichToSingapore()
{
    Positions line;
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        line.emplace_back(8.54 + t * (103.82 - 8.54), 47.37 + t * (1.35 - 47.37));
    }
    return line;
}

Waypoint* NewPoint(double lon, double lat)
{
    auto* p = new Waypoint;
    p->lon = lon;
    p->lat = lat;
    return p;
}

// One route or one track (its segments given) of the same positions, in red.
struct Item {
    RecordingDocCtrl doc;
    Route route;
    Track track;
    std::unique_ptr<CMapItem> item;

    Item(bool isTrack, const std::vector<Positions>& segments, bool segmentsHidden = false)
    {
        doc.labelsShow = true;
        doc.arrowsShow = true;
        doc.segmentsHidden = segmentsHidden;
        if (isTrack) {
            track.name = L"Track";
            track.colour = Red;
            for (const Positions& positions : segments) {
                auto* segment = new TrkSeg;
                for (const auto& [lon, lat] : positions)
                    segment->Append(NewPoint(lon, lat));
                track.Append(segment);
            }
            item = std::make_unique<CMapTrackItem>(&doc, &track);
        } else {
            route.name = L"Route";
            route.colour = Red;
            for (const Positions& positions : segments)
                for (const auto& [lon, lat] : positions)
                    route.Append(NewPoint(lon, lat));
            item = std::make_unique<CMapRouteItem>(&doc, &route);
        }
    }
};

// The world map in the projection, 800 x 500 pixels, centred on the position.
std::unique_ptr<ProjMapServer> World(const wchar_t* projection, double latMin, double latMax, double lon, double lat)
{
    auto server = std::make_unique<ProjMapServer>();
    EXPECT_TRUE(server->SetProjection(projection, -180.0, 180.0, latMin, latMax));
    server->SetClientRect(Rect{0, 0, 800, 500});
    EXPECT_TRUE(server->SetCenter(lon, lat));
    server->SetOutlinesShown(false);
    return server;
}

// The item drawn selected (halo, line, arrows, label, point markers) over the
// map's graticule.
QImage Render(CMapItem& item, ProjMapServer& server, const std::string& picture)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Background);
    QPainter painter(&image);
    server.Draw(&painter, nullptr);
    item.SetSelected(true);
    item.DrawHalo(&painter, &server, nullptr, nullptr);
    LabelRectList labels;
    item.Draw(&painter, &server, nullptr, nullptr, &labels);
    painter.end();
    kvtest::SavePicture(image, picture);
    return image;
}

// The polylines the item draws (line and halo), recorded.
std::vector<std::vector<QPoint>> Polylines(CMapItem& item, ProjMapServer& server)
{
    RecordingDevice device;
    QPainter painter(&device);
    item.SetSelected(true);
    item.DrawHalo(&painter, &server, nullptr, nullptr);
    LabelRectList labels;
    item.Draw(&painter, &server, nullptr, nullptr, &labels);
    painter.end();
    return device.engine.polylines;
}

bool CornerIsEmpty(const QImage& image, const QImage& map)
{
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.pixel(x, y) != map.pixel(x, y))
                return false;
    return true;
}

QImage MapOnly(ProjMapServer& server)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Background);
    QPainter painter(&image);
    server.Draw(&painter, nullptr);
    return image;
}

} // namespace

// Zurich -> Singapore on the orthographic globe seen from above Zurich: the
// line ends at the horizon, nothing runs into the window's corner.
TEST(UnshownPoints, TheLineBreaksWhereThePointsGoBehindTheGlobe)
{
    auto server = World(L"+proj=ortho +lat_0=47.37 +lon_0=8.54 +ellps=WGS84", -90.0, 90.0, 8.54, 47.37);
    const QImage map = MapOnly(*server);
    // The visible disc: centre pixel (400, 250), radius one earth radius.
    Point centre;
    ASSERT_TRUE(server->GeoToPixelPt(8.54, 47.37, &centre, false));
    double edgeX = 0.0, edgeY = 0.0;
    ASSERT_TRUE(server->GeoToPixel(8.54, 47.37 - 89.9, &edgeX, &edgeY, false));
    const double radius = std::hypot(edgeX - centre.x, edgeY - centre.y) + 2.0;

    for (bool isTrack : {false, true}) {
        SCOPED_TRACE(isTrack ? "track" : "route");
        Item item(isTrack, {ZurichToSingapore()});
        const QImage image =
            Render(*item.item, *server, isTrack ? "unshown-points-ortho-track" : "unshown-points-ortho-route");
        EXPECT_TRUE(CornerIsEmpty(image, map));
        EXPECT_NE(image, map); // the visible part is drawn

        const auto polylines = Polylines(*item.item, *server);
        ASSERT_FALSE(polylines.empty());
        for (const auto& line : polylines) {
            EXPECT_GE(line.size(), 2u);
            for (const QPoint& p : line)
                EXPECT_LE(std::hypot(p.x() - centre.x, p.y() - centre.y), radius) << p.x() << "," << p.y();
        }
        EXPECT_TRUE(item.item->HitTest(server.get(), centre));
        for (const Point corner : {Point{0, 0}, Point{3, 3}})
            EXPECT_FALSE(item.item->HitTest(server.get(), corner));
    }
}

// Items of which no point can be shown draw nothing: no line, no label, no
// halo, no markers, and nothing to click anywhere.
TEST(UnshownPoints, AnItemWithoutAShownPointDrawsAndHitsNothing)
{
    auto server = World(L"+proj=ortho +lat_0=47.37 +lon_0=8.54 +ellps=WGS84", -90.0, 90.0, 8.54, 47.37);
    const QImage map = MapOnly(*server);
    const Positions farSide{{150.0, -30.0}, {160.0, -35.0}, {170.0, -40.0}};
    struct Case {
        const char* name;
        bool isTrack;
        std::vector<Positions> segments;
    };
    const Case cases[] = {
        {"route", false, {farSide}},
        {"one-point route", false, {{farSide[0]}}},
        {"track", true, {farSide}},
        {"track of two segments", true, {farSide, {{120.0, -20.0}, {125.0, -25.0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item item(c.isTrack, c.segments);
        EXPECT_EQ(Render(*item.item, *server, "unshown-points-none"), map);
        EXPECT_TRUE(Polylines(*item.item, *server).empty());
        for (const Point p : {Point{0, 0}, Point{5, 5}, Point{20, 10}, Point{400, 250}})
            EXPECT_FALSE(item.item->HitTest(server.get(), p)) << p.x << "," << p.y;
    }
}

// UTM up to 84 degrees north: (20E, 80N) is shown, (60E, 89N) is not. What is
// drawn can be clicked; the line does not go on past a point not shown, not
// even into the next segment of a track drawn as one line.
TEST(UnshownPoints, WhatIsDrawnCanBeClicked)
{
    auto server = World(L"+proj=utm +zone=34 +ellps=WGS84", -80.0, 84.0, 20.0, 80.0);
    ASSERT_TRUE(server->SetScale(5000000, 1.0));
    Point first;
    ASSERT_TRUE(server->GeoToPixelPt(20.0, 80.0, &first, false));
    Point third;
    ASSERT_TRUE(server->GeoToPixelPt(22.0, 78.0, &third, false));
    const Point between{(first.x + third.x) / 2, (first.y + third.y) / 2};
    ASSERT_GT(std::hypot(first.x - third.x, first.y - third.y), 40.0);

    struct Case {
        const char* name;
        bool isTrack;
        bool segmentsHidden;
        std::vector<Positions> segments;
        Point hit;     // drawn, so clickable
        bool lineDrawn; // between the first and the third position
    };
    const Case cases[] = {
        {"route", false, false, {{{20.0, 80.0}, {60.0, 89.0}}}, first, false},
        {"track", true, false, {{{20.0, 80.0}, {60.0, 89.0}}}, first, false},
        {"route around a point not shown", false, false, {{{20.0, 80.0}, {60.0, 89.0}, {22.0, 78.0}}}, third, false},
        {"track joined across segments", true, true, {{{20.0, 80.0}, {60.0, 89.0}}, {{22.0, 78.0}}}, third, false},
        {"track joined, all shown", true, true, {{{20.0, 80.0}}, {{22.0, 78.0}}}, third, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item item(c.isTrack, c.segments, c.segmentsHidden);
        item.item->SetHitRadius(3);
        EXPECT_TRUE(item.item->HitTest(server.get(), first));
        EXPECT_TRUE(item.item->HitTest(server.get(), c.hit));
        EXPECT_EQ(item.item->HitTest(server.get(), between), c.lineDrawn);
        bool drawnBetween = false;
        for (const auto& line : Polylines(*item.item, *server)) {
            for (const QPoint& p : line)
                EXPECT_FALSE(p.x() == 0 && p.y() == 0);
            for (std::size_t i = 1; i < line.size(); ++i)
                if ((line[i - 1] == ToQPoint(first) && line[i] == ToQPoint(third)) ||
                    (line[i - 1] == ToQPoint(third) && line[i] == ToQPoint(first)))
                    drawnBetween = true;
        }
        EXPECT_EQ(drawnBetween, c.lineDrawn);
    }
}
