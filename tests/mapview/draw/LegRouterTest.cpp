// The leg router alone, on a linear map whose Route is scripted.

#include "support/garmintools/router/InertProfile.h"
#include "support/mapview/draw/LinearMapServer.h"

#include "geo/model/Waypoint.h"
#include "mapview/draw/LegRouter.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapWayStencil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Profile = kvtest::router::InertProfile;

// The scripted answer to a routing request: a path of just the start and the end. Pairs are held
// latitude first, as the server receives them, whereas the moved position given to Restart is
// longitude first.
class TwoEntries : public IRouteOffer {
public:
    // The four numbers are copied, so the offer does not depend on the caller's arrays once the
    // script has returned.
    TwoEntries(const double from[2], const double to[2]) : m_entries{from[0], from[1], to[0], to[1]} {}
    std::size_t GetCount() const override { return 2; }
    const double* GetElement(std::size_t i) const override { return &m_entries[2 * i]; }
    bool GetAt(std::size_t i, double* latitude, double* longitude) const override
    {
        // Past the last entry the outputs are left untouched and only the return value tells.
        if (i >= 2)
            return false;
        *latitude = m_entries[2 * i];
        *longitude = m_entries[2 * i + 1];
        return true;
    }

private:
    double m_entries[4];
};

// Everything Start needs for a drag. The two cursor numbers only have to differ, so that GetCursor
// shows which one the router picked. Without a profile no legs are made.
std::unique_ptr<RoutingContext> Context(bool withProfile = true)
{
    auto context = std::make_unique<RoutingContext>();
    if (withProfile)
        context->profile = std::make_unique<Profile>();
    context->busyCursor = 202;
    context->routedCursor = 201;
    return context;
}

Waypoint Point(double lon, double lat)
{
    Waypoint p;
    p.lon = lon;
    p.lat = lat;
    return p;
}

class LegRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default script counts requests and answers each with a straight pair. It runs on the
        // router's worker, which is why the counter is atomic.
        router.SetFailureReporter([this](const std::wstring& text) { reports.push_back(text); });
        server.routeScript = [this](const double from[2], const double to[2], RouteContinueCallback, void*) {
            ++routes;
            return RouteResult(std::make_unique<TwoEntries>(from, to));
        };
    }

    LinearMapServer server;
    LegRouter router;
    std::vector<std::wstring> reports;
    std::atomic<int> routes{0};
    Waypoint a = Point(1, 1), b = Point(2, 2), c = Point(3, 3);
};

TEST_F(LegRouterTest, RoutesTheLegsAroundTheMovedPoint)
{
    // Three points make two legs, a to b and b to c. Start only sets them up; nothing is routed
    // until Restart names the moved point, and b touches both legs, hence two requests.
    Waypoint* points[] = {&a, &b, &c};
    router.Start(Context(), points, 3);
    EXPECT_EQ(router.GetLegCount(), 2u);
    EXPECT_EQ(router.GetState(), LegRouter::Idle);

    const double moved[2] = {2.5, 2.75}; // longitude, latitude
    router.Restart(&server, &b, moved);
    // The state and results are read only after the worker has finished, so the checks do not
    // depend on timing.
    router.WaitForWorker();
    ASSERT_EQ(router.GetState(), LegRouter::Done);
    EXPECT_EQ(router.GetCursor(), 201);
    EXPECT_EQ(routes.load(), 2);

    const IRouteOffer* leg = nullptr;
    // A leg is looked up by the point it ends at. GetLeg leaves the router locked, so the leg is
    // used only until the matching Unlock.
    ASSERT_TRUE(router.GetLeg(&b, &leg));
    double latitude = 0.0;
    double longitude = 0.0;
    ASSERT_TRUE(leg->GetAt(1, &latitude, &longitude)); // ends at the moved position
    EXPECT_EQ(longitude, 2.5);
    EXPECT_EQ(latitude, 2.75);
    router.Unlock();
    ASSERT_TRUE(router.GetLeg(&c, &leg));
    ASSERT_TRUE(leg->GetAt(0, &latitude, &longitude)); // starts there
    EXPECT_EQ(longitude, 2.5);
    router.Unlock();
    // Unlock is due after a failed lookup as well.
    EXPECT_FALSE(router.GetLeg(&a, &leg)); // no leg ends at the first point
    router.Unlock();

    // Cancel drops the routed paths but keeps both legs, so a later Restart still has something to
    // route. Stop removes the legs too.
    router.Cancel();
    EXPECT_EQ(router.GetLegCount(), 2u);
    EXPECT_FALSE(router.GetLeg(&b, &leg));
    router.Unlock();
    router.Stop();
    EXPECT_EQ(router.GetLegCount(), 0u);
}

