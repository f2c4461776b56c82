#include "mapview/draw/ProjMapServer.h"

#include "app/settings/ProjectionPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <limits>
#include <vector>

namespace {

constexpr double MetresPerDegree = 111319.49079327357; // WGS84 equator

// The default world view: the server's defaults in a 1000 x 500 window.
class WorldView : public ::testing::Test {
protected:
    WorldView() { server.SetClientRect({0, 0, 1000, 500}); }

    // The view as the four values every refusal must leave alone.
    struct View {
        double lon, lat, zoom;
        int scale;
        double x10, y10; // where 10E/50N is drawn
    };
    View Snapshot() const
    {
        View v{};
        server.GetCenter(&v.lon, &v.lat);
        v.zoom = server.GetZoomFactor();
        v.scale = server.GetScale();
        EXPECT_TRUE(server.GeoToPixel(10, 50, &v.x10, &v.y10, false));
        return v;
    }
    void ExpectView(const View& v) const
    {
        const View now = Snapshot();
        EXPECT_EQ(now.lon, v.lon);
        EXPECT_EQ(now.lat, v.lat);
        EXPECT_EQ(now.zoom, v.zoom);
        EXPECT_EQ(now.scale, v.scale);
        EXPECT_EQ(now.x10, v.x10);
        EXPECT_EQ(now.y10, v.y10);
    }

    ProjMapServer server;
};

TEST_F(WorldView, Defaults)
{
    EXPECT_EQ(server.GetTypeId(), L"cbc6bb23-034d-4bf8-9d0c-d25a586c3cb1");
    EXPECT_EQ(server.GetScale(), 50000000);
    EXPECT_EQ(server.GetZoomFactor(), 3.0);
    EXPECT_EQ(server.GetMinZoomFactor(), 0.1);
    EXPECT_EQ(server.GetMaxZoomFactor(), 100.0);
    EXPECT_TRUE(server.AreOutlinesShown());
    EXPECT_TRUE(server.IsGraticuleShown());
    std::wstring name;
    ASSERT_TRUE(server.GetName(name));
    EXPECT_EQ(name, L"World (Equidistant Cylindrical (Plate Carree))");

    MapInfo info;
    info.note = L"kept";
    ASSERT_TRUE(server.GetInfo(info));
    EXPECT_EQ(info.name, name);
    EXPECT_EQ(info.path, L"built in");
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.scale, 50000000);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.note, L"kept");

    MapViewState state;
    ASSERT_TRUE(server.GetViewState(state));
    EXPECT_EQ(state.ToText(), L"0.000000,0.000000,50000000,3.000000,0");
}

