// The way-drawing engine through the route stencil, on a linear map of 10
// pixels a degree: pixel (10 lon, 600 - 10 lat).

#include "support/garmintools/router/InertProfile.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/VectorRouteOffer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "filters/core/DeviceTraits.h"
#include "geo/model/Route.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackStencil.h"
#include "mapview/draw/MapWptStencil.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

namespace {

Point At(double longitude, double latitude)
{
    return Point{static_cast<int>(std::lround(10 * longitude)), static_cast<int>(std::lround(600 - 10 * latitude))};
}

using Profile = kvtest::router::InertProfile;

class WayStencil : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.SetLinear(0.0, 600.0, 10.0, -10.0);
        stencil.SetModifierSource([this](bool* c, bool* s) {
            *c = ctrl;
            *s = false;
        });
        stencil.SetFailureReporter([this](const std::wstring& text) { reports.push_back(text); });
        doc.traits = &traits;
    }
    void TearDown() override { stencil.Stop(); }

    std::wstring Status()
    {
        std::wstring text;
        EXPECT_TRUE(stencil.GetStatusText(&text));
        return text;
    }
    void Click(double longitude, double latitude)
    {
        stencil.OnMouseMove(&server, At(longitude, latitude));
        stencil.OnButtonUp(&server, At(longitude, latitude));
    }

    LinearMapServer server{Rect{0, 0, 800, 600}};
    RecordingDocCtrl doc;
    StandardDeviceTraits traits;
    CMapRouteStencil stencil{&doc, 148, 33308};
    bool ctrl = false;
    std::vector<std::wstring> reports;
};

TEST_F(WayStencil, StatusShowsTheLengthIfTheUserClickedNow)
{
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    EXPECT_EQ(Status(), L"0 m (0)");
    stencil.OnButtonUp(&server, At(10, 50));
    Click(11, 50);
    stencil.OnMouseMove(&server, At(11, 51));
    // GeodSolve -i: 71695.2196 m + 111238.6809 m.
    EXPECT_EQ(Status(), L"182.934 km (2)");

    // Backspace: the last position goes, the first never.
    Click(12, 51);
    const double three = stencil.GetDrawnLength();
    EXPECT_TRUE(stencil.RemoveLastPoint());
    EXPECT_EQ(stencil.GetPositions().size(), 2u);
    EXPECT_NEAR(stencil.GetDrawnLength(), 71695.2196, 1e-3);
    EXPECT_LT(stencil.GetDrawnLength(), three);
    EXPECT_TRUE(stencil.RemoveLastPoint());
    EXPECT_FALSE(stencil.RemoveLastPoint());
    EXPECT_EQ(stencil.GetPositions().size(), 1u);
}

TEST_F(WayStencil, FinishInsertsOneRouteNamedByTheTraits)
{
    std::vector<std::wstring> names;
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    stencil.OnButtonUp(&server, At(10, 50));
    Click(11, 50);
    Click(11, 51);
    stencil.Finish(-1);
    ASSERT_EQ(doc.Count("InsertItems"), 1u);
    EXPECT_EQ(doc.calls.back().item.kind, MetaItemKind::RouteList);
    EXPECT_TRUE(stencil.IsIdle());
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegIdle);

    // Without device traits nothing is committed.
    doc.traits = nullptr;
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    stencil.OnButtonUp(&server, At(10, 50));
    stencil.Finish(-1);
    EXPECT_EQ(doc.Count("InsertItems"), 1u);
}

