// The snapping and printing decorators of a map server.
#include "mapview/core/MapServerDecorators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A map with 10 pixels per degree, longitude 0 / latitude 0 at the client
// origin, that remembers what was asked of it.
class LinearServer : public IMapServer {
public:
    // The id is kept as a member so that GetTypeId can return a reference that lives as long as
    // the server; a test below compares its address.
    explicit LinearServer(std::wstring id = L"linear") : typeId(std::move(id)) {}

    const std::wstring& GetTypeId() const override { return typeId; }
    void Close() override { ++closed; }
    bool GetName(std::wstring& name) const override
    {
        name = L"Linear";
        return true;
    }
    bool GetInfo(MapInfo&) const override { return true; }
    bool GetToolTip(const Point&, std::wstring& text) override
    {
        text = L"tip";
        return true;
    }
    bool SetCenter(double longitude, double latitude) override
    {
        centre[0] = longitude;
        centre[1] = latitude;
        return true;
    }
    bool GetCenter(double* longitude, double* latitude) const override
    {
        *longitude = centre[0];
        *latitude = centre[1];
        return true;
    }
    bool MoveTo(double longitude, double latitude) override { return SetCenter(longitude, latitude); }
    void SetClientRect(const Rect& rect) override { client = rect; }
    const Rect& GetClientRect() const override { return client; }
    bool ZoomToRect(const Rect&) override { return true; }
    bool SetZoomFactor(double factor) override
    {
        zoom = factor;
        return true;
    }
    double GetZoomFactor() const override { return zoom; }
    double GetMaxZoomFactor() const override { return 5.0; }
    double GetMinZoomFactor() const override { return 0.2; }
    bool SetScale(int s, double factor) override
    {
        scale = s;
        zoom = factor;
        return true;
    }
    int GetScale() const override { return scale; }
    // Doubling and halving keep the result predictable: 50000 going up is 100000. A null next is
    // accepted and still answers true.
    bool GetNextScale(int s, bool up, int* next) const override
    {
        if (next)
            *next = up ? s * 2 : s / 2;
        return true;
    }
    bool GetNextScaleAt(double, double, int s, bool up, int* next) const override { return GetNextScale(s, up, next); }
    bool SetViewState(const MapViewState&) override { return true; }
    bool GetViewState(MapViewState& state) const override
    {
        state.scale = scale;
        return true;
    }
    // Uses neither the client rectangle nor the centre, so the scaling a decorator adds can be
    // seen by itself. Pixel y grows downwards and latitude upwards, hence the sign: y 250 is
    // latitude -25.
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override
    {
        // Counted so that a test can show that a decorator or a callback answered without coming
        // here.
        ++pixelToGeoCalls;
        lastUnbounded = unbounded;
        *longitude = x / 10.0;
        *latitude = -y / 10.0;
        return true;
    }
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override
    {
        lastUnbounded = unbounded;
        // Gives the tests a position that cannot be converted; x and y keep their values.
        if (longitude > 180.0)
            return false;
        *x = longitude * 10.0;
        *y = -latitude * 10.0;
        return true;
    }
    void Refresh() override { ++refreshed; }
    bool Draw(QPainter*, bool*) override
    {
        ++drawn;
        return true;
    }
    bool ScrollBy(int, int) override { return true; }
    bool CanExportBitmap() const override { return true; }
    void BeginPixelAccess() override {}
    bool GetImageRect(Rect* rect) const override
    {
        *rect = {0, 0, 7, 8};
        return true;
    }
    bool GetVisibleImageRect(Rect*) const override { return true; }
    int GetPalette(std::uint32_t*, int) override { return 16; }
    bool GetPixelIndex(unsigned, unsigned, std::uint8_t*) override { return true; }
    bool GetPixelColor(unsigned, unsigned, std::uint32_t*) override { return true; }
    void EndPixelAccess() override {}
    int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>&) override { return 3; }
    bool ShowSheet(const Top50Header*) override { return true; }
    RouteResult Route(const double[2], const double[2], IPathProfile*, RouteContinueCallback, void*) override
    {
        // Differs from NoRouting, which the decorators return when they do not forward, so a test
        // can tell who answered.
        return RouteResult(RouteStatus::NoPath);
    }

    std::wstring typeId;
    Rect client{0, 0, 1000, 500};
    double centre[2] = {0.0, 0.0};
    double zoom = 1.0;
    int scale = 50000;
    int closed = 0;
    int refreshed = 0;
    int drawn = 0;
    // This counter and the flag below are mutable because the conversions that record them are
    // const.
    mutable int pixelToGeoCalls = 0;
    mutable bool lastUnbounded = false;
};