TEST_F(WorldView, ServesNoRasterNoSheetsNoRoutes)
{
    Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(server.CanExportBitmap());
    EXPECT_FALSE(server.GetImageRect(&rect));
    EXPECT_FALSE(server.GetVisibleImageRect(&rect));
    EXPECT_EQ(rect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(server.GetPalette(nullptr, 0), 0);
    std::uint8_t index = 9;
    std::uint32_t colour = 9;
    EXPECT_FALSE(server.GetPixelIndex(0, 0, &index));
    EXPECT_FALSE(server.GetPixelColor(0, 0, &colour));
    EXPECT_EQ(index, 9);
    EXPECT_EQ(colour, 9u);
    EXPECT_FALSE(server.ShowSheet(nullptr));
    std::wstring tip = L"x";
    EXPECT_FALSE(server.GetToolTip({1, 1}, tip));

    const double from[2] = {47.0, 8.0};
    const double to[2] = {48.0, 9.0};
    const RouteResult result = server.Route(from, to, nullptr, nullptr, nullptr);
    EXPECT_EQ(result.status, RouteStatus::NoRouting);
    EXPECT_EQ(result.offer, nullptr);
}

TEST_F(WorldView, ConvertsBetweenPixelsAndPositions)
{
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(10, 50, &x, &y, false));
    EXPECT_NEAR(x, 522.2639, 0.001);
    EXPECT_NEAR(y, 138.6805, 0.001);
    Point p;
    ASSERT_TRUE(server.GeoToPixelPt(10, 50, &p, false));
    EXPECT_EQ(p, (Point{522, 138}));

    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(server.PixelToGeo(600, 250, &lon, &lat, false));
    EXPECT_NEAR(lon, 44.915764, 1e-6);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    ASSERT_TRUE(server.PixelToGeoPt({600, 250}, &lon, &lat, true));
    EXPECT_NEAR(lon, 44.915764, 1e-6);

    // Longitude -224.58 lies outside the range.
    lon = lat = 7.0;
    EXPECT_FALSE(server.PixelToGeo(0, 0, &lon, &lat, false));
    EXPECT_FALSE(server.PixelToGeo(0, 0, &lon, &lat, true)); // the flag makes no difference here
    EXPECT_EQ(lon, 7.0);

    // Round trips across the window.
    for (double px : {150.0, 400.5, 899.0})
        for (double py : {60.0, 250.0, 440.25}) {
            ASSERT_TRUE(server.PixelToGeo(px, py, &lon, &lat, false)) << px << "," << py;
            ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, false));
            EXPECT_NEAR(x, px, 1e-6);
            EXPECT_NEAR(y, py, 1e-6);
        }

    // Truncation toward zero: 0.7 pixel left of the origin is x = 0.
    ASSERT_TRUE(server.SetCenter(100, 0));
    const double lonLeft = 100 + (-0.7 - 500) * 50000 / MetresPerDegree;
    ASSERT_TRUE(server.GeoToPixel(lonLeft, 0, &x, &y, false));
    EXPECT_NEAR(x, -0.7, 1e-6);
    ASSERT_TRUE(server.GeoToPixelPt(lonLeft, 0, &p, false));
    EXPECT_EQ(p.x, 0);
    ASSERT_TRUE(server.SetCenter(0, 0));

    // Positions outside the range.
    EXPECT_FALSE(server.GeoToPixel(181, 0, &x, &y, false));
    EXPECT_FALSE(server.GeoToPixel(0, 90.5, &x, &y, false));
    EXPECT_FALSE(server.GeoToPixel(std::numeric_limits<double>::quiet_NaN(), 0, &x, &y, false));
}

TEST_F(WorldView, TheClientRectangleCarriesTheCentre)
{
    server.SetClientRect({100, 50, 1100, 550});
    EXPECT_EQ(server.GetClientRect(), (Rect{100, 50, 1100, 550}));
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(0, 0, &x, &y, false));
    EXPECT_DOUBLE_EQ(x, 600.0);
    EXPECT_DOUBLE_EQ(y, 300.0);
}

TEST_F(WorldView, FarPointsAreClampedAlongTheRay)
{
    ASSERT_TRUE(server.SetScale(2500, 0.1)); // 1/12 metre per pixel
    ASSERT_TRUE(server.SetCenter(0, 10));
    // Unclamped, 170W lies about 1.1e8 pixels to the left.
    const double mpp = 0.1 / 1000.0 / 3.0 * 2500;
    const double rawX = (-170.0 * MetresPerDegree) / mpp + 500;
    const double rawY = 250 + (10.0 * MetresPerDegree) / mpp;
    ASSERT_LT(rawX, -16777216.0);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(-170, 0, &x, &y, false));
    EXPECT_EQ(x, -16777216.0);
    EXPECT_NEAR(y, rawY * (-16777216.0 / rawX), 1e-3);
    Point p;
    ASSERT_TRUE(server.GeoToPixelPt(-170, 0, &p, false));
    EXPECT_EQ(p.x, -16777216);
    // Far south: y is clamped to the largest value.
    ASSERT_TRUE(server.GeoToPixel(0, -80, &x, &y, false));
    EXPECT_EQ(y, 16777215.0);
    EXPECT_NEAR(x, 500.0 * (16777215.0 / (250 + 90.0 * MetresPerDegree / mpp)), 1e-3);
}

