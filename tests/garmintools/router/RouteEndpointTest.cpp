// Route endpoints: free positions attached to the nearest road of the
// routing town, the stubs that join them to the road graph, and the routes
// that need no search.
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileDefault.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/router/RouteEndpoint.h"
#include "garmintools/router/SegmentDistance.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminMapSet.h"
#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

using kvtest::router::Topology;

namespace {

constexpr double Unit = 360.0 / 16777216.0;

// An OSM position as the map stores it: on the grid of map units.
GarminPosition OnGrid(const Topology::Point& p)
{
    return GarminPosition{std::round(p.lat / Unit) * Unit, std::round(p.lon / Unit) * Unit};
}

// The foot point of q on segment a-b in the plane of degrees, clamped to it.
GarminPosition Foot(const GarminPosition& a, const GarminPosition& b, const GarminPosition& q)
{
    const double dx = b.lon - a.lon, dy = b.lat - a.lat;
    double u = ((q.lon - a.lon) * dx + (q.lat - a.lat) * dy) / (dx * dx + dy * dy);
    u = std::clamp(u, 0.0, 1.0);
    return GarminPosition{a.lat + u * dy, a.lon + u * dx};
}

double Planar(const GarminPosition& a, const GarminPosition& b) { return std::hypot(a.lat - b.lat, a.lon - b.lon); }

class RoutingTownEnds : public testing::Test {
protected:
    void SetUp() override
    {
        map.AddListener(&listener);
        ASSERT_TRUE(map.Open(kvtest::TestDataPath("data/garmin/routing_town.img").wstring(), L"", false));
        view = router.FindTile(*map.GetTiles().front());
        ASSERT_NE(view, nullptr);
        topology = kvtest::router::ReadTopology();
    }

    GarminPosition At(long osm) const { return OnGrid(topology.nodes.at(osm)); }
    // A position at fraction u of the way's segment i.
    GarminPosition Along(const Topology::Way& way, std::size_t i, double u) const
    {
        const GarminPosition a = At(way.nodes[i]), b = At(way.nodes[i + 1]);
        return GarminPosition{a.lat + u * (b.lat - a.lat), a.lon + u * (b.lon - a.lon)};
    }
    const Topology::Way& Way(const char* kind) const
    {
        // Row 1 is one-way; the dead end starts at junction (2, 2).
        for (const Topology::Way& w : topology.ways) {
            if (std::string(kind) == "oneway" && w.oneway)
                return w;
            if (std::string(kind) == "plain" && !w.oneway && !w.toll && !w.noBicycle && !w.noFoot && w.nodes.size() == 3)
                return w;
        }
        throw std::runtime_error("no way");
    }
    NodNode NodeAt(const GarminPosition& p) const
    {
        NodWalk walk;
        for (NodNode node = view->NextNode(walk); node; node = view->NextNode(walk)) {
            double lat, lon;
            if (view->GetNodePosition(node, lat, lon) && lat == p.lat && lon == p.lon)
                return node;
        }
        return 0;
    }

    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    const NodHeader* view = nullptr;
    Topology topology;
};

} // namespace

