// The route search over the routing town: its costs against a plain
// Dijkstra over the same graph, the town's one-way street and turn
// restriction, the memory bound, cancelling and concurrent requests.
#include "garmintools/router/GarminRouteRequest.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileCitybike.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/router/PathProfileRacebike.h"
#include "garmintools/router/RouteEndpoint.h"
#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteSearchEntry.h"

#include "garmin/set/GarminMapSet.h"
#include "geo/base/Geodesy.h"
#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cwchar>
#include <iomanip>
#include <limits>
#include <future>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <string>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using kvtest::router::Topology;

namespace {

constexpr double Unit = 360.0 / 16777216.0;
constexpr std::uint64_t None = std::numeric_limits<std::uint64_t>::max();

GarminPosition OnGrid(const Topology::Point& p)
{
    return GarminPosition{std::round(p.lat / Unit) * Unit, std::round(p.lon / Unit) * Unit};
}

bool Same(const GarminPosition& a, const GarminPosition& b) { return a.lat == b.lat && a.lon == b.lon; }

double PathLength(const std::vector<GarminPosition>& points)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += GreatCircleDistance(points[i - 1].lon, points[i - 1].lat, points[i].lon, points[i].lat);
    return sum;
}

// A plain Dijkstra over the arcs as the router answers them: states are
// (node, arc index), the cost of a state the cost to the end of its arc. The
// source stubs cost what the profile asks for them (their length where it
// refuses their road), like every other arc.
// None when no route; `direct` when the two ends need no search.
std::uint64_t DijkstraCost(GarminRouter& router, const IPathProfile& profile, const GarminPosition& s,
    const GarminPosition& d, bool& direct)
{
    direct = false;
    RouteEndpoint source, destination;
    if (!router.SnapToRoad(source, profile, s.lat, s.lon, true) ||
        !router.SnapToRoad(destination, profile, d.lat, d.lon, false))
        return None;
    router.BuildStubArcs(source, destination);
    std::vector<GarminPosition> ignored;
    if (GarminRouter::FindDirectRoute(source, destination, ignored)) {
        direct = true;
        return None;
    }
    using State = std::tuple<std::uint64_t, NodNode, std::size_t>;
    std::priority_queue<State, std::vector<State>, std::greater<State>> queue;
    std::map<std::pair<NodNode, std::size_t>, bool> settled;
    std::vector<NodArc> arcs(GarminRouter::MaxArcs), next(GarminRouter::MaxArcs);
    const std::size_t starts = router.GetArcs(SourceNode, arcs.data(), arcs.size(), &source, &destination);
    for (std::size_t i = 0; i < starts; ++i) {
        const std::int64_t c = profile.GetCost(arcs[i]);
        queue.emplace(c < 0 ? arcs[i].length : static_cast<std::uint64_t>(c), SourceNode, i);
    }
    while (!queue.empty()) {
        const auto [cost, node, index] = queue.top();
        queue.pop();
        if (settled[{node, index}])
            continue;
        settled[{node, index}] = true;
        const std::size_t n = router.GetArcs(node, arcs.data(), arcs.size(), &source, &destination);
        if (index >= n)
            continue;
        const NodArc a = arcs[index];
        if (a.to == DestinationNode)
            return cost;
        const std::size_t m = router.GetArcs(a.to, next.data(), next.size(), &source, &destination);
        for (std::size_t j = 0; j < m; ++j) {
            const std::int64_t c = profile.GetCost(next[j]);
            const std::int64_t t = GarminRouter::GetTurnCost(a, next[j], next.data(), m, profile);
            if (c >= 0 && t >= 0)
                queue.emplace(cost + static_cast<std::uint64_t>(c + t), a.to, j);
        }
    }
    return None;
}

class RoutingSearch : public testing::Test {
protected:
    void Open(const char* file)
    {
        map.AddListener(&listener);
        ASSERT_TRUE(map.Open(kvtest::TestDataPath(std::string("data/garmin/") + file).wstring(), L"", false));
        topology = kvtest::router::ReadTopology();
    }
    GarminPosition At(long osm) const { return OnGrid(topology.nodes.at(osm)); }
    // Random positions over the town, a little beyond its edges.
    std::vector<std::pair<GarminPosition, GarminPosition>> RandomPairs(unsigned seed, int count) const
    {
        double south = 90, north = -90, west = 180, east = -180;
        for (const auto& [id, p] : topology.nodes)
            south = std::min(south, p.lat), north = std::max(north, p.lat), west = std::min(west, p.lon),
            east = std::max(east, p.lon);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> lat(south, north), lon(west, east);
        std::vector<std::pair<GarminPosition, GarminPosition>> pairs;
        for (int i = 0; i < count; ++i) {
            const GarminPosition a{lat(random), lon(random)};
            const GarminPosition b{lat(random), lon(random)};
            pairs.emplace_back(a, b);
        }
        return pairs;
    }

    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    Topology topology;
};