TEST_F(WorldView, ProjectionChanges)
{
    EXPECT_FALSE(server.SetProjection(L"+proj=nosuch", -180, 180, -90, 90));
    EXPECT_FALSE(server.SetProjection(L"", -180, 180, -90, 90));
    EXPECT_FALSE(server.SetProjection(L"+proj=airy +ellps=WGS84", -180, 180, -90, 90)); // no inverse
    EXPECT_FALSE(server.SetProjection(nullptr, -std::numeric_limits<double>::infinity(), 180, -90, 90));
    EXPECT_FALSE(server.SetProjection(nullptr, -180, 1e12, -90, 90));
    EXPECT_FALSE(server.SetProjection(nullptr, -180, 180, std::numeric_limits<double>::quiet_NaN(), 90));
    std::wstring name;
    ASSERT_TRUE(server.GetName(name));
    EXPECT_EQ(name, L"World (Equidistant Cylindrical (Plate Carree))");
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(10, 50, &x, &y, false));
    EXPECT_NEAR(x, 522.2639, 0.001);
    EXPECT_NEAR(y, 138.6805, 0.001);

    ASSERT_TRUE(server.SetProjection(L"+proj=merc +ellps=WGS84 +over +lon_0=0", -180, 180, -85, 85));
    ASSERT_TRUE(server.GetName(name));
    EXPECT_EQ(name, L"World (Mercator)");
    ASSERT_TRUE(server.GeoToPixel(0, 0, &x, &y, false));
    EXPECT_DOUBLE_EQ(x, 500.0); // the centre is re-applied in the new projection
    EXPECT_DOUBLE_EQ(y, 250.0);
    EXPECT_FALSE(server.GeoToPixel(0, 86, &x, &y, false)); // outside the new range

    // The default text again, with a centre it keeps.
    ASSERT_TRUE(server.SetCenter(20, 10));
    ASSERT_TRUE(server.SetProjection(nullptr, -180, 180, -90, 90));
    ASSERT_TRUE(server.GeoToPixel(20, 10, &x, &y, false));
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_DOUBLE_EQ(y, 250.0);
}

TEST_F(WorldView, WorldCopies)
{
    EXPECT_EQ(server.GetWestCopies(), 0);
    EXPECT_EQ(server.GetEastCopies(), 0);
    struct Case {
        double lonMin, lonMax;
        int west, east;
    } cases[] = {
        {-540, 540, -1, 1}, {-541, 541, -2, 2}, {-900, 900, -2, 2},
        {-181, 181, -1, 1}, {-180, 180, 0, 0},  {0, 90, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server.SetProjection(nullptr, c.lonMin, c.lonMax, -90, 90));
        EXPECT_EQ(server.GetWestCopies(), c.west) << c.lonMin;
        EXPECT_EQ(server.GetEastCopies(), c.east) << c.lonMax;
    }
}