// A snapping callback that converts through the server in its user data and
// then moves the position onto whole degrees.
struct SnapRecord {
    // Must be set before a call with answer true, as the callback converts through it. It has to
    // be the inner server: the snapping one would call straight back into the callback.
    IMapServer* server = nullptr;
    std::vector<double> args;
    bool unbounded = false;
    bool answer = true;
};

bool SnapToWholeDegrees(double x, double y, double* longitude, double* latitude, bool unbounded, void* user)
{
    auto* record = static_cast<SnapRecord*>(user);
    record->args = {x, y};
    record->unbounded = unbounded;
    // The order matters: with answer false the condition is settled before PixelToGeo is reached,
    // so the server's call count does not move.
    if (!record->answer || !record->server->PixelToGeo(x, y, longitude, latitude, unbounded))
        return false;
    *longitude = std::round(*longitude);
    *latitude = std::round(*latitude);
    return true;
}

} // namespace

TEST(PrintMapServer, MapsThePageOntoTheInnerClientRectangle)
{
    LinearServer inner;
    inner.client = {0, 0, 1000, 500};
    // The page is 2000 x 1000 with its corner at 100, 200, so it enlarges the inner 1000 x 500
    // client by 2 both ways.
    PrintMapServer print({100, 200, 2100, 1200}, &inner);

    // The position the inner server puts at (500, 250).
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(inner.PixelToGeo(500, 250, &lon, &lat, true));
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(print.GeoToPixel(lon, lat, &x, &y, true));
    // 100 + 500 * 2000 / 1000 = 1100 across, and 200 + 250 * 1000 / 500 = 700 down.
    EXPECT_DOUBLE_EQ(x, 1100.0);
    EXPECT_DOUBLE_EQ(y, 700.0);

    double backLon = 0.0, backLat = 0.0;
    ASSERT_TRUE(print.PixelToGeo(1100, 700, &backLon, &backLat, true));
    EXPECT_DOUBLE_EQ(backLon, lon);
    EXPECT_DOUBLE_EQ(backLat, lat);

    // The point forms go through the same conversions.
    Point p;
    ASSERT_TRUE(print.GeoToPixelPt(lon, lat, &p, true));
    EXPECT_EQ(p, (Point{1100, 700}));
    // The lower left corner of the page is pixel 0, 500 of the inner server, so the latitude is
    // -500 / 10 = -50.
    ASSERT_TRUE(print.PixelToGeoPt({100, 1200}, &backLon, &backLat, false));
    EXPECT_DOUBLE_EQ(backLon, 0.0);
    EXPECT_DOUBLE_EQ(backLat, -50.0);
    EXPECT_FALSE(inner.lastUnbounded); // the flag is handed on

    EXPECT_EQ(print.GetClientRect(), (Rect{100, 200, 2100, 1200}));
}

TEST(PrintMapServer, AsksTheInnerClientRectangleAnew)
{
    LinearServer inner;
    PrintMapServer print({0, 0, 100, 100}, &inner);
    double x = 0.0, y = 0.0;
    // Set after print was constructed: a rectangle remembered by the constructor would spoil the
    // results below. Longitude 50 is inner pixel 500, which on a page 100 wide is 500 * 100 / 1000
    // = 50.
    inner.client = {0, 0, 1000, 1000};
    ASSERT_TRUE(print.GeoToPixel(50, -50, &x, &y, true)); // inner (500, 500)
    EXPECT_DOUBLE_EQ(x, 50.0);
    inner.client = {0, 0, 500, 500};
    ASSERT_TRUE(print.GeoToPixel(50, -50, &x, &y, true));
    // The same inner pixel now lies on the client's right edge: 500 * 100 / 500 = 100.
    EXPECT_DOUBLE_EQ(x, 100.0);
}

TEST(PrintMapServer, ThePageOfTheClientRectangleConvertsLikeTheInnerServer)
{
    LinearServer inner;
    // An origin away from 0, 0 shows that the client's corner is subtracted and the page's corner
    // added. With either step left out, the two servers would disagree by 20 pixels across and 30
    // down.
    inner.client = {-20, 30, 980, 530};
    PrintMapServer print(inner.client, &inner);
    for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{{0, 0}, {12.5, -3.25}, {-80, 40}, {99.9, -49.9}}) {
        double ix = 0.0, iy = 0.0, px = 0.0, py = 0.0;
        ASSERT_TRUE(inner.GeoToPixel(lon, lat, &ix, &iy, true));
        ASSERT_TRUE(print.GeoToPixel(lon, lat, &px, &py, true));
        EXPECT_DOUBLE_EQ(px, ix);
        EXPECT_DOUBLE_EQ(py, iy);
        double lon2 = 0.0, lat2 = 0.0;
        ASSERT_TRUE(print.PixelToGeo(px, py, &lon2, &lat2, true));
        // Values such as 99.9 have no exact binary form and are rounded several times on the way
        // there and back, so a small tolerance is allowed.
        EXPECT_NEAR(lon2, lon, 1e-12);
        EXPECT_NEAR(lat2, lat, 1e-12);
    }
}

