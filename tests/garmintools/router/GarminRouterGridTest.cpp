// Pedestrian routes over the jittered street grid against the shortest routes
// a Dijkstra over the grid's OSM source found (make_routing_grid.py writes
// them to routing_grid.txt): every road has speed class 0, so a pedestrian
// pays the length and the router must pass the same junctions. The grid is
// built as one tile and as three.
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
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
    std::map<std::pair<std::int64_t, std::int64_t>, long> byUnits;
    std::vector<GridRoute> routes;
};

std::pair<std::int64_t, std::int64_t> Units(const GarminPosition& p)
{
    return {std::llround(p.lat / Unit), std::llround(p.lon / Unit)};
}

Grid ReadGrid()
{
    Grid grid;
    std::ifstream in(kvtest::TestDataPath("data/garmin/routing_grid.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "node") {
            long id;
            double lat, lon;
            s >> id >> lat >> lon;
            const GarminPosition p{std::round(lat / Unit) * Unit, std::round(lon / Unit) * Unit};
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

// Routes every pair of the grid on the map; answers the lengths.
std::vector<double> RouteGrid(const char* file, const Grid& grid, std::size_t tiles)
{
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    EXPECT_TRUE(map.Open(kvtest::TestDataPath(std::string("data/garmin/") + file).wstring(), L"", false));
    EXPECT_EQ(router.GetTileCount(), tiles);
    const PathProfileFoot foot(false, false, false);
    std::vector<double> lengths;
    for (const GridRoute& expected : grid.routes) {
        SCOPED_TRACE(testing::Message() << file << ": " << expected.from << " -> " << expected.to);
        std::vector<GarminPosition> route;
        const GarminPosition& s = grid.junctions.at(expected.from);
        const GarminPosition& d = grid.junctions.at(expected.to);
        EXPECT_EQ(router.FindRoute(foot, s, d, route), GarminRouter::Found);
        lengths.push_back(Length(route));
        if (route.empty())
            continue;
        EXPECT_EQ(Text(Junctions(grid, route)), Text(expected.junctions));
        EXPECT_NEAR(lengths.back(), expected.length, expected.length * 0.005 + 10.0);
        // The cost is the length in 4.8 m units.
        EXPECT_NEAR(router.GetLastStats().cost * 4.8, expected.length, expected.length * 0.005 + 10.0);
    }
    return lengths;
}

TEST(GarminRouterGridTest, PedestrianRoutesPassTheJunctionsOfTheShortestRoutes)
{
    const Grid grid = ReadGrid();
    ASSERT_EQ(grid.junctions.size(), 1600u);
    ASSERT_EQ(grid.routes.size(), 50u);
    const std::vector<double> one = RouteGrid("routing_grid.img", grid, 1);
    const std::vector<double> three = RouteGrid("routing_grid_tiles.img", grid, 3);
    ASSERT_EQ(one.size(), three.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_NEAR(three[i], one[i], one[i] * 0.01) << i;
}

} // namespace
