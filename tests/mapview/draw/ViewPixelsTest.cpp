/*
 * Checks that ViewPixels turns geographic positions into the same pixels as the map server it was
 * built from, refusals included. Positions supplies one shared list of points and ExpectSamePixels
 * runs both conversions over it, so a test mainly has to prepare a server. The first test uses
 * projected servers that hand out a plane transform, the second a server that hands out none. In
 * both, the server has its view before ViewPixels is built on it.
 */
#include "mapview/core/ViewPixels.h"
#include "mapview/draw/ProjMapServer.h"
#include "support/mapview/draw/LinearMapServer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Positions over the whole globe and beyond, with the values a server
// refuses: outside its range, not finite, far beyond the pixel range.
std::vector<std::pair<double, double>> Positions()
{
    std::vector<std::pair<double, double>> positions;
    // The grid has 165 longitudes by 55 latitudes. It reaches past a full turn and past the poles,
    // so refusals are compared as well as conversions.
    for (double lon = -600.0; lon <= 600.0; lon += 7.3)
        for (double lat = -100.0; lat <= 100.0; lat += 3.7)
            positions.emplace_back(lon, lat);
    // A town's worth of close positions, where pixels are truncated.
    for (int i = 0; i < 400; ++i)
        positions.emplace_back(9.37 + i * 0.000173, 47.59 + i * 0.0000691);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each odd value is paired with a plain 10.0 on either axis, so a range check that covers just
    // one coordinate shows up.
    for (double odd : {nan, inf, -inf, 1e300, -1e300}) {
        positions.emplace_back(odd, 10.0);
        positions.emplace_back(10.0, odd);
    }
    return positions;
}

void ExpectSamePixels(const IMapServer& server)
{
    const ViewPixels pixels(server);
    int shown = 0;
    for (const auto& [lon, lat] : Positions()) {
        // Both points start at the same odd value. When both conversions refuse, comparing them
        // still reveals a write to one output that the other did not get.
        Point expected{-7, -7}, got{-7, -7};
        const bool converts = server.GeoToPixelPt(lon, lat, &expected, true);
        ASSERT_EQ(pixels.ToPixel(lon, lat, &got), converts) << lon << " " << lat;
        EXPECT_EQ(got.x, expected.x) << lon << " " << lat;
        EXPECT_EQ(got.y, expected.y) << lon << " " << lat;
        shown += converts ? 1 : 0;
    }
    // Agreement on refusals alone would pass the loop, so a fair number of positions must really
    // convert.
    EXPECT_GT(shown, 100);
}

} // namespace

TEST(ViewPixelsTest, ConvertsAsTheServerDoesThroughItsPlane)
{
    struct View {
        const char* name;
        const wchar_t* projection; // null: the default
        double lonMin, lonMax, latMin, latMax;
        double centreLon, centreLat;
        int scale;
        Rect client;
    };
    const View views[] = {
        {"default town", nullptr, -180.0, 180.0, -90.0, 90.0, 9.4, 47.6, 10000, {0, 0, 1920, 1080}},
        {"default world, moved client", nullptr, -180.0, 180.0, -90.0, 90.0, -60.0, 10.0, 25000000, {200, 100, 1200, 600}},
        {"narrow range", nullptr, -30.0, 60.0, -80.0, 80.0, 10.0, 45.0, 25000000, {0, 0, 1000, 500}},
        {"mercator copies", L"+proj=merc +ellps=WGS84 +over +lon_0=0", -540.0, 540.0, -85.0, 85.0, 179.0, 10.0, 50000000,
         {0, 0, 1000, 500}},
        {"mollweide", L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0, 10.0, 50.0, 2500000,
         {0, 0, 1000, 500}},
        {"utm far out", L"+proj=utm +zone=32 +ellps=WGS84", -180.0, 180.0, -80.0, 84.0, 9.0, 47.0, 5000, {0, 0, 800, 600}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        ProjMapServer server;
        ASSERT_TRUE(server.SetProjection(view.projection, view.lonMin, view.lonMax, view.latMin, view.latMax));
        server.SetClientRect(view.client);
        ASSERT_TRUE(server.SetScale(view.scale, 1.0));
        ASSERT_TRUE(server.SetCenter(view.centreLon, view.centreLat));
        MapPlaneTransform transform;
        ASSERT_TRUE(server.GetPlaneTransform(&transform));
        // Without a plane the comparison below could still agree, and the path through the plane
        // would go untested.
        ASSERT_NE(transform.planeId, 0u);
        ExpectSamePixels(server);
    }
}

TEST(ViewPixelsTest, AsksAServerWithoutAPlaneForEveryPoint)
{
    LinearMapServer server;
    MapPlaneTransform transform;
    ASSERT_FALSE(server.GetPlaneTransform(&transform));
    ExpectSamePixels(server);
    server.SetConvertible(false);
    const ViewPixels pixels(server);
    // The start value must survive the refused conversion: a false return leaves the caller's
    // point as it was.
    Point point{3, 4};
    EXPECT_FALSE(pixels.ToPixel(10.0, 10.0, &point));
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 4);
}