TEST(PrintMapServer, FailuresAndEmptyRectanglesConvertNothing)
{
    LinearServer inner;
    // Starts at 7 so that a write by a refused conversion would show.
    double x = 7.0, y = 7.0;
    PrintMapServer print({0, 0, 200, 100}, &inner);
    EXPECT_FALSE(print.GeoToPixel(181, 0, &x, &y, true)); // the inner server refuses
    EXPECT_EQ(x, 7.0);

    // No division by an empty rectangle.
    inner.client = {10, 10, 10, 300};
    // The client's width is 10 - 10 = 0. GeoToPixel divides by the client's size and PixelToGeo by
    // the page's, so the next case empties the page instead, with a height of 50 - 50 = 0.
    EXPECT_FALSE(print.GeoToPixel(1, 1, &x, &y, true));
    inner.client = {0, 0, 1000, 500};
    PrintMapServer flat({0, 50, 200, 50}, &inner);
    double lon = 7.0, lat = 7.0;
    EXPECT_FALSE(flat.PixelToGeo(10, 50, &lon, &lat, true));
    EXPECT_EQ(lon, 7.0);
    // The empty page is noticed before the inner server is asked.
    EXPECT_EQ(inner.pixelToGeoCalls, 0);
}

TEST(PrintMapServer, ForwardsQuestionsAndChangesNothing)
{
    LinearServer inner(L"12b3a1e1-8819-4ea3-8ddb-1642e2dc372e");
    inner.centre[0] = 8;
    inner.centre[1] = 47;
    PrintMapServer print({0, 0, 10, 10}, &inner);

    // Addresses are compared: the decorator has to hand on the inner server's reference, not a
    // copy of the string.
    EXPECT_EQ(&print.GetTypeId(), &inner.GetTypeId());
    std::wstring name;
    EXPECT_TRUE(print.GetName(name));
    EXPECT_EQ(name, L"Linear");
    EXPECT_EQ(print.GetScale(), 50000);
    int next = 0;
    EXPECT_TRUE(print.GetNextScale(50000, true, &next));
    EXPECT_EQ(next, 100000);
    EXPECT_EQ(print.GetMaxZoomFactor(), 5.0);
    print.Refresh();
    EXPECT_EQ(inner.refreshed, 1);

    // LinearServer answers true to all the calls expected to be false here, so a false shows that
    // the print server answered by itself.
    EXPECT_FALSE(print.SetCenter(1, 2));
    EXPECT_FALSE(print.MoveTo(1, 2));
    EXPECT_FALSE(print.SetScale(100, 2.0));
    EXPECT_FALSE(print.SetZoomFactor(2.0));
    EXPECT_FALSE(print.ZoomToRect({0, 0, 5, 5}));
    EXPECT_FALSE(print.SetViewState(MapViewState{}));
    EXPECT_FALSE(print.Draw(nullptr, nullptr));
    EXPECT_FALSE(print.ScrollBy(3, 3));
    EXPECT_FALSE(print.CanExportBitmap());
    Rect image;
    EXPECT_FALSE(print.GetImageRect(&image));
    EXPECT_EQ(print.GetPalette(nullptr, 0), 0);
    EXPECT_FALSE(print.ShowSheet(nullptr));
    // Ignored by the print server: neither its page nor the inner rectangle becomes 5, 5, 6, 6, as
    // the last two checks show.
    print.SetClientRect({5, 5, 6, 6});
    EXPECT_EQ(print.Route(nullptr, nullptr, nullptr, nullptr, nullptr).status, RouteStatus::NoRouting);

    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(inner.GetCenter(&lon, &lat));
    EXPECT_EQ(lon, 8.0);
    EXPECT_EQ(lat, 47.0);
    EXPECT_EQ(inner.scale, 50000);
    EXPECT_EQ(inner.zoom, 1.0);
    EXPECT_EQ(inner.drawn, 0);
    EXPECT_EQ(inner.client, (Rect{0, 0, 1000, 500}));
    EXPECT_EQ(print.GetClientRect(), (Rect{0, 0, 10, 10}));
}