TEST_F(WorldView, RangeRulesOfForwardAndInverse)
{
    double x = 0.0, y = 0.0, lon = 0.0, lat = 0.0;
    // Over three world copies a longitude beyond the range moves by 360 degrees.
    ASSERT_TRUE(server.SetProjection(nullptr, -540, 540, -180, 180));
    double x190 = 0.0;
    ASSERT_TRUE(server.Forward(190, 0, &x190, &y));
    ASSERT_TRUE(server.Forward(600, 0, &x, &y));
    ASSERT_TRUE(server.Forward(240, 0, &lon, &lat));
    EXPECT_DOUBLE_EQ(x, lon);
    // Inverse wraps the longitude into -180..180 ...
    ASSERT_TRUE(server.Inverse(x190, 0, &lon, &lat));
    EXPECT_NEAR(lon, -170.0, 1e-9);
    // ... and folds a latitude beyond the pole.
    ASSERT_TRUE(server.Inverse(0, 100 * MetresPerDegree, &lon, &lat));
    EXPECT_NEAR(lat, 80.0, 1e-9);
    EXPECT_NEAR(lon, -90.0, 1e-9);
    ASSERT_TRUE(server.Inverse(0, -100 * MetresPerDegree, &lon, &lat));
    EXPECT_NEAR(lat, -80.0, 1e-9);

    ASSERT_TRUE(server.SetProjection(nullptr, -180, 180, -90, 90));
    EXPECT_FALSE(server.Forward(190, 0, &x, &y));
    EXPECT_FALSE(server.Forward(-190, 0, &x, &y));
    EXPECT_FALSE(server.Forward(0, -91, &x, &y));
    ASSERT_TRUE(server.Forward(-180, -90, &x, &y));
    ASSERT_TRUE(server.Forward(180, 90, &x, &y));

    // PROJ's error value: Mollweide has no point at latitude 100; later
    // conversions are not affected.
    ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180, 180, -180, 180));
    EXPECT_FALSE(server.Forward(0, 100, &x, &y));
    ASSERT_TRUE(server.Forward(0, 45, &x, &y));
    ASSERT_TRUE(server.Inverse(x, y, &lon, &lat));
    EXPECT_NEAR(lat, 45.0, 1e-9);
    EXPECT_FALSE(server.Inverse(1e9, 1e9, &lon, &lat));
}

TEST_F(WorldView, NextScale)
{
    struct Case {
        int scale;
        bool up;
        bool found;
        int next;
    } cases[] = {
        {50000000, true, false, 0}, {2500, false, false, 0}, {3000, false, true, 2500}, {3000, true, true, 5000},
        {2500, true, true, 5000},   {50000, false, true, 25000}, {50000, true, true, 100000},
        {60000000, false, true, 50000000}, {1, false, false, 0}, {1, true, true, 2500},
    };
    for (const Case& c : cases) {
        int next = -1;
        EXPECT_EQ(server.GetNextScale(c.scale, c.up, &next), c.found) << c.scale << " " << c.up;
        EXPECT_EQ(next, c.found ? c.next : -1) << c.scale << " " << c.up;
        next = -1;
        EXPECT_EQ(server.GetNextScaleAt(120, -45, c.scale, c.up, &next), c.found);
        EXPECT_EQ(next, c.found ? c.next : -1);
    }
    EXPECT_TRUE(server.GetNextScale(3000, false, nullptr));
}

