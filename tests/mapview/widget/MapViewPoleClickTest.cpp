// A click on a waypoint at a pole or on the date line selects it, in every
// ready-made projection of the settings that shows the point: the view starts
// an action only where the server turns the click into a position.
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "app/settings/ProjectionPreset.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/widget/MapView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(MapViewPoleClick, AClickOnAWaypointAtThePoleOrTheDateLineSelectsIt)
{
    const std::pair<double, double> positions[] = {
        {0.0, 90.0}, {0.0, -90.0}, {180.0, 30.0}, {-180.0, -30.0}, {180.0, 0.0}, {-180.0, 0.0}};
    CMapView view;
    view.resize(401, 301); // the middle falls between two pixels
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ProjMapServer& server = view.GetDefaultServer();
    server.SetOutlinesShown(false);
    RecordingDocCtrl doc;
    int clicked = 0;
    for (const ProjectionPreset& preset : ProjectionPresets) {
        if (preset.parameters.empty())
            continue;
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
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ProjMapServer& server = view.GetDefaultServer();
    server.SetOutlinesShown(false);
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