TEST(SegmentDistanceTest, FootPointsAndEnds)
{
    struct Case {
        GarminPosition p0, p1, q;
        double distance, fraction;
    };
    const Case cases[] = {
        {{0, 0}, {0, 2}, {1, 1}, 1.0, 0.5},                     // horizontal (lat, lon)
        {{0, 0}, {2, 0}, {1, 3}, 3.0, 0.5},                     // vertical
        {{0, 0}, {2, 2}, {2, 0}, std::sqrt(2.0), 0.5},          // oblique
        {{0, 0}, {0, 2}, {1, -1}, std::sqrt(2.0), 0.0},         // before p0
        {{0, 0}, {2, 2}, {3, 4}, std::sqrt(5.0), 1.0},          // beyond p1
        {{1, 1}, {3, 5}, {3, 5}, 0.0, 1.0},                     // on p1
        // On an end of an oblique segment of map coordinates, where the
        // foot point's arithmetic leaves a rounding error.
        {{47.7043533, 9.5002341}, {47.7053, 9.5001}, {47.7043533, 9.5002341}, 0.0, 0.0},
        {{47.7053, 9.5001}, {47.7043533, 9.5002341}, {47.7043533, 9.5002341}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        double fraction = -1;
        EXPECT_NEAR(SegmentDistance(c.p0, c.p1, c.q, fraction), c.distance, 1e-12);
        // At an end the fraction is exact: the snapping tells a position on
        // a node by a fraction of 0 or 1.
        if (c.fraction == 0.0 || c.fraction == 1.0)
            EXPECT_EQ(fraction, c.fraction) << c.q.lat << " " << c.q.lon;
        else
            EXPECT_NEAR(fraction, c.fraction, 1e-12);
    }
}

TEST_F(RoutingTownEnds, RandomPositionsSnapToTheFootPointOnTheNearestRoad)
{
    const PathProfileDefault profile(false, false, false);
    std::mt19937 random(52);
    const GarminPosition corner = At(topology.ways.front().nodes.front());
    std::uniform_real_distribution<double> lat(corner.lat - 0.001, corner.lat + 0.009);
    std::uniform_real_distribution<double> lon(corner.lon - 0.001, corner.lon + 0.009);
    int snapped = 0;
    for (int i = 0; i < 200; ++i) {
        const GarminPosition q{lat(random), lon(random)};
        SCOPED_TRACE(testing::Message() << std::setprecision(9) << q.lat << " " << q.lon);
        double best = 1e9;
        GarminPosition expected;
        for (const Topology::Way& w : topology.ways)
            for (std::size_t k = 0; k + 1 < w.nodes.size(); ++k) {
                const GarminPosition f = Foot(At(w.nodes[k]), At(w.nodes[k + 1]), q);
                if (Planar(f, q) < best)
                    best = Planar(f, q), expected = f;
            }
        RouteEndpoint endpoint;
        if (!router.SnapToRoad(endpoint, profile, q.lat, q.lon, i % 2 == 0))
            continue;
        ++snapped;
        EXPECT_NEAR(endpoint.snapped.lat, expected.lat, 1e-6);
        EXPECT_NEAR(endpoint.snapped.lon, expected.lon, 1e-6);
        EXPECT_EQ(endpoint.query.lat, q.lat);
        EXPECT_TRUE(endpoint.back.node || endpoint.forward.node);
        EXPECT_NE(endpoint.flags, 0);
    }
    EXPECT_GE(snapped, 190);
}

TEST_F(RoutingTownEnds, APositionOnANodeGivesAZeroLengthStubAndOnePoint)
{
    const PathProfileCar car(false, false, false);
    // Every end of every way is a routing node: a source or destination
    // right on it starts or ends there, whichever road it snaps to.
    for (const Topology::Way& way : topology.ways) {
        for (const long end : {way.nodes.front(), way.nodes.back()}) {
            const GarminPosition p = At(end);
            RouteEndpoint source, destination;
            ASSERT_TRUE(router.SnapToRoad(source, car, p.lat, p.lon, true)) << end;
            EXPECT_TRUE(source.flags & (RouteEndpoint::StartAtBack | RouteEndpoint::StartAtForward))
                << "source on node " << end << ": flags " << int(source.flags);
            if (router.SnapToRoad(destination, car, p.lat, p.lon, false)) {
                EXPECT_TRUE(destination.flags & (RouteEndpoint::EndAtBack | RouteEndpoint::EndAtForward))
                    << "destination on node " << end << ": flags " << int(destination.flags);
            }
        }
    }
    const Topology::Way& plain = Way("plain");
    const GarminPosition node = At(plain.nodes.front());
    RouteEndpoint source, destination;
    ASSERT_TRUE(router.SnapToRoad(source, car, node.lat, node.lon, true));
    EXPECT_TRUE(source.flags & (RouteEndpoint::StartAtBack | RouteEndpoint::StartAtForward));
    ASSERT_TRUE(router.SnapToRoad(destination, car, At(plain.nodes.back()).lat, At(plain.nodes.back()).lon, false));
    router.BuildStubArcs(source, destination);
    ASSERT_EQ(source.stubCount, 1u);
    EXPECT_EQ(source.stubs[0].from, SourceNode);
    EXPECT_EQ(source.stubs[0].to, NodeAt(node));
    EXPECT_EQ(source.stubs[0].length, 0);
    EXPECT_EQ(source.stubs[0].flags, NodArc::ZeroStub);
    ASSERT_EQ(destination.stubCount, 1u);
    EXPECT_EQ(destination.stubs[0].to, DestinationNode);
    EXPECT_TRUE(destination.stubs[0].flags & NodArc::ZeroStub);
    // The first piece of a route from there is the node alone.
    std::vector<GarminPosition> piece;
    ASSERT_TRUE(router.EmitSourcePiece(SourceNode, 0, source, piece));
    ASSERT_EQ(piece.size(), 1u);
    EXPECT_EQ(piece[0].lat, node.lat);
    EXPECT_EQ(piece[0].lon, node.lon);
    EXPECT_FALSE(router.EmitSourcePiece(source.stubs[0].to, 0, source, piece));
}

TEST_F(RoutingTownEnds, OnAOneWayStreetOnlyThePermittedStubIsBuilt)
{
    const Topology::Way& oneway = Way("oneway");
    const GarminPosition q = Along(oneway, 0, 0.5);
    const NodNode west = NodeAt(At(oneway.nodes.front())), east = NodeAt(At(oneway.nodes.back()));
    ASSERT_TRUE(west && east);
    struct Case {
        const char* name;
        bool pedestrian;
        std::vector<NodNode> stubEnds;
    };
    const PathProfileCar car(false, false, false);
    const PathProfileFoot foot(false, false, false);
    for (const Case& c : {Case{"car", false, {east}}, Case{"pedestrian", true, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        const IPathProfile& profile = c.pedestrian ? static_cast<const IPathProfile&>(foot) : car;
        RouteEndpoint source, destination;
        ASSERT_TRUE(router.SnapToRoad(source, profile, q.lat, q.lon, true));
        ASSERT_TRUE(router.SnapToRoad(destination, profile, q.lat, q.lon, false));
        router.BuildStubArcs(source, destination);
        ASSERT_EQ(source.stubCount, c.stubEnds.size());
        ASSERT_EQ(destination.stubCount, c.stubEnds.size());
        if (!c.pedestrian) {
            // Towards the east node, reached from the west node.
            EXPECT_EQ(source.stubs[0].to, east);
            EXPECT_EQ(destination.stubs[0].from, west);
            EXPECT_FALSE(source.stubs[0].IsAgainst());
            EXPECT_TRUE(source.stubs[0].IsOneWay());
            EXPECT_NE(car.GetCost(source.stubs[0]), -1);
        }
        for (std::size_t i = 0; i < source.stubCount; ++i) {
            // Half the way each side, give or take the shape point.
            EXPECT_GT(source.stubs[i].length, 0);
            EXPECT_EQ(source.stubs[i].from, SourceNode);
            EXPECT_NE(source.stubs[i].road, NodArc::NoRoad);
        }
    }
}

TEST_F(RoutingTownEnds, TwoPositionsOnOneStreetAreJoinedAlongIt)
{
    const PathProfileFoot foot(false, false, false);
    const Topology::Way& plain = Way("plain");
    // The destination behind the source: the route runs backwards over the
    // way's shape point.
    const GarminPosition s = Along(plain, 1, 0.5), d = Along(plain, 0, 0.5);
    RouteEndpoint source, destination;
    ASSERT_TRUE(router.SnapToRoad(source, foot, s.lat, s.lon, true));
    ASSERT_TRUE(router.SnapToRoad(destination, foot, d.lat, d.lon, false));
    ASSERT_TRUE(source.IsOnSameRoad(destination));
    std::vector<GarminPosition> route;
    ASSERT_TRUE(GarminRouter::FindDirectRoute(source, destination, route));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_LT(Planar(route[0], s), 1e-6);
    EXPECT_EQ(route[1].lat, At(plain.nodes[1]).lat);
    EXPECT_EQ(route[1].lon, At(plain.nodes[1]).lon);
    EXPECT_LT(Planar(route[2], d), 1e-6);
    // Forwards too.
    ASSERT_TRUE(GarminRouter::FindDirectRoute(destination, source, route));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_LT(Planar(route[2], s), 1e-6);

    // Two positions in the middle of a block, closer to each other than to
    // any road: nothing to route.
    const GarminPosition a = At(plain.nodes.front());
    const GarminPosition far{a.lat + 0.0009, a.lon + 0.0011};
    RouteEndpoint x, y;
    ASSERT_TRUE(router.SnapToRoad(x, foot, far.lat, far.lon, true));
    ASSERT_TRUE(router.SnapToRoad(y, foot, far.lat + 1e-5, far.lon, false));
    route.assign(1, a);
    ASSERT_TRUE(GarminRouter::FindDirectRoute(x, y, route));
    EXPECT_EQ(route.size(), 1u);  // untouched
}

TEST(RouteEndpointTest, BehindTheSameNodeOfADeadEndTheRoadIsFollowed)
{
    // A road of five points whose only routing node is point 1; both
    // positions lie beyond it.
    RouteEndpoint source, destination;
    const std::vector<GarminPosition> road = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    static const std::uint8_t object = 0;
    for (RouteEndpoint* e : {&source, &destination}) {
        e->polyline = road;
        e->object = &object;
        e->back = RouteEndpoint::NodeLink{1000.0, 1, 4242};
    }
    source.t = 3, source.e = 0.5, source.flags = RouteEndpoint::StartAtBack;
    source.snapped = source.query = {0, 3.5};
    destination.t = 1, destination.e = 0.5, destination.flags = RouteEndpoint::EndAtBack;
    destination.snapped = destination.query = {0, 1.5};
    ASSERT_TRUE(source.HasSingleNode());
    std::vector<GarminPosition> route;
    ASSERT_TRUE(GarminRouter::FindDirectRoute(source, destination, route));
    const std::vector<double> expected = {3.5, 3, 2, 1.5};
    ASSERT_EQ(route.size(), expected.size());
    for (std::size_t i = 0; i < route.size(); ++i)
        EXPECT_EQ(route[i].lon, expected[i]) << i;
    // Another road: a search is needed.
    static const std::uint8_t other = 0;
    destination.object = &other;
    EXPECT_FALSE(GarminRouter::FindDirectRoute(source, destination, route));
    EXPECT_TRUE(route.empty());
}

TEST(RouteEndpointTest, AStubLongerThanTheLengthFieldSaturates)
{
    GarminRouter router;
    RouteEndpoint source, destination;
    source.polyline = {{0, 0}, {0, 5}};
    source.snapped = {0, 0};
    source.flags = RouteEndpoint::StartAtForward;
    source.forward = RouteEndpoint::NodeLink{400000.0, 1, 4242};  // 400 km: 83333 units
    router.BuildStubArcs(source, destination);
    ASSERT_EQ(source.stubCount, 1u);
    EXPECT_EQ(source.stubs[0].length, 0xFFFF);
    EXPECT_EQ(source.stubs[0].headingIn, 64);  // east
    EXPECT_EQ(destination.stubCount, 0u);
}

// Two parallel east-west roads 0.001 degrees apart: a position exactly
// midway is as far from one as from the other, and the road met first in the
// map's order (level-0 subdivisions, polylines within each) keeps it, for a
// source and a destination alike. A little nearer the other road, that one
// takes it.
TEST(RouteEndpointTest, EqualDistancesKeepTheFirstRoad)
{
    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    map.AddListener(&listener);
    ASSERT_TRUE(map.Open(kvtest::TestDataPath("data/garmin/routing_parallel.img").wstring(), L"", false));
    const GarminSubImage& tile = *map.GetTiles().front();
    const TreFile& tre = *tile.GetTre();
    std::vector<const std::uint8_t*> roads;  // polyline records, in the order met
    for (unsigned j = 0; j < tre.GetSubdivisionCount(0); ++j) {
        RgnCursor cursor;
        for (bool more = cursor.BeginPolylines(tile, 0, j, true); more; more = cursor.Next())
            if (cursor.Object().GetNetRoad())
                roads.push_back(cursor.Object().GetRecord());
    }
    ASSERT_EQ(roads.size(), 2u);

    // Each road from a position just beyond it, away from the other.
    const PathProfileCar car(false, false, false);
    const double west = 9.6005, east = 9.6025;
    RouteEndpoint south, north;
    ASSERT_TRUE(router.SnapToRoad(south, car, 47.7995, west, true));
    ASSERT_TRUE(router.SnapToRoad(north, car, 47.8015, west, true));
    ASSERT_NE(south.object, north.object);
    ASSERT_EQ(south.polyline.size(), 2u);
    ASSERT_EQ(north.polyline.size(), 2u);
    const double southLat = south.polyline[0].lat, northLat = north.polyline[0].lat;
    ASSERT_EQ(south.polyline[1].lat, southLat);
    ASSERT_EQ(north.polyline[1].lat, northLat);
    const double midway = (southLat + northLat) / 2;
    const RouteEndpoint& second = south.object == roads[0] ? north : south;
    const double nearerSecond = midway + (second.polyline[0].lat - midway) / 1000;

    struct Case {
        double lat, lon;
        bool isSource;
        const std::uint8_t* road;
    };
    const Case cases[] = {{midway, west, true, roads[0]}, {midway, west, false, roads[0]},
        {midway, east, true, roads[0]}, {midway, east, false, roads[0]}, {nearerSecond, west, true, roads[1]},
        {nearerSecond, east, false, roads[1]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(10) << c.lat << " " << c.lon << " " << c.isSource);
        const GarminPosition q{c.lat, c.lon};
        if (c.lat == midway) {
            double f;
            ASSERT_EQ(SegmentDistance(south.polyline[0], south.polyline[1], q, f),
                SegmentDistance(north.polyline[0], north.polyline[1], q, f));
        }
        RouteEndpoint endpoint;
        ASSERT_TRUE(router.SnapToRoad(endpoint, car, c.lat, c.lon, c.isSource));
        EXPECT_EQ(endpoint.object, c.road);
        EXPECT_EQ(endpoint.snapped.lat, c.road == south.object ? southLat : northLat);
        EXPECT_EQ(endpoint.snapped.lon, c.lon);
    }
}