// Every random pair costs what a plain Dijkstra finds, the route runs from
// the snapped source to the snapped destination, and a pedestrian's route is
// no longer than its cost says.
void ExpectDijkstraCosts(GarminRouter& router, const std::vector<std::pair<GarminPosition, GarminPosition>>& pairs)
{
    const PathProfileFoot foot(false, false, false);
    const PathProfileCar car(false, false, false);
    int searched = 0;
    for (const IPathProfile* profile :
        {static_cast<const IPathProfile*>(&foot), static_cast<const IPathProfile*>(&car)}) {
        for (const auto& [s, d] : pairs) {
            SCOPED_TRACE(testing::Message() << std::setprecision(10) << profile->GetName() << " " << s.lat << " "
                                            << s.lon << " -> " << d.lat << " " << d.lon);
            bool direct = false;
            const std::uint64_t expected = DijkstraCost(router, *profile, s, d, direct);
            std::vector<GarminPosition> route;
            const int status = router.FindRoute(*profile, s, d, route);
            if (direct) {
                EXPECT_EQ(status, GarminRouter::Found);
                continue;
            }
            if (expected == None) {
                EXPECT_EQ(status, GarminRouter::NoRoute);
                EXPECT_TRUE(route.empty());
                continue;
            }
            ASSERT_EQ(status, GarminRouter::Found);
            ++searched;
            // The estimate may exceed the rounded arc lengths by a unit or
            // two per arc; the search may then settle for a route that much
            // dearer, never for a cheaper one.
            const std::uint64_t cost = router.GetLastStats().cost;
            // The estimate pays the least a unit of the town's roads costs:
            // for a car its primary road (twice the length, the residential
            // streets 15 times), for a pedestrian the length.
            EXPECT_EQ(router.GetLastStats().costPerUnit, profile == &car ? 2.0 : 1.0);
            EXPECT_GE(cost, expected);
            EXPECT_LE(cost, expected + expected / 100 + 4);
            ASSERT_GE(route.size(), 2u);
            RouteEndpoint source, destination;
            ASSERT_TRUE(router.SnapToRoad(source, *profile, s.lat, s.lon, true));
            ASSERT_TRUE(router.SnapToRoad(destination, *profile, d.lat, d.lon, false));
            EXPECT_TRUE(Same(route.front(), source.snapped));
            EXPECT_TRUE(Same(route.back(), destination.snapped));
            for (std::size_t i = 1; i < route.size(); ++i)
                EXPECT_FALSE(Same(route[i - 1], route[i])) << "point " << i << " repeated";
            // No pedestrian pays less than the length: the points emitted
            // make no detour the cost does not hold.
            if (profile == &foot) {
                EXPECT_LE(PathLength(route), cost * 4.8 * 1.02 + 10.0);
            }
        }
    }
    EXPECT_GT(searched, 40);
}

TEST_F(RoutingSearch, CostsMatchAPlainDijkstraOnOneTile)
{
    Open("routing_town.img");
    ExpectDijkstraCosts(router, RandomPairs(53, 40));
}

TEST_F(RoutingSearch, CostsMatchAPlainDijkstraAcrossThreeTiles)
{
    Open("routing_tiles.img");
    ASSERT_EQ(router.GetTileCount(), 3u);
    ExpectDijkstraCosts(router, RandomPairs(54, 40));
}