TEST_F(WorldView, ZoomFactorMovesToAnotherScaleStep)
{
    struct Case {
        int scale;
        double factor;
        bool accepted;
        int newScale;
        double newFactor;
    } cases[] = {
        {50000, 20, true, 100000, 10},
        {50000000, 20, true, 50000000, 20},      // no step fits: kept as it is
        {2500, 0.05, false, 2500, 1},            // below the smallest zoom at the smallest step
        {50000, 10, true, 50000, 10},
        {50000, 0.5, true, 2500, 10},            // the first step that fits
        {50000000, 150, false, 50000000, 1},     // beyond the largest zoom
        {1000000, 0.001, false, 1000000, 1},     // no step fits, and too small as it is
        {100000, 0.001, false, 100000, 1},       // below the smallest step's limit
        {3000, 0.1, true, 3000, 0.1},            // product 300: between the rules, kept
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server.SetScale(c.scale, 1.0));
        EXPECT_EQ(server.SetZoomFactor(c.factor), c.accepted) << c.scale << " x " << c.factor;
        EXPECT_EQ(server.GetScale(), c.newScale) << c.scale << " x " << c.factor;
        EXPECT_NEAR(server.GetZoomFactor(), c.newFactor, 1e-12) << c.scale << " x " << c.factor;
    }
    ASSERT_TRUE(server.SetScale(50000, 2.0));
    EXPECT_FALSE(server.SetZoomFactor(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(server.SetZoomFactor(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(server.GetZoomFactor(), 2.0);
    EXPECT_EQ(server.GetScale(), 50000);

    int scale = 3000;
    double factor = 0.1;
    server.NormalizeZoom(&factor, &scale);
    EXPECT_EQ(scale, 3000);
    EXPECT_EQ(factor, 0.1);
}

TEST_F(WorldView, SetScaleRefusals)
{
    const View before = Snapshot();
    EXPECT_FALSE(server.SetScale(0, 1.0));
    EXPECT_FALSE(server.SetScale(-5, 1.0));
    EXPECT_FALSE(server.SetScale(2500, 0.01));
    ExpectView(before);
    ASSERT_TRUE(server.SetScale(7777, 2.0)); // any positive scale, not only the steps
    EXPECT_EQ(server.GetScale(), 7777);
    EXPECT_EQ(server.GetZoomFactor(), 2.0);
}

TEST_F(WorldView, ZoomToRect)
{
    ASSERT_TRUE(server.ZoomToRect({450, 225, 550, 275}));
    EXPECT_EQ(server.GetScale(), 2000000);
    EXPECT_NEAR(server.GetZoomFactor(), 7.5, 1e-12);
    double lon = 1.0, lat = 1.0;
    server.GetCenter(&lon, &lat);
    EXPECT_NEAR(lon, 0.0, 1e-12);
    EXPECT_NEAR(lat, 0.0, 1e-12);

    // Right to left zooms out by the same ratio.
    ASSERT_TRUE(server.ZoomToRect({550, 225, 450, 275}));
    EXPECT_EQ(server.GetScale(), 50000000);
    EXPECT_NEAR(server.GetZoomFactor(), 3.0, 1e-12);

    // The middle becomes the centre.
    ASSERT_TRUE(server.ZoomToRect({600, 200, 800, 300}));
    server.GetCenter(&lon, &lat);
    EXPECT_NEAR(lon, 200 * 50000 / MetresPerDegree, 1e-9);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    // Clamped to the largest zoom factor.
    ASSERT_TRUE(server.SetScale(50000000, 50.0));
    ASSERT_TRUE(server.SetCenter(0, 0));
    ASSERT_TRUE(server.ZoomToRect({510, 260, 490, 240}));
    EXPECT_EQ(server.GetZoomFactor(), 100.0);
}

TEST_F(WorldView, ZoomToRectRefusesEmptyRectangles)
{
    const View before = Snapshot();
    EXPECT_FALSE(server.ZoomToRect({600, 200, 600, 200}));
    EXPECT_FALSE(server.ZoomToRect({600, 200, 700, 200}));
    EXPECT_FALSE(server.ZoomToRect({600, 200, 600, 300}));
    ExpectView(before);

    server.SetClientRect({0, 0, 0, 0});
    EXPECT_FALSE(server.ZoomToRect({450, 225, 550, 275}));
    server.SetClientRect({0, 0, 1000, 500});
    // A middle outside the map.
    EXPECT_FALSE(server.ZoomToRect({0, 0, 2, 2}));
    ExpectView(before);
}

TEST_F(WorldView, ScrollBy)
{
    ASSERT_TRUE(server.ScrollBy(100, 0));
    double lon = 0.0, lat = 0.0;
    server.GetCenter(&lon, &lat);
    EXPECT_NEAR(lon, 100 * 50000 / MetresPerDegree, 1e-9);
    EXPECT_NEAR(lat, 0.0, 1e-12);
    ASSERT_TRUE(server.ScrollBy(-100, 50)); // positive dy moves south
    server.GetCenter(&lon, &lat);
    EXPECT_NEAR(lon, 0.0, 1e-9);
    EXPECT_NEAR(lat, -50 * 50000 / MetresPerDegree, 1e-9);

    const View before = Snapshot();
    EXPECT_FALSE(server.ScrollBy(0, -1000)); // beyond the north pole
    ExpectView(before);
}

TEST_F(WorldView, SetCenterOutsideTheRangeChangesNothing)
{
    const View before = Snapshot();
    EXPECT_FALSE(server.SetCenter(200, 0));
    EXPECT_FALSE(server.MoveTo(0, 95));
    ExpectView(before);
    ASSERT_TRUE(server.MoveTo(-120, 35));
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(server.GetCenter(&lon, &lat));
    EXPECT_EQ(lon, -120.0);
    EXPECT_EQ(lat, 35.0);
}

TEST_F(WorldView, ViewStates)
{
    MapViewState state;
    state.latitude = 47.5;
    state.longitude = 8.25;
    state.scale = 200000;
    state.zoomFactor = 1.5;
    state.serverWord = 1234; // ignored
    ASSERT_TRUE(server.SetViewState(state));
    MapViewState back;
    ASSERT_TRUE(server.GetViewState(back));
    EXPECT_EQ(back.latitude, 47.5);
    EXPECT_EQ(back.longitude, 8.25);
    EXPECT_EQ(back.scale, 200000);
    EXPECT_EQ(back.zoomFactor, 1.5);
    EXPECT_EQ(back.serverWord, 0u);

    // Refused states leave the whole view as it was, the projected centre included.
    const View before = Snapshot();
    MapViewState bad = state;
    bad.latitude = 10;
    bad.scale = 0;
    EXPECT_FALSE(server.SetViewState(bad));
    ExpectView(before);
    bad = state;
    bad.longitude = 500;
    EXPECT_FALSE(server.SetViewState(bad));
    ExpectView(before);
    bad = state;
    bad.longitude = -60;
    bad.scale = 50000000;
    bad.zoomFactor = 1000;
    EXPECT_FALSE(server.SetViewState(bad));
    ExpectView(before);

    // The world map's default view, from its text.
    MapViewState world;
    ASSERT_TRUE(world.FromText(L"0.000000,0.000000,50000000,3.000000,0"));
    ASSERT_TRUE(server.SetViewState(world));
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(10, 50, &x, &y, false));
    EXPECT_NEAR(x, 522.2639, 0.001);
}

// Numbers that are not finite are no position, zoom or pixel: every
// projection refuses them and the view stays as it was. (Mollweide and Bonne
// project a NaN latitude to a finite point.)
TEST_F(WorldView, NonFiniteNumbersAreRefused)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const wchar_t* projections[] = {
        nullptr,
        L"+proj=moll +ellps=WGS84 +over +lon_0=0",
        L"+proj=bonne +lat_1=45 +ellps=WGS84",
        L"+proj=ortho +lat_0=47 +lon_0=8 +ellps=WGS84",
        L"+proj=merc +ellps=WGS84 +over +lon_0=0",
    };
    const double positions[][2] = {{0, NaN}, {NaN, 0}, {NaN, NaN}, {Inf, 10}, {10, -Inf}, {-Inf, Inf}};
    for (const wchar_t* projection : projections) {
        SCOPED_TRACE(projection != nullptr ? std::string(projection, projection + std::wcslen(projection)) : "eqc");
        ASSERT_TRUE(server.SetProjection(projection, -180, 180, -90, 90));
        ASSERT_TRUE(server.SetCenter(10, 40));
        const View before = Snapshot();
        for (const auto& p : positions) {
            double x = 0.0, y = 0.0, lon = 0.0, lat = 0.0;
            Point pixel;
            EXPECT_FALSE(server.GeoToPixel(p[0], p[1], &x, &y, true)) << p[0] << "," << p[1];
            EXPECT_FALSE(server.GeoToPixelPt(p[0], p[1], &pixel, true));
            EXPECT_FALSE(server.Forward(p[0], p[1], &x, &y));
            EXPECT_FALSE(server.Inverse(p[0], p[1], &lon, &lat));
            EXPECT_FALSE(server.PixelToGeo(p[0], p[1], &lon, &lat, true));
            EXPECT_FALSE(server.SetCenter(p[0], p[1]));
            EXPECT_FALSE(server.MoveTo(p[0], p[1]));
            MapViewState state;
            ASSERT_TRUE(server.GetViewState(state));
            state.longitude = p[0];
            state.latitude = p[1];
            EXPECT_FALSE(server.SetViewState(state));
            ExpectView(before);
        }
        for (const double zoom : {NaN, Inf, -Inf}) {
            EXPECT_FALSE(server.SetZoomFactor(zoom));
            EXPECT_FALSE(server.SetScale(1000000, zoom));
            MapViewState state;
            ASSERT_TRUE(server.GetViewState(state));
            state.zoomFactor = zoom;
            EXPECT_FALSE(server.SetViewState(state));
            ExpectView(before);
        }
    }
}

// The centre reported and the centre drawn stay one when the projection
// changes: a centre the new projection cannot show moves to one it can.
TEST_F(WorldView, AfterAProjectionChangeTheMiddlePixelShowsTheCentre)
{
    constexpr double Old = 1000.0; // the old centre is kept
    struct Case {
        const wchar_t* projection;
        double latMin, latMax;
        double lon, lat;                 // the centre before the change
        double centreLon, centreLat;     // after it
    } cases[] = {
        // The nearest position of the range.
        {L"+proj=ups +south +ellps=WGS84", -90, -60, 11.39, 47.26, 11.39, -60},
        {L"+proj=ups +ellps=WGS84", 60, 90, -120, -45, -120, 60},
        {L"+proj=utm +zone=34 +ellps=WGS84", -80, 84, 20, 89, 20, 84},
        // The projection's origin: the old centre lies behind the globe.
        {L"+proj=ortho +lat_0=-30 +lon_0=150 +ellps=WGS84", -90, 90, 11.39, 47.26, 150, -30},
        {L"+proj=utm +zone=34 +ellps=WGS84", -80, 84, 20, 60, Old, Old},
        {L"+proj=ups +south +ellps=WGS84", -90, 90, 11.39, 47.26, Old, Old},
        {L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180, 180, 11.39, 47.26, Old, Old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.projection, c.projection + std::wcslen(c.projection)) + " from " +
                     std::to_string(c.lon) + "," + std::to_string(c.lat));
        ASSERT_TRUE(server.SetProjection(nullptr, -180, 180, -90, 90));
        ASSERT_TRUE(server.SetCenter(c.lon, c.lat));
        ASSERT_TRUE(server.SetProjection(c.projection, -180, 180, c.latMin, c.latMax));
        double lon = 0.0, lat = 0.0;
        ASSERT_TRUE(server.GetCenter(&lon, &lat));
        ASSERT_TRUE(std::isfinite(lon) && std::isfinite(lat));
        if (c.centreLon == Old) {
            EXPECT_EQ(lon, c.lon);
            EXPECT_EQ(lat, c.lat);
        } else {
            EXPECT_NEAR(lon, c.centreLon, 1e-6);
            EXPECT_NEAR(lat, c.centreLat, 1e-6);
        }
        double middleLon = 0.0, middleLat = 0.0;
        ASSERT_TRUE(server.PixelToGeo(500, 250, &middleLon, &middleLat, false));
        EXPECT_NEAR(middleLon, lon, 1e-6);
        EXPECT_NEAR(middleLat, lat, 1e-6);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, false));
        EXPECT_NEAR(x, 500.0, 1e-6);
        EXPECT_NEAR(y, 250.0, 1e-6);
        MapViewState state;
        ASSERT_TRUE(server.GetViewState(state));
        EXPECT_EQ(state.longitude, lon);
        EXPECT_EQ(state.latitude, lat);
    }
}

