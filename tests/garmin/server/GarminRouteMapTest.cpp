// The Garmin map as the document routes on it (Project/Routing) and as the
// map items route their legs when drawn: both go through the server's
// router and give the routes a router of the same map file gives.
#include "garmin/server/GarminMapFamily.h"

#include "app/settings/AppSettings.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/router/GarminRouteRequest.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/IGarminRouteMap.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileCitybike.h"
#include "garmintools/router/PathProfileFoot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// A route's status and its positions, latitude and longitude in turn.
std::pair<RouteStatus, std::vector<double>> Positions(const RouteResult& result)
{
    // The loop condition tests the offer first, so a result without one gives an empty list
    // instead of a null access. GetElement points at a position's numbers, of which the first two
    // are copied: three positions become six numbers.
    std::vector<double> positions;
    for (std::size_t i = 0; result.offer && i < result.offer->GetCount(); ++i)
        positions.insert(positions.end(), result.offer->GetElement(i), result.offer->GetElement(i) + 2);
    return {result.status, positions};
}

// What the document's map query gets from the server.
IGarminRouteMap* QueryRouteMap(GarminMapViewServer& server)
{
    CUpdateHint hint;
    // An answered query returns true and also sets the value to 1; both are needed before the data
    // pointer may be used.
    if (!server.AnswerQuery(HintCode::QueryGarminMap, hint) || hint.value != 1)
        return nullptr;
    // A cast from void* does not adjust the address, so it holds only if the server stored an
    // IGarminRouteMap pointer and not one to the object's own class.
    return static_cast<IGarminRouteMap*>(hint.data);
}

} // namespace

// Each case is routed three times: by a router built here as the reference, through the map query,
// and through the server's Route. Status and positions are compared exactly, without a tolerance,
// so all three have to come from the same calculation.
TEST(GarminRouteMapTest, ProjectRoutingAndDrawnLegsRouteAsTheMapsRouter)
{
    PathProfileCar car(false, false, false);
    PathProfileFoot foot(false, false, false);
    PathProfileCitybike bike(false, false, false);
    const struct {
        const char* map;
        GarminPosition from;
        GarminPosition to;
        IPathProfile& profile;
    } cases[] = {
        {"routing_town.img", {47.7001, 9.5002}, {47.7079, 9.5081}, car},
        {"routing_town.img", {47.7079, 9.5002}, {47.7001, 9.5081}, foot},
        {"routing_town.img", {47.7040, 9.4980}, {47.7095, 9.5128}, bike},
        {"routing_tiles.img", {47.7010, 9.5010}, {47.7250, 9.6000}, car},
        {"routing_grid.img", {47.8000, 9.6000}, {47.8390, 9.6585}, car},
        {"routing_grid_tiles.img", {47.8390, 9.6000}, {47.8000, 9.6585}, foot},
        {"routing_restricted.img", {47.9000, 9.7000}, {47.9070, 9.7105}, car},
        {"routing_restricted.img", {47.9070, 9.7000}, {47.9000, 9.7105}, bike},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + std::to_string(c.from.lat) + "," + std::to_string(c.from.lon));
        // A new server and router for each case keep one map's graph out of the next.
        GarminMapViewServer server;
        AppSettings settings;
        settings.GarminMap.mapPath = Data(c.map);
        ASSERT_TRUE(server.ApplyMapSettings(settings, HintCode::GarminMaps, true, Rect{0, 0, 400, 400}));
        IGarminRouteMap* routeMap = QueryRouteMap(server);
        ASSERT_NE(routeMap, nullptr);
        ASSERT_TRUE(routeMap->IsOpen());

        GarminRouter router;
        // The listener fills the router while the set opens, so it is added before Open. The set
        // is declared last and thus destroyed first, while the listener it may still tell of its
        // closing exists.
        GarminRouterListener listener(router);
        GarminMapSet set;
        set.AddListener(&listener);
        ASSERT_TRUE(set.Open(Data(c.map), L"", false));
        const auto expected =
            Positions(GarminRouteRequest::FindRoute(router, c.from, c.to, c.profile, nullptr, nullptr));
        EXPECT_EQ(expected.first, RouteStatus::Found);
        // More than four numbers means at least three positions; without this, empty or trivial
        // routes could agree with each other.
        EXPECT_GT(expected.second.size(), 4u);

        EXPECT_EQ(Positions(routeMap->FindRoute(c.from, c.to, c.profile, nullptr, nullptr)), expected);
        // Route takes plain arrays, latitude first, as in GarminPosition.
        const double from[2] = {c.from.lat, c.from.lon};
        const double to[2] = {c.to.lat, c.to.lon};
        EXPECT_EQ(Positions(server.Route(from, to, &c.profile, nullptr, nullptr)), expected);
    }
}