TEST_F(WayStencil, CtrlRoutesTheLegOnAWorker)
{
    std::atomic<int> routes{0};
    server.routeScript = [&](const double from[2], const double[2], RouteContinueCallback, void*) {
        ++routes;
        // The first element repeats the last position (latitude first).
        return RouteResult(std::make_unique<VectorOffer>(std::vector<std::pair<double, double>>{
            {from[0], from[1]}, {50.5, 10.2}, {51.0, 10.4}, {51.5, 10.6}, {52.0, 10.8}}));
    };
    stencil.SetRoutingContext(std::make_unique<Profile>(), 201, 202);

    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    ctrl = true;
    stencil.OnMouseMove(&server, At(10, 50)); // no position yet: no routing
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegDrawing);
    stencil.OnButtonUp(&server, At(10, 50));
    stencil.OnMouseMove(&server, At(30, 40));
    stencil.WaitForWorker();
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouted);
    EXPECT_EQ(routes.load(), 1);
    stencil.OnMouseMove(&server, At(30, 40)); // the same place: the leg stays
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouted);
    EXPECT_EQ(stencil.GetCursor(), 201);

    // The click takes the routed leg, without the repeated first element,
    // and the way ends at the routed end, not at the click.
    stencil.OnButtonUp(&server, At(30, 40));
    ASSERT_EQ(stencil.GetPositions().size(), 5u);
    EXPECT_EQ(stencil.GetPositions().back(), (CMapWayStencil::Position{10.8, 52.0}));
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegDrawing);
    EXPECT_EQ(stencil.GetCursor(), 148);

    // A move without Ctrl drops a routed leg.
    stencil.OnMouseMove(&server, At(20, 40));
    stencil.WaitForWorker();
    ASSERT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouted);
    ctrl = false;
    stencil.OnMouseMove(&server, At(21, 40));
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegDrawing);
    stencil.OnButtonUp(&server, At(21, 40));
    EXPECT_EQ(stencil.GetPositions().size(), 6u);
    EXPECT_EQ(stencil.GetPositions().back(), (CMapWayStencil::Position{21.0, 40.0}));
}

TEST_F(WayStencil, FailedLegsAreReportedOnceByStatus)
{
    struct Case {
        RouteStatus status;
        const wchar_t* report;
    };
    const Case cases[] = {{RouteStatus::NoRouting, CMapWayStencil::NoRoutingText},
                          {RouteStatus::Failed, CMapWayStencil::NoMemoryText},
                          {RouteStatus::NoPath, nullptr},
                          {RouteStatus::Cancelled, nullptr}};
    for (const Case& c : cases) {
        reports.clear();
        server.routeScript = [&](const double[2], const double[2], RouteContinueCallback, void*) {
            return RouteResult(c.status);
        };
        stencil.SetRoutingContext(std::make_unique<Profile>(), 201, 202);
        ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
        stencil.OnButtonUp(&server, At(10, 50));
        ctrl = true;
        stencil.OnMouseMove(&server, At(20, 40));
        stencil.WaitForWorker();
        EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegFailed);
        Status();
        Status();
        stencil.OnMouseMove(&server, At(20, 40));
        stencil.WaitForWorker();
        ctrl = false;
        stencil.OnMouseMove(&server, At(21, 40));
        EXPECT_EQ(reports.size(), c.report ? 2u : 0u) << static_cast<int>(c.status); // once per failed leg
        if (c.report != nullptr && !reports.empty()) {
            EXPECT_EQ(reports[0], c.report);
        }
        // The leg stays straight.
        stencil.OnButtonUp(&server, At(21, 40));
        EXPECT_EQ(stencil.GetPositions().back(), (CMapWayStencil::Position{21.0, 40.0}));
        stencil.Stop();
    }
}