// Car routes never run the one-way row against its direction, never make the
// forbidden left turn and never turn back on the road they came along.
TEST_F(RoutingSearch, CarRoutesKeepOneWayStreetsAndTurnRestrictions)
{
    Open("routing_town.img");
    const PathProfileCar car(false, false, false);
    std::vector<std::pair<GarminPosition, GarminPosition>> against;
    std::vector<std::tuple<GarminPosition, GarminPosition, GarminPosition>> forbidden;
    for (const Topology::Way& w : topology.ways)
        if (w.oneway)
            for (std::size_t k = 0; k + 1 < w.nodes.size(); ++k)
                against.emplace_back(At(w.nodes[k + 1]), At(w.nodes[k]));
    for (const Topology::Restriction& r : topology.restrictions) {
        if (r.exceptBicycle)
            continue;
        const Topology::Way& from = topology.FindWay(r.from);
        const Topology::Way& to = topology.FindWay(r.to);
        const long before = from.nodes.front() == r.via ? from.nodes[1] : from.nodes[from.nodes.size() - 2];
        const long after = to.nodes.front() == r.via ? to.nodes[1] : to.nodes[to.nodes.size() - 2];
        forbidden.emplace_back(At(before), At(r.via), At(after));
    }
    ASSERT_FALSE(against.empty());
    ASSERT_FALSE(forbidden.empty());
    // The pair that would go straight through both: along the one-way row
    // backwards, and round the restricted corner.
    auto pairs = RandomPairs(55, 60);
    pairs.emplace_back(against.back().first, against.front().second);
    pairs.emplace_back(std::get<0>(forbidden.front()), std::get<2>(forbidden.front()));
    int found = 0;
    for (const auto& [s, d] : pairs) {
        SCOPED_TRACE(testing::Message() << std::setprecision(10) << s.lat << " " << s.lon << " -> " << d.lat << " "
                                        << d.lon);
        std::vector<GarminPosition> route;
        if (router.FindRoute(car, s, d, route) != GarminRouter::Found)
            continue;
        ++found;
        for (std::size_t i = 1; i < route.size(); ++i)
            for (const auto& [a, b] : against)
                EXPECT_FALSE(Same(route[i - 1], a) && Same(route[i], b)) << "against the one-way street at " << i;
        for (std::size_t i = 2; i < route.size(); ++i) {
            for (const auto& [a, v, b] : forbidden)
                EXPECT_FALSE(Same(route[i - 2], a) && Same(route[i - 1], v) && Same(route[i], b))
                    << "forbidden turn at " << i;
            EXPECT_FALSE(Same(route[i - 2], route[i])) << "turns back at " << i;
        }
    }
    EXPECT_GT(found, 40);
}

// Metres from p to the nearest point of the polyline, in a plane around p.
double DistanceToPolyline(const GarminPosition& p, const std::vector<GarminPosition>& line)
{
    const double my = 6371000.0 * GeoDegToRad, mx = my * std::cos(p.lat * GeoDegToRad);
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double ax = (line[i - 1].lon - p.lon) * mx, ay = (line[i - 1].lat - p.lat) * my;
        const double bx = (line[i].lon - p.lon) * mx, by = (line[i].lat - p.lat) * my;
        const double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
        const double t = dd > 0 ? std::clamp(-(ax * dx + ay * dy) / dd, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    return best;
}

// The length of the route's pieces that run along one of the ways.
double LengthAlong(const std::vector<GarminPosition>& route, const std::vector<std::vector<GarminPosition>>& ways)
{
    double sum = 0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const GarminPosition &a = route[i - 1], &b = route[i];
        const GarminPosition m{(a.lat + b.lat) / 2, (a.lon + b.lon) / 2};
        for (const auto& way : ways)
            if (DistanceToPolyline(a, way) < 1.5 && DistanceToPolyline(b, way) < 1.5 &&
                DistanceToPolyline(m, way) < 1.5) {
                sum += GreatCircleDistance(a.lon, a.lat, b.lon, b.lat);
                break;
            }
    }
    return sum;
}

class TownRoutes : public RoutingSearch {
protected:
    std::vector<std::vector<GarminPosition>> Ways(bool Topology::Way::*flag) const
    {
        std::vector<std::vector<GarminPosition>> ways;
        for (const Topology::Way& w : topology.ways)
            if (w.*flag) {
                ways.emplace_back();
                for (const long n : w.nodes)
                    ways.back().push_back(At(n));
            }
        return ways;
    }
    // The junction of row r and column c.
    GarminPosition Junction(int r, int c) const { return At(r * 5 + c + 1); }
    bool IsJunction(const GarminPosition& p) const
    {
        for (long id = 1; id <= 25; ++id)
            if (Same(p, At(id)))
                return true;
        return false;
    }
};

// A car avoiding tolls leaves the toll row out, also between its two ends,
// where the car that may pay takes it.
TEST_F(TownRoutes, AvoidingTollsLeavesTheTollRoadOut)
{
    Open("routing_town.img");
    const auto tollWays = Ways(&Topology::Way::toll);
    ASSERT_FALSE(tollWays.empty());
    const PathProfileCar paying(false, false, false), avoiding(false, false, true);
    const GarminPosition west = Junction(3, 0), east = Junction(3, 4);
    std::vector<GarminPosition> route;
    ASSERT_EQ(router.FindRoute(paying, west, east, route), GarminRouter::Found);
    EXPECT_GT(LengthAlong(route, tollWays), 500.0);
    auto pairs = RandomPairs(57, 40);
    pairs.emplace_back(west, east);
    pairs.emplace_back(east, west);
    pairs.emplace_back(Junction(3, 1), Junction(3, 3));
    for (const auto& [s, d] : pairs) {
        SCOPED_TRACE(testing::Message() << std::setprecision(10) << s.lat << " " << s.lon << " -> " << d.lat << " "
                                        << d.lon);
        route.clear();
        ASSERT_EQ(router.FindRoute(avoiding, s, d, route), GarminRouter::Found);
        EXPECT_EQ(LengthAlong(route, tollWays), 0.0);
    }
}