TEST_F(LegRouterTest, NoLegsWithoutAProfileOrAPair)
{
    Waypoint* lone[] = {&a};
    router.Start(Context(), lone, 1);
    EXPECT_EQ(router.GetLegCount(), 0u);
    // No neighbouring pair here can form a leg: a to a is one point twice, and the other two pairs
    // contain a null.
    Waypoint* same[] = {&a, &a, nullptr, &b};
    router.Start(Context(), same, 4);
    EXPECT_EQ(router.GetLegCount(), 0u);
    Waypoint* pair[] = {&a, &b};
    router.Start(Context(false), pair, 2);
    EXPECT_EQ(router.GetLegCount(), 0u);
    const double moved[2] = {0.0, 0.0};
    // With no legs Restart has nothing to search, so the state stays Idle and the server is not
    // asked.
    router.Restart(&server, &a, moved);
    EXPECT_EQ(router.GetState(), LegRouter::Idle);
    EXPECT_EQ(routes.load(), 0);
}

TEST_F(LegRouterTest, AFailedLegIsReportedOnce)
{
    struct Case {
        RouteStatus status;
        const wchar_t* report;
    };
    // A missing path is an ordinary outcome and gives no message, although the state becomes
    // Failed like the others.
    const Case cases[] = {{RouteStatus::NoRouting, CMapWayStencil::NoRoutingText},
                          {RouteStatus::Failed, CMapWayStencil::NoMemoryText},
                          {RouteStatus::NoPath, nullptr}};
    for (const Case& step : cases) {
        reports.clear();
        server.routeScript = [&](const double[2], const double[2], RouteContinueCallback, void*) {
            ++routes;
            return RouteResult(step.status);
        };
        // The counter belongs to the fixture and would otherwise carry over from the previous
        // round. The same router is used throughout, with Start setting the legs up afresh.
        routes = 0;
        Waypoint* points[] = {&a, &b, &c};
        router.Start(Context(), points, 3);
        const double moved[2] = {2.5, 2.5};
        router.Restart(&server, &b, moved);
        router.WaitForWorker();
        EXPECT_EQ(router.GetState(), LegRouter::Failed);
        EXPECT_EQ(routes.load(), 1); // the legs after a failed one are not tried
        // The first call delivers the message, if there is one, and returns the router to Idle;
        // the second must add nothing.
        router.ReportFailures();
        router.ReportFailures();
        EXPECT_EQ(reports.size(), step.report ? 1u : 0u);
        // A failed EXPECT does not end the test, so the list is checked again before its first
        // entry is read.
        if (step.report && !reports.empty()) {
            EXPECT_EQ(reports[0], step.report);
        }
        EXPECT_EQ(router.GetState(), LegRouter::Idle);
    }
}

TEST_F(LegRouterTest, RestartCancelsARunningSearch)
{
    std::atomic<int> started{0};
    std::atomic<int> cancelled{0};
    server.routeScript = [&](const double[2], const double[2], RouteContinueCallback callback, void* user) {
        ++started;
        // The search runs for as long as the callback returns true, so it can end only by being
        // cancelled.
        while (callback(nullptr, 0, user))
            std::this_thread::yield();
        ++cancelled;
        return RouteResult(RouteStatus::Cancelled);
    };
    Waypoint* points[] = {&a, &b};
    router.Start(Context(), points, 2);
    const double first[2] = {2.1, 2.1};
    router.Restart(&server, &b, first);
    EXPECT_TRUE(router.IsBusy());
    EXPECT_EQ(router.GetCursor(), 202);
    // Without this wait the second Restart could come before the script was entered, and the count
    // of cancelled searches would stay at zero.
    while (started.load() < 1) // the search is under way
        std::this_thread::yield();
    const double second[2] = {2.2, 2.2};
    router.Restart(&server, &b, second);
    // Checked without waiting: Restart must not return before the old search has ended.
    EXPECT_EQ(cancelled.load(), 1);
    EXPECT_TRUE(router.IsBusy());
    while (started.load() < 2)
        std::this_thread::yield();
    // Stop likewise returns only after the search has ended. The script refers to counters local
    // to this test, so it must not run past this point.
    router.Stop();
    EXPECT_EQ(cancelled.load(), 2);
    EXPECT_EQ(router.GetState(), LegRouter::Idle);
}

} // namespace