// A leg that finds no road route (no road near, or none that connects) stays
// straight, and the status text says so: while it is the preview, after the
// click that takes it, and until a leg is routed again or Ctrl is let go. The
// worker tells when it has a result, so that the text is shown while the
// mouse rests.
TEST_F(WayStencil, ALegWithoutARoadRouteIsStraightAndTheStatusSaysSo)
{
    const std::wstring note = std::wstring(L" - ") + CMapWayStencil::NoRoadRouteText;
    std::atomic<int> notices{0};
    stencil.SetStatusNotifier([&] { ++notices; });
    bool roads = false;
    server.routeScript = [&](const double from[2], const double[2], RouteContinueCallback, void*) {
        if (!roads)
            return RouteResult(RouteStatus::NoPath);
        return RouteResult(std::make_unique<VectorOffer>(
            std::vector<std::pair<double, double>>{{from[0], from[1]}, {45.0, 15.0}, {40.0, 20.0}}));
    };
    stencil.SetRoutingContext(std::make_unique<Profile>(), 201, 202);
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    stencil.OnButtonUp(&server, At(10, 50));
    EXPECT_EQ(Status(), L"0 m (1)");

    ctrl = true;
    stencil.OnMouseMove(&server, At(20, 40));
    stencil.WaitForWorker();
    EXPECT_EQ(notices.load(), 1);
    const std::wstring preview = Status();
    EXPECT_EQ(preview.substr(preview.size() - std::min(preview.size(), note.size())), note) << preview;
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegDrawing);
    EXPECT_TRUE(reports.empty()) << "no box for a leg without a road route";

    // The click takes the straight piece and still says why.
    stencil.OnButtonUp(&server, At(20, 40));
    ASSERT_EQ(stencil.GetPositions().size(), 2u);
    EXPECT_EQ(stencil.GetPositions().back(), (CMapWayStencil::Position{20.0, 40.0}));
    std::wstring taken = Status();
    EXPECT_NE(taken.find(note), std::wstring::npos) << taken;

    // Without Ctrl the piece is meant straight: no word.
    ctrl = false;
    stencil.OnMouseMove(&server, At(21, 40));
    EXPECT_EQ(Status().find(note), std::wstring::npos);

    // A leg that is routed says nothing either.
    ctrl = true;
    stencil.OnMouseMove(&server, At(22, 40));
    stencil.WaitForWorker();
    ASSERT_NE(Status().find(note), std::wstring::npos);
    roads = true;
    stencil.OnMouseMove(&server, At(20, 40));
    stencil.WaitForWorker();
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouted);
    EXPECT_EQ(Status().find(note), std::wstring::npos);
    EXPECT_EQ(notices.load(), 3);

    // A new drawing starts without it.
    roads = false;
    stencil.OnMouseMove(&server, At(25, 40));
    stencil.WaitForWorker();
    ASSERT_NE(Status().find(note), std::wstring::npos);
    stencil.Stop();
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    EXPECT_EQ(Status(), L"0 m (0)");
}

TEST_F(WayStencil, SlowSearchIsCancelledByTheNextMove)
{
    std::atomic<bool> cancelled{false};
    server.routeScript = [&](const double[2], const double[2], RouteContinueCallback callback, void* user) {
        while (callback(nullptr, 0, user))
            std::this_thread::yield();
        cancelled = true;
        return RouteResult(RouteStatus::Cancelled);
    };
    stencil.SetRoutingContext(std::make_unique<Profile>(), 201, 202);
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    stencil.OnButtonUp(&server, At(10, 50));
    ctrl = true;
    stencil.OnMouseMove(&server, At(20, 40));
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouting);
    EXPECT_EQ(stencil.GetCursor(), 202);
    // A new profile is refused while the worker reads the old one.
    stencil.SetRoutingContext(nullptr, 0, 0);
    ctrl = false;
    stencil.OnMouseMove(&server, At(25, 40));
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(stencil.GetLegState(), CMapWayStencil::LegDrawing);
    EXPECT_TRUE(reports.empty());
}

// A map that cannot show longitudes east of 50 degrees.
class EdgedServer : public LinearMapServer {
public:
    using LinearMapServer::LinearMapServer;
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override
    {
        return longitude <= 50.0 && LinearMapServer::GeoToPixel(longitude, latitude, x, y, unbounded);
    }
};

TEST_F(WayStencil, APositionTheMapCannotShowBreaksTheLine)
{
    EdgedServer edged{Rect{0, 0, 800, 600}};
    edged.SetLinear(0.0, 600.0, 10.0, -10.0);
    ASSERT_TRUE(stencil.Begin(&edged, At(10, 50)));
    stencil.OnButtonUp(&edged, At(10, 50)); // (100, 100)
    stencil.OnButtonUp(&edged, At(60, 50)); // converts from a pixel, but is not shown
    stencil.OnMouseMove(&edged, At(20, 40)); // the cursor at (200, 200)
    ASSERT_EQ(stencil.GetPositions().size(), 2u);

    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bool incomplete = false;
        EXPECT_TRUE(stencil.Draw(&painter, &edged, &incomplete));
    }
    // Nothing runs to the corner: the area between it and the first position stays white.
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
    // The first position still has its marker.
    EXPECT_NE(image.pixel(100, 96), qRgb(255, 255, 255));
}