// The column closed to bicycles: the city bike pushes along it at ten times
// the length, the racing bike never uses it, not even from a position on it.
TEST_F(TownRoutes, BicyclesOnARoadClosedToThem)
{
    Open("routing_town.img");
    const auto closed = Ways(&Topology::Way::noBicycle);
    ASSERT_FALSE(closed.empty());
    const PathProfileCitybike city(false, false, false);
    const PathProfileRacebike racing(false, false, false);
    auto pairs = RandomPairs(58, 40);
    // From and to the middle of each closed street, and along the closed
    // column.
    for (const auto& way : closed) {
        pairs.emplace_back(way[1], Junction(0, 0));
        pairs.emplace_back(Junction(0, 0), way[1]);
    }
    pairs.emplace_back(Junction(0, 3), Junction(4, 3));
    double pushed = 0;
    for (const auto& [s, d] : pairs) {
        SCOPED_TRACE(testing::Message() << std::setprecision(10) << s.lat << " " << s.lon << " -> " << d.lat << " "
                                        << d.lon);
        std::vector<GarminPosition> route;
        ASSERT_EQ(router.FindRoute(city, s, d, route), GarminRouter::Found);
        // Every road, the source stub's included, costs the city bike at
        // least its length.
        std::size_t first = 0;
        while (first < route.size() && !IsJunction(route[first]))
            ++first;
        const std::vector<GarminPosition> searched(route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
        const double stub = PathLength(route) - PathLength(searched);
        const double along = LengthAlong(searched, closed);
        const double cost = router.GetLastStats().cost * 4.8;
        if (router.GetLastStats().cost > 0) {
            EXPECT_GE(cost * 1.02 + 10.0, stub + 10 * along + (PathLength(searched) - along));
        }
        pushed += along;
        route.clear();
        ASSERT_EQ(router.FindRoute(racing, s, d, route), GarminRouter::Found);
        // (The snapped point beside a junction may lie on the corner.)
        EXPECT_LT(LengthAlong(route, closed), 1.0);
    }
    EXPECT_GT(pushed, 200.0);
}

// The request's contract at its edges: identical positions need no road, a
// map without routing data answers so, positions away from every road find
// no path.
TEST_F(TownRoutes, RequestsAtTheEdgesOfTheContract)
{
    Open("routing_town.img");
    const PathProfileFoot foot(false, false, false);
    const GarminPosition nowhere{10.0, 10.0};
    // Identical positions: an offer without positions, even where no road
    // could be snapped to.
    for (const GarminPosition& p : {nowhere, Junction(2, 2)}) {
        std::vector<GarminPosition> route{p};
        EXPECT_EQ(router.FindRoute(foot, p, p, route), GarminRouter::Found);
        EXPECT_TRUE(route.empty());
        const RouteResult same = GarminRouteRequest::FindRoute(router, p, p, foot, nullptr, nullptr);
        ASSERT_EQ(same.status, RouteStatus::Found);
        ASSERT_TRUE(same.offer);
        EXPECT_EQ(same.offer->GetCount(), 0u);
        double lat = 7, lon = 8;
        EXPECT_FALSE(same.offer->GetAt(0, &lat, &lon));
        EXPECT_EQ(lat, 7);
        EXPECT_EQ(lon, 8);
    }
    // Far from every road, at either end.
    EXPECT_EQ(GarminRouteRequest::FindRoute(router, nowhere, Junction(1, 1), foot, nullptr, nullptr).status,
        RouteStatus::NoPath);
    EXPECT_EQ(GarminRouteRequest::FindRoute(router, Junction(1, 1), nowhere, foot, nullptr, nullptr).status,
        RouteStatus::NoPath);

    // The same town made without routing data.
    GarminRouter plainRouter;
    GarminRouterListener plainListener(plainRouter);
    GarminMapSet plain;
    plain.AddListener(&plainListener);
    ASSERT_TRUE(plain.Open(kvtest::TestDataPath("data/garmin/routing_plain.img").wstring(), L"", false));
    EXPECT_EQ(plainRouter.GetTileCount(), 0u);
    const RouteResult none =
        GarminRouteRequest::FindRoute(plainRouter, Junction(0, 0), Junction(4, 4), foot, nullptr, nullptr);
    EXPECT_EQ(none.status, RouteStatus::NoRouting);
    EXPECT_FALSE(none.offer);
}

TEST_F(RoutingSearch, EndsWithoutRoute)
{
    Open("routing_town.img");
    const PathProfileFoot foot(false, false, false);
    const GarminPosition inTown = At(13);
    std::vector<GarminPosition> route;
    // Identical positions: found, empty.
    EXPECT_EQ(router.FindRoute(foot, inTown, inTown, route), GarminRouter::Found);
    EXPECT_TRUE(route.empty());
    // Far from every road: no route, nothing returned.
    EXPECT_EQ(router.FindRoute(foot, inTown, GarminPosition{10.0, 10.0}, route), GarminRouter::NoRoute);
    EXPECT_TRUE(route.empty());
    // No tile: no routing data.
    GarminRouter empty;
    EXPECT_EQ(empty.FindRoute(foot, inTown, At(1), route), GarminRouter::NoRoutingData);
}

// A profile that sets the cancel flag at its n-th price.
class CancellingProfile : public PathProfileFoot {
public:
    CancellingProfile(std::atomic<bool>& flag, int n) : PathProfileFoot(false, false, false), flag_(flag), n_(n) {}
    std::int64_t GetCost(const NodArc& arc) const override
    {
        if (--n_ == 0)
            flag_ = true;
        return PathProfileFoot::GetCost(arc);
    }

private:
    std::atomic<bool>& flag_;
    mutable int n_;
};

TEST_F(RoutingSearch, CancelDuringTheSearchEndsCancelledWithoutRoute)
{
    Open("routing_town.img");
    for (const int n : {1, 5, 20}) {
        std::atomic<bool> cancel{false};
        const CancellingProfile profile(cancel, n);
        std::vector<GarminPosition> route;
        EXPECT_EQ(router.FindRoute(profile, At(1), At(25), route, &cancel), GarminRouter::Cancelled) << n;
        EXPECT_TRUE(route.empty());
    }
    std::atomic<bool> cancel{true};
    const PathProfileFoot foot(false, false, false);
    std::vector<GarminPosition> route;
    EXPECT_EQ(router.FindRoute(foot, At(1), At(25), route, &cancel), GarminRouter::Cancelled);
}

TEST(RouteEntryPoolTest, BudgetsBecomeLimitsAndTheLimitIsKept)
{
    struct Case {
        std::uint64_t bytes, limit;
    };
    // No budget: no limit; any budget: at least one entry.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{71, 1}, Case{72, 1}, Case{100, 1}, Case{144, 2},
             Case{512ull << 20, (512ull << 20) / 72}})
        EXPECT_EQ(RouteEntryPool::LimitOf(c.bytes), c.limit) << c.bytes;
    RouteEntryPool pool(2);
    RouteSearchEntry* a = pool.Take();
    RouteSearchEntry* b = pool.Take();
    EXPECT_THROW(pool.Take(), std::bad_alloc);
    pool.Release(a);
    EXPECT_EQ(pool.GetLive(), 1u);
    RouteSearchEntry* c = pool.Take();
    EXPECT_EQ(pool.GetPeak(), 2u);
    pool.Release(b);
    pool.Release(c);
    EXPECT_EQ(pool.GetLive(), 0u);
}

