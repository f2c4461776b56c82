// A click on a waypoint at a pole or on the date line selects it, in every
// ready-made projection of the settings that shows the point: the view starts
// an action only where the server turns the click into a position. And a
// click on a waypoint's flag picks the waypoint before a way across it, in
// every projection alike.
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "app/settings/ProjectionPreset.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/widget/MapView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Shows the view at the size and returns its world map without coastlines.
ProjMapServer& ShowWorld(CMapView& view, int width, int height)
{
    view.resize(width, height);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    ProjMapServer& server = view.GetDefaultServer();
    server.SetOutlinesShown(false);
    return server;
}

// The projections of the settings but the user's own, which has no parameters.
std::vector<ProjectionPreset> ReadyMadeProjections()
{
    std::vector<ProjectionPreset> presets;
    for (const ProjectionPreset& preset : ProjectionPresets) {
        if (!preset.parameters.empty())
            presets.push_back(preset);
    }
    return presets;
}

// A position every ready-made projection shows near the middle of its range.
void PositionShownBy(const ProjectionPreset& preset, double* lon, double* lat)
{
    *lon = 10.0;
    *lat = preset.latMax <= 0.0 ? -60.0 : preset.latMin >= 0.0 ? 60.0 : 30.0;
}

} // namespace

TEST(MapViewPoleClick, AClickOnAWaypointAtThePoleOrTheDateLineSelectsIt)
{
    const std::pair<double, double> positions[] = {
        {0.0, 90.0}, {0.0, -90.0}, {180.0, 30.0}, {-180.0, -30.0}, {180.0, 0.0}, {-180.0, 0.0}};
    CMapView view;
    ProjMapServer& server = ShowWorld(view, 401, 301); // the middle falls between two pixels
    RecordingDocCtrl doc;
    int clicked = 0;
    for (const ProjectionPreset& preset : ReadyMadeProjections()) {
        SCOPED_TRACE(std::string(preset.parameters.begin(), preset.parameters.end()));
        ASSERT_TRUE(server.SetProjection(std::wstring(preset.parameters).c_str(), preset.lonMin, preset.lonMax,
                                         preset.latMin, preset.latMax));
        for (const auto& [lon, lat] : positions) {
            SCOPED_TRACE(testing::Message() << lon << "," << lat);
            // The whole world, centred halfway towards the point (else on the
            // middle of the range), so that the point lies off the middle.
            ASSERT_TRUE(server.SetScale(50000000, 3.0));
            Point pixel;
            if (!server.GeoToPixelPt(lon, lat, &pixel, true))
                continue; // not shown in this projection
            bool centred = server.SetCenter(lon / 2.0, lat / 2.0);
            if (!centred)
                centred = server.SetCenter((preset.lonMin + preset.lonMax) / 2.0, (preset.latMin + preset.latMax) / 2.0);
            ASSERT_TRUE(server.GeoToPixelPt(lon, lat, &pixel, true));
            if (!centred || !server.GetClientRect().Contains(pixel))
                continue;
            Waypoint waypoint;
            waypoint.lon = lon;
            waypoint.lat = lat;
            auto* item = new CMapWptItem(&doc, &waypoint);
            ASSERT_TRUE(view.InsertItem(item));
            view.repaint();
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(pixel.x, pixel.y));
            EXPECT_TRUE(item->IsSelected()) << "at pixel " << pixel.x << "," << pixel.y;
            ++clicked;
            view.DeleteAllItems();
        }
    }
    EXPECT_GT(clicked, 30);
}

TEST(MapViewPoleClick, AClickOnAFlagDrawnBesideTheMapSelectsItsWaypoint)
{
    // The whole world in the equal-area projection puts the North Pole on the
    // map's top edge; the waypoint's flag is drawn above it, where the server
    // has no position.
    CMapView view;
    ProjMapServer& server = ShowWorld(view, 400, 300);
    ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
    ASSERT_TRUE(server.SetScale(50000000, 3.0));
    ASSERT_TRUE(server.SetCenter(0.0, 45.0));
    RecordingDocCtrl doc;
    Waypoint waypoint;
    waypoint.lat = 90.0;
    auto* item = new CMapWptItem(&doc, &waypoint);
    ASSERT_TRUE(view.InsertItem(item));
    view.repaint();
    Point pole;
    ASSERT_TRUE(server.GeoToPixelPt(0.0, 90.0, &pole, true));
    // A pixel of the drawn waypoint where the map has no position.
    Point beside{-1, -1};
    for (int dy = 1; dy <= 40 && beside.x < 0; ++dy) {
        for (int dx = -20; dx <= 20; ++dx) {
            const Point p{pole.x + dx, pole.y - dy};
            double lon = 0, lat = 0;
            if (server.GetClientRect().Contains(p) && item->HitTest(&server, p) &&
                !server.PixelToGeoPt(p, &lon, &lat, false)) {
                beside = p;
                break;
            }
        }
    }
    ASSERT_GE(beside.x, 0) << "no pixel of the flag beside the map above " << pole.x << "," << pole.y;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(beside.x, beside.y));
    EXPECT_TRUE(item->IsSelected()) << "at pixel " << beside.x << "," << beside.y;
    view.DeleteAllItems();
}