TEST(SnappingMapServer, PixelToPositionGoesThroughTheCallback)
{
    LinearServer inner;
    SnapRecord record;
    record.server = &inner;
    SnappingMapServer snapping;
    snapping.SetServer(&inner);
    // The callback gets the record by address, so later changes to it count from the next
    // conversion on, and it has to stay alive while conversions are made.
    snapping.SetSnapCallback(&SnapToWholeDegrees, &record);

    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(snapping.PixelToGeo(123.0, 456.0, &lon, &lat, true));
    EXPECT_EQ(record.args, (std::vector<double>{123.0, 456.0}));
    EXPECT_TRUE(record.unbounded);
    EXPECT_EQ(lon, 12.0); // 12.3 snapped
    // -456 / 10 = -45.6, rounded to the nearest whole degree.
    EXPECT_EQ(lat, -46.0);

    // The point form snaps too.
    ASSERT_TRUE(snapping.PixelToGeoPt({57, 0}, &lon, &lat, false));
    EXPECT_EQ(lon, 6.0);
    EXPECT_FALSE(record.unbounded);

    // The callback's answer is the result; the inner server is asked only by it.
    const int calls = inner.pixelToGeoCalls;
    record.answer = false;
    EXPECT_FALSE(snapping.PixelToGeo(1, 1, &lon, &lat, true));
    EXPECT_EQ(inner.pixelToGeoCalls, calls);

    // Position to pixel is not snapped.
    Point p;
    ASSERT_TRUE(snapping.GeoToPixelPt(12.34, 0, &p, true));
    // 12.34 * 10 = 123.4; a position snapped to whole degrees would have given 120.
    EXPECT_EQ(p.x, 123);
}

TEST(SnappingMapServer, ForwardsToTheCurrentServer)
{
    LinearServer first(L"first");
    LinearServer second(L"second");
    SnappingMapServer snapping;
    snapping.SetServer(&first);
    EXPECT_EQ(snapping.GetTypeId(), L"first");
    EXPECT_TRUE(snapping.SetCenter(3, 4));
    EXPECT_EQ(first.centre[0], 3.0);
    EXPECT_TRUE(snapping.SetScale(25000, 2.0));
    EXPECT_EQ(first.scale, 25000);
    snapping.SetClientRect({1, 2, 3, 4});
    EXPECT_EQ(first.client, (Rect{1, 2, 3, 4}));
    // The reference is to the inner server's own rectangle, with no copy kept in the decorator.
    EXPECT_EQ(&snapping.GetClientRect(), &first.client);
    EXPECT_TRUE(snapping.Draw(nullptr, nullptr));
    EXPECT_EQ(first.drawn, 1);
    EXPECT_EQ(snapping.GetPalette(nullptr, 0), 16);
    EXPECT_EQ(snapping.Route(nullptr, nullptr, nullptr, nullptr, nullptr).status, RouteStatus::NoPath);

    // Replacing the server redirects the calls that follow but leaves the first one open, as its
    // closed count of 0 shows below.
    snapping.SetServer(&second);
    EXPECT_EQ(snapping.GetTypeId(), L"second");
    // The second server's own scale, not the 25000 that was set on the first.
    EXPECT_EQ(snapping.GetScale(), 50000);
    snapping.Close();
    EXPECT_EQ(second.closed, 1);
    EXPECT_EQ(first.closed, 0);
}

TEST(SnappingMapServer, WithoutServerOrCallbackAnswersNothing)
{
    SnappingMapServer snapping;
    // The longitude must still be 5 after both refused conversions in this test.
    double lon = 5.0, lat = 5.0;
    EXPECT_FALSE(snapping.PixelToGeo(1, 1, &lon, &lat, true));
    double x = 0.0, y = 0.0;
    EXPECT_FALSE(snapping.GeoToPixel(1, 1, &x, &y, true));
    EXPECT_TRUE(snapping.GetTypeId().empty());
    EXPECT_TRUE(snapping.GetClientRect().IsEmpty());
    EXPECT_FALSE(snapping.SetCenter(1, 1));
    EXPECT_FALSE(snapping.Draw(nullptr, nullptr));
    EXPECT_EQ(snapping.GetScale(), 0);
    EXPECT_EQ(snapping.Route(nullptr, nullptr, nullptr, nullptr, nullptr).status, RouteStatus::NoRouting);
    // With no server set, these two have nothing to forward to and must simply return.
    snapping.Refresh();
    snapping.Close();

    // A server without a callback still draws, but pixels do not convert.
    LinearServer inner;
    snapping.SetServer(&inner);
    EXPECT_TRUE(snapping.GeoToPixel(1, 1, &x, &y, true));
    // Without a callback there is no falling back on the inner server's PixelToGeo, although that
    // would succeed here.
    EXPECT_FALSE(snapping.PixelToGeo(1, 1, &lon, &lat, true));
    EXPECT_EQ(lon, 5.0);
}