// Entries across several chunks are distinct, each on a cache line of its
// own, and a released entry comes back value-initialised.
TEST(RouteEntryPoolTest, EntriesAreDistinctAlignedAndFreshAcrossChunks)
{
    RouteEntryPool pool(0);
    std::set<RouteSearchEntry*> taken;
    std::vector<RouteSearchEntry*> order;
    for (int i = 0; i < 70000; ++i) {
        RouteSearchEntry* e = pool.Take();
        ASSERT_TRUE(taken.insert(e).second) << i;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(e) % 64, 0u) << i;
        e->g = e->f = static_cast<std::uint64_t>(i) + 1;
        e->flags = RouteSearchEntry::Anchor;
        e->predecessor = e;
        order.push_back(e);
    }
    for (std::size_t i = 0; i < order.size(); i += 3)
        pool.Release(order[i]);
    EXPECT_EQ(pool.GetLive(), 70000u - 23334u);
    for (int i = 0; i < 23334 + 10; ++i) {
        RouteSearchEntry* e = pool.Take();
        EXPECT_EQ(e->g, 0u);
        EXPECT_EQ(e->f, 0u);
        EXPECT_EQ(e->flags, 0u);
        EXPECT_EQ(e->predecessor, nullptr);
        if (i >= 23334) {
            ASSERT_TRUE(taken.insert(e).second) << i;
        }
    }
    EXPECT_EQ(pool.GetPeak(), 70010u);
}

