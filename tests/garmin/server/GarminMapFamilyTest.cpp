// The Garmin map of the map view reopened from the settings: a map opened
// anew is brought into view unless the view is already on it, or, opened
// before the view has a size, when it first gets one.
#include "garmin/server/GarminMapFamily.h"

#include "app/settings/AppSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

const Rect Client{0, 0, 800, 600};
// A point of the town map.
constexpr double TownLon = 9.404;
constexpr double TownLat = 47.604;

bool Shows(const GarminMapServer& server, double longitude, double latitude)
{
    Point pixel;
    return server.GeoToPixelPt(longitude, latitude, &pixel, true) && Client.Contains(pixel);
}

void Open(GarminMapViewServer& server, const char* map, const Rect& client = Client)
{
    AppSettings settings;
    settings.GarminMap.mapPath = Data(map);
    ASSERT_TRUE(server.ApplyMapSettings(settings, HintCode::GarminMaps, true, client));
    ASSERT_TRUE(server.IsMapOpen());
}

TEST(GarminMapFamilyTest, AMapOpenedAwayFromTheViewIsBroughtIntoIt)
{
    // The world as a new user's view shows it: the town is a fraction of a pixel.
    GarminMapViewServer server;
    server.SetClientRect(Client);
    ASSERT_TRUE(server.SetScale(50000000, 3.0));
    ASSERT_TRUE(server.SetCenter(0.0, 0.0));
    Open(server, "town6.img");
    EXPECT_TRUE(Shows(server, TownLon, TownLat));
    // Close enough to see streets, not just a dot.
    EXPECT_LT(server.GetScale() * server.GetZoomFactor(), 100000.0) << server.GetScale() << " x " << server.GetZoomFactor();
}

TEST(GarminMapFamilyTest, AViewOnTheMapOrOnTheSameMapAgainStays)
{
    GarminMapViewServer server;
    server.SetClientRect(Client);
    ASSERT_TRUE(server.SetScale(10000, 1.0));
    ASSERT_TRUE(server.SetCenter(TownLon + 0.003, TownLat - 0.002));
    Open(server, "town6.img");
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(server.GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, TownLon + 0.003, 1e-9);
    EXPECT_NEAR(lat, TownLat - 0.002, 1e-9);
    EXPECT_EQ(server.GetScale(), 10000);

    // The user went elsewhere; the same map reopened (a detail changed)
    // leaves the view where the user put it.
    ASSERT_TRUE(server.SetCenter(20.0, 10.0));
    Open(server, "town6.img");
    ASSERT_TRUE(server.GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 20.0, 1e-9);
    EXPECT_NEAR(lat, 10.0, 1e-9);
}

// At start the map opens before the view is laid out: it comes into view
// with the first client area, unless a position was set before (the one the
// program restores, the home position), which stays.
TEST(GarminMapFamilyTest, AMapOpenedWithoutClientAreaComesIntoViewWithItsFirstUnlessPlacedBefore)
{
    struct Case {
        const char* what;
        std::function<void(GarminMapViewServer&)> before; // between opening and the client area
        bool broughtIntoView;
    };
    MapViewState restored;
    restored.longitude = 20.0;
    restored.latitude = 10.0;
    restored.scale = 10000000;
    restored.zoomFactor = 1.0;
    MapViewState refused = restored;
    refused.serverWord = 101; // a detail beyond 100
    const Case cases[] = {
        {"nothing placed", [](GarminMapViewServer&) {}, true},
        {"an empty client area first", [](GarminMapViewServer& server) { server.SetClientRect(Rect{}); }, true},
        {"the same map reopened first", [](GarminMapViewServer& server) { Open(server, "town6.img", Rect{}); }, true},
        {"a restored position", [&](GarminMapViewServer& server) { ASSERT_TRUE(server.SetViewState(restored)); },
         false},
        {"the home position", [](GarminMapViewServer& server) { ASSERT_TRUE(server.SetCenter(20.0, 10.0)); },
         false},
        {"a refused saved state", [&](GarminMapViewServer& server) { EXPECT_FALSE(server.SetViewState(refused)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarminMapViewServer server;
        ASSERT_TRUE(server.SetScale(10000000, 1.0));
        ASSERT_TRUE(server.SetCenter(20.0, 10.0));
        Open(server, "town6.img", Rect{});
        ASSERT_TRUE(server.GetClientRect().IsEmpty());
        c.before(server);
        server.SetClientRect(Client);
        EXPECT_EQ(Shows(server, TownLon, TownLat), c.broughtIntoView);
        double lon = 0.0;
        double lat = 0.0;
        ASSERT_TRUE(server.GetCenter(&lon, &lat));
        if (!c.broughtIntoView) {
            EXPECT_NEAR(lon, 20.0, 1e-9);
            EXPECT_NEAR(lat, 10.0, 1e-9);
        }
        // Only the first client area: later ones keep where the user went.
        ASSERT_TRUE(server.SetCenter(30.0, 5.0));
        server.SetClientRect(Rect{0, 0, 640, 480});
        ASSERT_TRUE(server.GetCenter(&lon, &lat));
        EXPECT_NEAR(lon, 30.0, 1e-9);
        EXPECT_NEAR(lat, 5.0, 1e-9);
    }
}

} // namespace