// A click on a waypoint's flag selects the waypoint, also where a route or a
// track ends at it and its line runs over the flag: what an item draws for
// itself at a point (a waypoint's marker, a label) comes before a line that
// passes there, whatever the projection turns the line's direction into.
TEST(MapViewPickOrder, AClickOnAWaypointsFlagSelectsItOverTheWayThatEndsThereInEveryProjection)
{
    CMapView view;
    ProjMapServer& server = ShowWorld(view, 600, 400);
    server.SetGraticuleShown(false);
    RecordingDocCtrl doc;
    doc.labelsShow = false;
    doc.arrowsShow = false;
    int clicks = 0;
    for (const ProjectionPreset& preset : ReadyMadeProjections()) {
        SCOPED_TRACE(std::string(preset.parameters.begin(), preset.parameters.end()));
        ASSERT_TRUE(server.SetProjection(std::wstring(preset.parameters).c_str(), preset.lonMin, preset.lonMax,
                                         preset.latMin, preset.latMax));
        Waypoint waypoint;
        PositionShownBy(preset, &waypoint.lon, &waypoint.lat);
        ASSERT_TRUE(server.SetScale(10000000, 3.0));
        ASSERT_TRUE(server.SetCenter(waypoint.lon, waypoint.lat));
        Point at;
        ASSERT_TRUE(server.GeoToPixelPt(waypoint.lon, waypoint.lat, &at, true));
        // Inside the flag's triangle (its pole runs up 20 pixels from the point).
        const Point flag{at.x + 3, at.y - 15};
        // The way comes in from eight directions on the screen, 60 pixels long.
        for (int direction = 0; direction < 8; ++direction) {
            const double angle = direction * std::numbers::pi / 4.0;
            const Point from{at.x + static_cast<int>(std::lround(60.0 * std::cos(angle))),
                             at.y - static_cast<int>(std::lround(60.0 * std::sin(angle)))};
            Waypoint start;
            ASSERT_TRUE(server.PixelToGeoPt(from, &start.lon, &start.lat, false));
            for (const bool asTrack : {false, true}) {
                SCOPED_TRACE(testing::Message() << "a " << (asTrack ? "track" : "route") << " from " << direction * 45
                                                << " degrees");
                Route route;
                Track track;
                CMapItem* way = nullptr;
                if (asTrack) {
                    auto* segment = new TrkSeg;
                    segment->Append(new Waypoint(start));
                    segment->Append(new Waypoint(waypoint));
                    track.Append(segment);
                    way = new CMapTrackItem(&doc, &track);
                } else {
                    route.Append(new Waypoint(start));
                    route.Append(new Waypoint(waypoint));
                    way = new CMapRouteItem(&doc, &route);
                }
                // In the order of the route map view: waypoints, then routes and tracks.
                auto* point = new CMapWptItem(&doc, &waypoint);
                ASSERT_TRUE(view.InsertItem(point));
                ASSERT_TRUE(view.InsertItem(way));
                point->SetHitRadius(CMapView::kHitRadius);
                way->SetHitRadius(CMapView::kHitRadius);
                view.repaint();
                ASSERT_TRUE(point->HitTest(&server, flag)) << "the flag is not at " << flag.x << "," << flag.y;

                QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(flag.x, flag.y));
                EXPECT_TRUE(point->IsSelected()) << "a click at " << flag.x << "," << flag.y;
                EXPECT_FALSE(way->IsSelected());
                // The right button's selection picks alike.
                view.ClearSelection();
                EXPECT_TRUE(view.SelectItemAt(flag));
                EXPECT_TRUE(point->IsSelected());
                EXPECT_FALSE(way->IsSelected());
                // Where the way's line alone passes, the way is taken.
                const Point onLine{(at.x + from.x) / 2, (at.y + from.y) / 2};
                if (!point->HitTest(&server, onLine)) {
                    view.ClearSelection();
                    EXPECT_TRUE(view.SelectItemAt(onLine));
                    EXPECT_TRUE(way->IsSelected());
                }
                ++clicks;
                view.DeleteAllItems();
            }
        }
    }
    EXPECT_EQ(clicks, 11 * 8 * 2);
}