// A finished pool's chunks serve the next pool: its entries come from
// them, fresh, under the next pool's own limit and counts.
TEST(RouteEntryPoolTest, TheNextPoolTakesItsEntriesFromTheChunksHandedOver)
{
    std::set<RouteSearchEntry*> first;
    RouteEntryPool::Spare spare;
    {
        RouteEntryPool pool(0);
        for (int i = 0; i < 1000; ++i) {
            RouteSearchEntry* e = pool.Take();
            e->g = 99;
            e->predecessor = e;
            first.insert(e);
        }
        spare = pool.HandOver();
        EXPECT_EQ(pool.GetLive(), 0u);
    }
    RouteEntryPool next(1000, std::move(spare));
    std::set<RouteSearchEntry*> second;
    for (int i = 0; i < 1000; ++i) {
        RouteSearchEntry* e = next.Take();
        EXPECT_TRUE(first.count(e)) << i;
        EXPECT_TRUE(second.insert(e).second) << i;
        EXPECT_EQ(e->g, 0u);
        EXPECT_EQ(e->predecessor, nullptr);
    }
    EXPECT_THROW(next.Take(), std::bad_alloc);
    EXPECT_EQ(next.GetPeak(), 1000u);
}

// Small budgets: the search compacts into new frames and still finds the
// route, rebuilt through the anchors; when the frames starve it reports the
// lack of memory, never "no route"; the smallest budget ends before the
// search with the memory status.
TEST_F(RoutingSearch, MemoryBudgetForcesCompactionsOrReportsMemory)
{
    Open("routing_town.img");
    const PathProfileFoot foot(false, false, false);
    const GarminPosition s = At(1), d = At(25);
    std::vector<GarminPosition> unbounded;
    ASSERT_EQ(router.FindRoute(foot, s, d, unbounded), GarminRouter::Found);
    const std::uint64_t bestCost = router.GetLastStats().cost;
    const std::uint64_t peak = router.GetLastStats().peakEntries;
    ASSERT_GT(peak, 8u);
    int compactedAndFound = 0;
    for (std::uint64_t entries = 4; entries < peak; entries += (entries + 3) / 4) {
        SCOPED_TRACE(entries);
        router.SetFrameBudget(entries * 72);
        std::vector<GarminPosition> route;
        const int status = router.FindRoute(foot, s, d, route);
        const GarminRouter::SearchStats stats = router.GetLastStats();
        EXPECT_LE(stats.peakEntries, entries);
        ASSERT_TRUE(status == GarminRouter::Found || status == GarminRouter::OutOfMemory) << status;
        if (status == GarminRouter::OutOfMemory) {
            EXPECT_TRUE(route.empty());
            continue;
        }
        EXPECT_GE(stats.cost, bestCost);
        ASSERT_GE(route.size(), 2u);
        EXPECT_TRUE(Same(route.front(), unbounded.front()));
        EXPECT_TRUE(Same(route.back(), unbounded.back()));
        EXPECT_NEAR(PathLength(route), stats.cost * 4.8, stats.cost * 4.8 * 0.02 + 10.0);
        compactedAndFound += stats.compactions > 0;
    }
    EXPECT_GT(compactedAndFound, 0);

    // One entry for two source stubs: the memory status is handed on.
    std::wstring notice;
    router.SetMemoryNotice([&](const std::wstring& text) { notice = text; });
    router.SetFrameBudget(100);
    const Topology::Way& street = topology.FindWay(1009);
    const GarminPosition a = At(street.nodes[0]), b = At(street.nodes[1]);
    const GarminPosition between{(a.lat + b.lat) / 2, (a.lon + b.lon) / 2};
    std::vector<GarminPosition> route;
    EXPECT_EQ(router.FindRoute(foot, between, d, route), GarminRouter::OutOfMemory);
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(notice.rfind(L"dwTotalPhys:", 0), 0u) << std::string(notice.begin(), notice.end());
}

TEST_F(RoutingSearch, ConcurrentRequestsGiveTheSequentialResults)
{
    Open("routing_tiles.img");
    const PathProfileFoot foot(false, false, false);
    const auto pairs = RandomPairs(56, 12);
    std::vector<std::vector<GarminPosition>> expected(pairs.size());
    std::vector<int> expectedStatus(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        expectedStatus[i] = router.FindRoute(foot, pairs[i].first, pairs[i].second, expected[i]);
    std::vector<std::vector<GarminPosition>> got(pairs.size());
    std::vector<int> status(pairs.size());
    auto run = [&](std::size_t from) {
        for (std::size_t i = from; i < pairs.size(); i += 2)
            status[i] = router.FindRoute(foot, pairs[i].first, pairs[i].second, got[i]);
    };
    std::thread even(run, 0), odd(run, 1);
    even.join();
    odd.join();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(status[i], expectedStatus[i]) << i;
        ASSERT_EQ(got[i].size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < got[i].size(); ++k)
            EXPECT_TRUE(Same(got[i][k], expected[i][k])) << i << " " << k;
    }
}

