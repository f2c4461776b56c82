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
