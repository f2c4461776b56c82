// Routes over jittered street grids against the shortest routes a Dijkstra
// over the grid's OSM source found: pedestrian routes on the grid of
// make_routing_grid.py (routing_grid.txt), built as one tile and as three,
// and car routes round the no-left-turn restrictions of the grid of
// make_restricted_grid.py (routing_restricted.txt). Every road has speed
// class 0, so a pedestrian pays the length, a car a fixed multiple of it (and
// small turn costs), and the router must pass the same junctions.
#include "garmintools/router/GarminRouteRequest.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileFoot.h"

#include "garmin/set/GarminMapSet.h"
#include "geo/base/Geodesy.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double Unit = 360.0 / 16777216.0;

struct GridRoute {
    long from = 0, to = 0;
    double length = 0;         // metres
    std::vector<long> junctions; // from .. to
};

struct Grid {
    std::map<long, GarminPosition> junctions; // on the map's grid of units
    std::map<long, GarminPosition> points;    // other ends of routes, likewise
    std::map<std::pair<std::int64_t, std::int64_t>, long> byUnits; // junctions
    std::vector<GridRoute> routes;

    const GarminPosition& At(long id) const
    {
        const auto it = points.find(id);
        return it != points.end() ? it->second : junctions.at(id);
    }
};

std::pair<std::int64_t, std::int64_t> Units(const GarminPosition& p)
{
    return {std::llround(p.lat / Unit), std::llround(p.lon / Unit)};
}

Grid ReadGrid(const char* file)
{
    Grid grid;
    std::ifstream in(kvtest::TestDataPath(std::string("data/garmin/") + file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "node" || kind == "point") {
            long id;
            double lat, lon;
            s >> id >> lat >> lon;
            const GarminPosition p{std::round(lat / Unit) * Unit, std::round(lon / Unit) * Unit};
            if (kind == "point") {
                grid.points[id] = p;
                continue;
            }
            grid.junctions[id] = p;
            grid.byUnits[Units(p)] = id;
        } else if (kind == "route") {
            GridRoute r;
            s >> r.from >> r.to >> r.length;
            for (long n; s >> n;)
                r.junctions.push_back(n);
            grid.routes.push_back(r);
        }
    }
    return grid;
}

double Length(const std::vector<GarminPosition>& points)
{
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += GeoDistance(points[i - 1].lon, points[i - 1].lat, points[i].lon, points[i].lat, GeodesyMethod::Ellipsoid);
    return sum;
}

// The junctions a route passes, in order.
std::vector<long> Junctions(const Grid& grid, const std::vector<GarminPosition>& points)
{
    std::vector<long> passed;
    for (const GarminPosition& p : points) {
        const auto it = grid.byUnits.find(Units(p));
        if (it != grid.byUnits.end() && (passed.empty() || passed.back() != it->second))
            passed.push_back(it->second);
    }
    return passed;
}

std::string Text(const std::vector<long>& ids)
{
    std::string s;
    for (const long id : ids)
        s += std::to_string(id) + " ";
    return s;
}

// Routes every pair of the grid on the map; answers the lengths. With
// costIsLength (a pedestrian's), the cost is the length in 4.8 m units too.
// The search's estimate pays costPerUnit for a unit of the straight
// distance: the least any road of the grid costs, so that the comparison
// with the shortest routes shows that estimate never overshoots.
std::vector<double> RouteGrid(const char* file, const Grid& grid, std::size_t tiles, const IPathProfile& profile,
    bool costIsLength, double costPerUnit)
{
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    EXPECT_TRUE(map.Open(kvtest::TestDataPath(std::string("data/garmin/") + file).wstring(), L"", false));
    EXPECT_EQ(router.GetTileCount(), tiles);
    std::vector<double> lengths;
    for (const GridRoute& expected : grid.routes) {
        SCOPED_TRACE(testing::Message() << file << ": " << expected.from << " -> " << expected.to);
        std::vector<GarminPosition> route;
        const GarminPosition& s = grid.At(expected.from);
        const GarminPosition& d = grid.At(expected.to);
        EXPECT_EQ(router.FindRoute(profile, s, d, route), GarminRouter::Found);
        lengths.push_back(Length(route));
        EXPECT_EQ(router.GetLastStats().costPerUnit, costPerUnit);
        if (route.empty())
            continue;
        EXPECT_EQ(Text(Junctions(grid, route)), Text(expected.junctions));
        EXPECT_NEAR(lengths.back(), expected.length, expected.length * 0.005 + 10.0);
        if (costIsLength) {
            EXPECT_NEAR(router.GetLastStats().cost * 4.8, expected.length, expected.length * 0.005 + 10.0);
        }
    }
    return lengths;
}