// A profile that holds the search at its first price, after saying so,
// until it is released: the request holds the router meanwhile.
class HeldProfile : public PathProfileFoot {
public:
    HeldProfile() : PathProfileFoot(false, false, false) {}
    std::int64_t GetCost(const NodArc& arc) const override
    {
        std::unique_lock<std::mutex> lock(lock_);
        if (!reached_) {
            reached_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        return PathProfileFoot::GetCost(arc);
    }
    void WaitUntilReached() const
    {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [this] { return reached_; });
    }
    void Release() const
    {
        const std::lock_guard<std::mutex> lock(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    mutable bool reached_ = false, released_ = false;
};

// A request that waits for the running one on the same router ends
// cancelled, without a route, as soon as it is cancelled, whether the cancel
// came before it began to wait or while it waits; the running request,
// held meanwhile, goes on to the route it finds alone.
TEST_F(RoutingSearch, CancellingARequestThatWaitsForAnotherLeavesTheOtherAlone)
{
    Open("routing_town.img");
    const PathProfileFoot foot(false, false, false);
    const GarminPosition s = At(1), d = At(25);
    std::vector<GarminPosition> alone;
    ASSERT_EQ(router.FindRoute(foot, s, d, alone), GarminRouter::Found);
    ASSERT_GE(alone.size(), 2u);
    for (const bool whileWaiting : {false, true}) {
        SCOPED_TRACE(whileWaiting ? "cancelled while waiting" : "cancelled before waiting");
        const HeldProfile held;
        std::vector<GarminPosition> running, waiting;
        int runningStatus = -1, waitingStatus = -1;
        std::thread first([&] { runningStatus = router.FindRoute(held, s, d, running); });
        held.WaitUntilReached();

        std::atomic<bool> cancel{!whileWaiting};
        std::promise<void> ended;
        std::future<void> hasEnded = ended.get_future();
        std::thread second([&] {
            waitingStatus = router.FindRoute(foot, At(5), At(21), waiting, &cancel);
            ended.set_value();
        });
        if (whileWaiting) {
            while (router.GetWaitingRequests() == 0 &&
                hasEnded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                std::this_thread::yield();
            EXPECT_EQ(router.GetWaitingRequests(), 1u);
            cancel = true;
        }
        // The waiting request ends while the first is still held. (The bound
        // only keeps a request that never sees its cancel from hanging the
        // test; it ends within one 20 ms wait of the cancel.)
        EXPECT_TRUE(hasEnded.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            << "the waiting request did not end while the other one was held";
        held.Release();
        second.join();
        first.join();
        EXPECT_EQ(waitingStatus, GarminRouter::Cancelled);
        EXPECT_TRUE(waiting.empty());
        EXPECT_EQ(router.GetWaitingRequests(), 0u);
        EXPECT_EQ(runningStatus, GarminRouter::Found);
        ASSERT_EQ(running.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            EXPECT_TRUE(Same(running[i], alone[i])) << i;
    }
}

} // namespace

namespace {

TEST(GarminRouterBudgetTest, BudgetTextsReadAsNumberAndUnit)
{
    struct Case {
        const wchar_t* text;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {L"512 M", 512ull << 20}, {L"64k", 65536}, {L"64K", 65536}, {L"100", 100}, {L"1 g", 1},
        {L"2G", 2ull << 30}, {L"x", 0}, {L"", 0}, {L" 7 m", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GarminRouter::ParseFrameBytes(c.text), c.bytes) << std::string(c.text, c.text + std::wcslen(c.text));
}

struct CallbackLog {
    int calls = 0;
    bool answer = true;
};

bool CountCalls(void* reserved, std::size_t reservedSize, void* user)
{
    EXPECT_EQ(reserved, nullptr);
    EXPECT_EQ(reservedSize, 0u);
    auto* log = static_cast<CallbackLog*>(user);
    ++log->calls;
    return log->answer;
}

TEST_F(RoutingSearch, RequestsOnAWorkerAnswerOffersAndStatuses)
{
    Open("routing_town.img");
    const PathProfileFoot foot(false, false, false);
    const GarminPosition s = At(1), d = At(25);

    CallbackLog log;
    RouteResult found = GarminRouteRequest::FindRoute(router, s, d, foot, &CountCalls, &log);
    ASSERT_EQ(found.status, RouteStatus::Found);
    ASSERT_TRUE(found.offer);
    std::vector<GarminPosition> direct;
    ASSERT_EQ(router.FindRoute(foot, s, d, direct), GarminRouter::Found);
    ASSERT_EQ(found.offer->GetCount(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        double lat = 0, lon = 0;
        ASSERT_TRUE(found.offer->GetAt(i, &lat, &lon));
        EXPECT_EQ(lat, direct[i].lat);
        EXPECT_EQ(lon, direct[i].lon);
        EXPECT_EQ(found.offer->GetElement(i)[0], direct[i].lat);
    }
    double lat = 7, lon = 8;
    EXPECT_FALSE(found.offer->GetAt(found.offer->GetCount(), &lat, &lon));
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 8);

    RouteResult same = GarminRouteRequest::FindRoute(router, s, s, foot, nullptr, nullptr);
    ASSERT_EQ(same.status, RouteStatus::Found);
    ASSERT_TRUE(same.offer);
    EXPECT_EQ(same.offer->GetCount(), 0u);

    EXPECT_EQ(GarminRouteRequest::FindRoute(router, s, GarminPosition{10, 10}, foot, nullptr, nullptr).status,
        RouteStatus::NoPath);
    GarminRouter empty;
    EXPECT_EQ(GarminRouteRequest::FindRoute(empty, s, d, foot, nullptr, nullptr).status, RouteStatus::NoRouting);
    router.SetFrameBudget(100);
    const Topology::Way& street = topology.FindWay(1009);
    const GarminPosition a = At(street.nodes[0]), b = At(street.nodes[1]);
    EXPECT_EQ(GarminRouteRequest::FindRoute(router, GarminPosition{(a.lat + b.lat) / 2, (a.lon + b.lon) / 2}, d, foot,
                  nullptr, nullptr).status,
        RouteStatus::Failed);
    router.SetFrameBudget(0);
}

// A request whose callback says stop at once ends cancelled, after its worker
// stopped: the router is free for the next request at once. The search is
// held in a profile that waits until cancel was asked for, so the callback
// is certainly called.
class WaitingProfile : public PathProfileFoot {
public:
    explicit WaitingProfile(std::atomic<bool>& asked) : PathProfileFoot(false, false, false), asked_(asked) {}
    std::int64_t GetCost(const NodArc& arc) const override
    {
        while (!asked_)
            std::this_thread::yield();
        return PathProfileFoot::GetCost(arc);
    }

private:
    std::atomic<bool>& asked_;
};

std::atomic<bool> g_asked{false};
bool StopAtOnce(void*, std::size_t, void* user)
{
    ++*static_cast<int*>(user);
    g_asked = true;
    return false;
}

TEST_F(RoutingSearch, ACallbackThatSaysStopCancelsTheRequest)
{
    Open("routing_town.img");
    g_asked = false;
    const WaitingProfile profile(g_asked);
    int calls = 0;
    const RouteResult r = GarminRouteRequest::FindRoute(router, At(1), At(25), profile, &StopAtOnce, &calls);
    EXPECT_EQ(r.status, RouteStatus::Cancelled);
    EXPECT_FALSE(r.offer);
    EXPECT_EQ(calls, 1);
    const PathProfileFoot foot(false, false, false);
    std::vector<GarminPosition> route;
    EXPECT_EQ(router.FindRoute(foot, At(1), At(25), route), GarminRouter::Found);
}

} // namespace

// An entry gives back the arc it was made from, as the turn costs read it.
// Its start is not always the entry's node: the arcs of a tile boundary node
// include those of its twin in the next tile, and a restriction there names
// the twin, so a start taken from the node would never match it.
TEST(RouteSearchEntry, GivesBackTheArcItWasMadeFrom)
{
    NodArc arc;
    arc.from = 0x5000;
    arc.to = 0x7000;
    arc.classByte = 0x35;
    arc.access = NodArc::NoPedestrians;
    arc.headingOut = 0x80;
    arc.flags = NodArc::Forward | NodArc::Group1;
    for (const std::uint64_t road : {std::uint64_t{0x123456}, NodArc::NoRoad}) {
        arc.road = road;
        RouteSearchEntry entry;
        entry.node = 0x4000; // the boundary node whose twin the arc leaves
        entry.SetArc(arc);
        const NodArc back = entry.GetArc();
        EXPECT_EQ(back.from, arc.from);
        EXPECT_EQ(back.to, arc.to);
        EXPECT_EQ(back.classByte, arc.classByte);
        EXPECT_EQ(back.access, arc.access);
        EXPECT_EQ(back.headingOut, arc.headingOut);
        EXPECT_EQ(back.flags, arc.flags);
        EXPECT_EQ(back.road, arc.road);
    }
}