TEST_F(WayStencil, WaypointStencilPlacesAtTheRelease)
{
    CMapWptStencil wpt(&doc, 147, 33309);
    doc.project.waypoints.visible = 0;
    ASSERT_TRUE(wpt.Begin(&server, At(10, 50)));
    EXPECT_FALSE(wpt.IsIdle());
    EXPECT_FALSE(wpt.OnButtonUp(&server, At(12, 48)));
    wpt.Finish(-1);
    ASSERT_EQ(doc.calls.size(), 2u);
    EXPECT_EQ(doc.calls[0].name, "SetVisibleState");
    EXPECT_TRUE(doc.calls[0].flag);
    EXPECT_EQ(doc.calls[1].name, "InsertItems");
    EXPECT_TRUE(wpt.IsIdle());

    // Where the map's pixels lead past the pole or the 180th meridian,
    // nothing is placed.
    for (const Point& at : {At(100, 95), At(185, 50)}) {
        SCOPED_TRACE(testing::Message() << server.LongitudeAt(at.x) << ", " << server.LatitudeAt(at.y));
        doc.calls.clear();
        ASSERT_TRUE(wpt.Begin(&server, at));
        wpt.OnButtonUp(&server, at);
        wpt.Finish(-1);
        EXPECT_TRUE(doc.calls.empty());
        EXPECT_TRUE(wpt.IsIdle());
    }
}

} // namespace

namespace {

// A place on the linear map past the pole, and one past the 180th meridian.
const Point PastThePole = At(100, 95);
const Point PastTheMeridian = At(185, 50);

} // namespace

// Routes and tracks are drawn on the globe only: a click where the map's
// pixels lead past the pole or the 180th meridian adds no position (nor
// starts a way), and a routed leg that a damaged map's road leads off the
// globe keeps only its points on it.
TEST_F(WayStencil, WaysAreDrawnOnTheGlobeOnly)
{
    CMapTrackStencil track{&doc, 148, 33309};
    for (CMapWayStencil* drawn : {static_cast<CMapWayStencil*>(&stencil), static_cast<CMapWayStencil*>(&track)}) {
        EXPECT_FALSE(drawn->Begin(&server, PastThePole));
        ASSERT_TRUE(drawn->Begin(&server, At(10, 50)));
        drawn->OnButtonUp(&server, At(10, 50));
        for (const Point& at : {PastThePole, PastTheMeridian}) {
            drawn->OnMouseMove(&server, at);
            drawn->OnButtonUp(&server, at);
        }
        drawn->OnMouseMove(&server, At(11, 50));
        drawn->OnButtonUp(&server, At(11, 50));
        EXPECT_EQ(drawn->GetPositions(),
                  (std::vector<CMapWayStencil::Position>{{10.0, 50.0}, {11.0, 50.0}}));
        drawn->Stop();
    }

    server.routeScript = [&](const double from[2], const double[2], RouteContinueCallback, void*) {
        return RouteResult(std::make_unique<VectorOffer>(std::vector<std::pair<double, double>>{
            {from[0], from[1]}, {50.5, 10.2}, {-91872.19, 10.4}, {51.5, std::nan("")}, {52.0, 10.8}}));
    };
    stencil.SetRoutingContext(std::make_unique<Profile>(), 201, 202);
    ASSERT_TRUE(stencil.Begin(&server, At(10, 50)));
    stencil.OnButtonUp(&server, At(10, 50));
    ctrl = true;
    stencil.OnMouseMove(&server, At(30, 40));
    stencil.WaitForWorker();
    ASSERT_EQ(stencil.GetLegState(), CMapWayStencil::LegRouted);
    stencil.OnButtonUp(&server, At(30, 40));
    EXPECT_EQ(stencil.GetPositions(),
              (std::vector<CMapWayStencil::Position>{{10.0, 50.0}, {10.2, 50.5}, {10.8, 52.0}}));
}