TEST(GarminRouterGridTest, PedestrianRoutesPassTheJunctionsOfTheShortestRoutes)
{
    const Grid grid = ReadGrid("routing_grid.txt");
    ASSERT_EQ(grid.junctions.size(), 1600u);
    ASSERT_EQ(grid.routes.size(), 50u);
    const PathProfileFoot foot(false, false, false);
    const std::vector<double> one = RouteGrid("routing_grid.img", grid, 1, foot, true, 1.0);
    const std::vector<double> three = RouteGrid("routing_grid_tiles.img", grid, 3, foot, true, 1.0);
    ASSERT_EQ(one.size(), three.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_NEAR(three[i], one[i], one[i] * 0.01) << i;
}

// Each pair starts and ends near a junction, so that one way out of the
// start is much shorter than the other, and the shortest route that ignored
// the restrictions would make a forbidden left turn: the car takes the
// shortest legal way, whichever way it leaves. Every road costs a car 15
// times its length, and the estimate pays as much.
TEST(GarminRouterGridTest, CarRoutesRoundTurnRestrictionsTakeTheShortestLegalWay)
{
    const Grid grid = ReadGrid("routing_restricted.txt");
    ASSERT_EQ(grid.junctions.size(), 64u);
    ASSERT_EQ(grid.routes.size(), 80u);
    const PathProfileCar car(false, false, false);
    RouteGrid("routing_restricted.img", grid, 1, car, false, 15.0);
}

bool GoOn(void*, std::size_t, void* user)
{
    ++*static_cast<int*>(user);
    return true;
}

// Two threads asking one router at once, as the map display's leg routers and
// the document do: each gets what it gets alone.
TEST(GarminRouterGridTest, TwoThreadsRoutingAtOnceGetTheSequentialResults)
{
    const Grid grid = ReadGrid("routing_grid.txt");
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    ASSERT_TRUE(map.Open(kvtest::TestDataPath("data/garmin/routing_grid_tiles.img").wstring(), L"", false));
    const PathProfileFoot foot(false, false, false);
    const std::size_t n = 16;
    ASSERT_GE(grid.routes.size(), n);
    auto route = [&](std::size_t i, int& calls) {
        const GridRoute& r = grid.routes[i];
        RouteResult result = GarminRouteRequest::FindRoute(
            router, grid.junctions.at(r.from), grid.junctions.at(r.to), foot, &GoOn, &calls);
        std::vector<GarminPosition> points;
        for (std::size_t k = 0; result.offer && k < result.offer->GetCount(); ++k) {
            GarminPosition p{};
            result.offer->GetAt(k, &p.lat, &p.lon);
            points.push_back(p);
        }
        return std::make_pair(result.status, points);
    };
    std::vector<std::pair<RouteStatus, std::vector<GarminPosition>>> alone(n), together(n);
    int calls = 0;
    for (std::size_t i = 0; i < n; ++i)
        alone[i] = route(i, calls);
    int evenCalls = 0, oddCalls = 0;
    std::thread even([&] {
        for (std::size_t i = 0; i < n; i += 2)
            together[i] = route(i, evenCalls);
    });
    std::thread odd([&] {
        for (std::size_t i = 1; i < n; i += 2)
            together[i] = route(i, oddCalls);
    });
    even.join();
    odd.join();
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(together[i].first, RouteStatus::Found) << i;
        EXPECT_EQ(together[i].first, alone[i].first) << i;
        ASSERT_EQ(together[i].second.size(), alone[i].second.size()) << i;
        for (std::size_t k = 0; k < alone[i].second.size(); ++k) {
            EXPECT_EQ(together[i].second[k].lat, alone[i].second[k].lat) << i << " " << k;
            EXPECT_EQ(together[i].second[k].lon, alone[i].second[k].lon) << i << " " << k;
        }
    }
}

} // namespace