// A projection that shows no position of its range is refused, and the
// previous projection, range and centre stay.
TEST_F(WorldView, AProjectionWithoutAShownCentreIsRefused)
{
    ASSERT_TRUE(server.SetCenter(11.39, 47.26));
    const View before = Snapshot();
    std::wstring name;
    ASSERT_TRUE(server.GetName(name));
    // The globe seen from above the north pole, limited to the southern
    // hemisphere behind it.
    EXPECT_FALSE(server.SetProjection(L"+proj=ortho +lat_0=90 +lon_0=0 +ellps=WGS84", -180, 180, -90, -10));
    ExpectView(before);
    std::wstring after;
    ASSERT_TRUE(server.GetName(after));
    EXPECT_EQ(after, name);
}

// The answer of a click is the position drawn under it: in every world
// projection of the settings, in the default view, each pixel that turns into
// a position is where that position is drawn (within the pixel the solver
// allows beside the map's edge). Rows and columns are walked in steps of 4
// pixels; where the answer starts or stops, or jumps across the date line,
// the step is walked again in quarter pixels, so that the pixels at and just
// beyond each edge are met.
TEST_F(WorldView, EveryPixelThatTurnsIntoAPositionShowsItInEveryProjection)
{
    struct Pixel {
        double x, y;
    };
    int checked = 0;
    int edges = 0;
    for (const ProjectionPreset& preset : ProjectionPresets) {
        if (preset.parameters.empty())
            continue;
        const std::wstring parameters(preset.parameters);
        SCOPED_TRACE(std::string(parameters.begin(), parameters.end()));
        ProjMapServer view;
        view.SetClientRect({0, 0, 1000, 500});
        ASSERT_TRUE(view.SetProjection(parameters.c_str(), preset.lonMin, preset.lonMax, preset.latMin,
                                       preset.latMax));
        // Converts the pixel and checks the way back; false where the map has no position.
        const auto check = [&](const Pixel& p, double* lon) {
            double lat = 0.0;
            if (!view.PixelToGeo(p.x, p.y, lon, &lat, false))
                return false;
            double x = 0.0, y = 0.0;
            EXPECT_TRUE(view.GeoToPixel(*lon, lat, &x, &y, false)) << p.x << "," << p.y;
            EXPECT_LE(std::hypot(x - p.x, y - p.y), 1.5)
                << "pixel " << p.x << "," << p.y << " gives " << *lon << "," << lat << ", drawn at " << x << ","
                << y;
            ++checked;
            return true;
        };
        const auto walk = [&](Pixel from, double dx, double dy, int steps) {
            double lon = 0.0;
            bool shown = check(from, &lon);
            for (int i = 1; i <= steps && !HasFailure(); ++i) {
                const Pixel to{from.x + 4 * dx, from.y + 4 * dy};
                double nextLon = 0.0;
                const bool nextShown = check(to, &nextLon);
                if (nextShown != shown || (shown && std::fabs(nextLon - lon) > 90.0)) {
                    ++edges;
                    for (int q = 1; q < 16; ++q) {
                        double fineLon = 0.0;
                        check({from.x + q * 0.25 * dx, from.y + q * 0.25 * dy}, &fineLon);
                    }
                }
                from = to;
                shown = nextShown;
                lon = nextLon;
            }
        };
        // The click of the report: just right of the polyconic map's date-line edge.
        double lon = 0.0;
        check({896.37, 192.21}, &lon);
        for (double y = 0.5; y < 500.0; y += 25.0)
            walk({0.125, y}, 1.0, 0.0, 249);
        for (double x = 0.5; x < 1000.0; x += 25.0)
            walk({x, 0.125}, 0.0, 1.0, 124);
        if (HasFailure())
            return;
    }
    EXPECT_GT(edges, 600);
    EXPECT_GT(checked, 25000);
}

} // namespace
