// The routing graph of a map made by mkgmap, compared with the OSM source
// it was made from (tests/data/garmin/make_routing_town.py writes the
// source's topology beside it).
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/NodDump.h"
#include "garmintools/router/NodHeader.h"

#include "garmin/set/GarminMapSet.h"
#include "geo/base/Geodesy.h"

#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using kvtest::router::ReadTopology;
using kvtest::router::Topology;

namespace {

// One step of a 24-bit angle in degrees, a full circle divided by 2^24. It is the tolerance when a
// decoded position is matched with an OSM node, so each axis may be off by one step of rounding.
constexpr double Unit = 360.0 / 16777216.0;

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// The points carry latitude and longitude, while the geodesy call takes longitude first. The
// result is in degrees; the distance is computed along the way and dropped.
double Azimuth(const Topology::Point& a, const Topology::Point& b)
{
    double distance, azimuth;
    GeoDistanceAzimuth(a.lon, a.lat, b.lon, b.lat, distance, azimuth, GeodesyMethod::Ellipsoid);
    return azimuth;
}

// The routing town opened through the map set, as the program opens it.
class RoutingTown : public testing::Test {
protected:
    void SetUp() override
    {
        // The listener goes in before Open so that the router behind it can follow the map's
        // opening; FindTile below then asks that same router for the first tile.
        map.AddListener(&listener);
        ASSERT_TRUE(map.Open(Data("routing_town.img"), L"", false));
        nod = router.FindTile(*map.GetTiles().front());
        ASSERT_NE(nod, nullptr);
        topology = ReadTopology();
        ASSERT_GT(topology.ways.size(), 40u);
        // The walk object carries the position between calls. A node of 0 ends the loop, which is
        // also why NodeAt can use 0 for "not found".
        NodWalk walk;
        for (NodNode node = nod->NextNode(walk); node; node = nod->NextNode(walk))
            nodes.push_back(node);
    }

    // The routing node within one map unit of an OSM node, or 0.
    NodNode NodeAt(long osm) const
    {
        // An id missing from the topology throws here instead of giving a false position.
        const Topology::Point& p = topology.nodes.at(osm);
        for (NodNode node : nodes) {
            double lat, lon;
            if (nod->GetNodePosition(node, lat, lon) && std::fabs(lat - p.lat) <= Unit && std::fabs(lon - p.lon) <= Unit)
                return node;
        }
        return 0;
    }

    std::vector<NodArc> Arcs(NodNode node) const
    {
        std::vector<NodArc> arcs(64);
        // ReadNodeArcs returns the node's full count even when it exceeds the buffer, so the size
        // is capped at the 64 entries that were written.
        arcs.resize(std::min<std::size_t>(nod->ReadNodeArcs(node, arcs.data(), arcs.size()), arcs.size()));
        return arcs;
    }

    const NodArc* FindArc(NodNode from, NodNode to) const
    {
        // The returned pointer points into this list, so it outlives the call but only until the
        // next FindArc on the same thread. Copy what is needed before looking up another arc.
        static thread_local std::vector<NodArc> arcs;
        arcs = Arcs(from);
        for (const NodArc& a : arcs)
            if (a.to == to)
                return &a;
        return nullptr;
    }

    // Declaration order matters: the listener is built on the router, and destruction runs
    // backwards, so the map goes before the listener it was given, and the listener before the
    // router.
    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    const NodHeader* nod = nullptr;
    Topology topology;
    std::vector<NodNode> nodes;
};

} // namespace

TEST_F(RoutingTown, EveryRoutingNodeIsAJunctionOrAWayEnd)
{
    // A way's end counts 2 and an inner point 1, so a sum of 2 or more marks a way end or a point
    // shared by ways. A lone way 1-2-3 gives 2, 1, 2; a second way running through 2 raises it to
    // 2 as well.
    std::map<long, int> uses;
    for (const Topology::Way& w : topology.ways)
        for (std::size_t i = 0; i < w.nodes.size(); ++i)
            uses[w.nodes[i]] += (i == 0 || i + 1 == w.nodes.size()) ? 2 : 1;
    ASSERT_FALSE(nodes.empty());
    std::size_t matched = 0;
    for (NodNode node : nodes) {
        double lat, lon;
        ASSERT_TRUE(nod->GetNodePosition(node, lat, lon));
        bool found = false;
        for (const auto& [id, p] : topology.nodes)
            if (uses[id] >= 2 && std::fabs(lat - p.lat) <= Unit && std::fabs(lon - p.lon) <= Unit)
                found = true;
        EXPECT_TRUE(found) << "routing node at " << lat << " " << lon;
        matched += found;
    }
    std::size_t ends = 0;
    for (const auto& [id, n] : uses)
        ends += n >= 2;
    // The loop above rejects routing nodes that have no counterpart; comparing the counts also
    // catches junctions that got no routing node.
    EXPECT_EQ(matched, ends);
}

TEST_F(RoutingTown, EveryLinkHasItsArcsWithLengthHeadingAndRoadAttributes)
{
    for (const Topology::Way& w : topology.ways) {
        SCOPED_TRACE(testing::Message() << "way " << w.id);
        // Each way is treated as a single link: an arc must lead directly from its first node to
        // its last, with the points between only adding length.
        const NodNode a = NodeAt(w.nodes.front()), b = NodeAt(w.nodes.back());
        ASSERT_TRUE(a && b);
        double metres = 0.0;
        for (std::size_t i = 1; i < w.nodes.size(); ++i) {
            const Topology::Point& p = topology.nodes.at(w.nodes[i - 1]);
            const Topology::Point& q = topology.nodes.at(w.nodes[i]);
            metres += GeoDistance(p.lon, p.lat, q.lon, q.lat, GeodesyMethod::Ellipsoid);
        }
        struct Direction {
            NodNode from, to;
            long first, second;  // the OSM nodes of the first segment
            bool permitted;
        };
        const std::size_t n = w.nodes.size();
        // The reverse direction starts with the way's last segment, because headingIn is compared
        // with the bearing on leaving the arc's start node.
        const Direction directions[] = {{a, b, w.nodes[0], w.nodes[1], true},
            {b, a, w.nodes[n - 1], w.nodes[n - 2], !w.oneway}};
        for (const Direction& d : directions) {
            const NodArc* arc = FindArc(d.from, d.to);
            ASSERT_NE(arc, nullptr);
            // A one-way street has arcs both ways; the direction bit tells.
            EXPECT_EQ(arc->IsOneWay(), w.oneway);
            EXPECT_EQ(!arc->IsAgainst(), d.permitted);
            // Lengths count units of 4.8 m. One unit plus one percent is allowed: for 480 m that
            // is 9.6 m, or about 98 to 102 units.
            EXPECT_NEAR(arc->length * 4.8, metres, 4.8 + metres / 100);
            const double azimuth = Azimuth(topology.nodes.at(d.first), topology.nodes.at(d.second));
            double diff = std::fabs(arc->headingIn * 360.0 / 256.0 - azimuth);
            // Takes the short way round the circle: heading 0xF8 is 348.75 degrees, and against an
            // azimuth of 5 the difference of 343.75 becomes 16.25.
            diff = std::min(diff, 360.0 - diff);
            EXPECT_LE(diff, 22.5) << "heading " << int(arc->headingIn) << " azimuth " << azimuth;
            EXPECT_EQ((arc->classByte & NodArc::Toll) != 0, w.toll);
            EXPECT_EQ((arc->access & NodArc::NoBicycles) != 0, w.noBicycle);
            EXPECT_EQ((arc->access & NodArc::NoPedestrians) != 0, w.noFoot);
        }
    }
}

TEST_F(RoutingTown, RestrictionsSitOnTheExitArcWithTheApproach)
{
    ASSERT_EQ(topology.restrictions.size(), 2u);
    std::size_t total = 0;
    for (NodNode node : nodes)
        for (const NodArc& arc : Arcs(node))
            total += arc.restrictionCount;
    // Counting over all nodes shows that no restriction sits on an arc other than the two checked
    // below.
    EXPECT_EQ(total, 2u);
    for (const Topology::Restriction& r : topology.restrictions) {
        SCOPED_TRACE(testing::Message() << "restriction from way " << r.from);
        const Topology::Way& from = topology.FindWay(r.from);
        const Topology::Way& to = topology.FindWay(r.to);
        // Picks the end of the way that is not the via node, whichever way round it was drawn.
        const long approachId = from.nodes.front() == r.via ? from.nodes.back() : from.nodes.front();
        const long exitId = to.nodes.front() == r.via ? to.nodes.back() : to.nodes.front();
        const NodNode approach = NodeAt(approachId), via = NodeAt(r.via), exit = NodeAt(exitId);
        ASSERT_TRUE(approach && via && exit);
        const NodArc* in = FindArc(approach, via);
        ASSERT_NE(in, nullptr);
        // Copied now because the next FindArc replaces the list that in points into.
        const std::uint64_t approachRoad = in->road;
        const NodArc* out = FindArc(via, exit);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->restrictionCount, 1u);
        EXPECT_EQ(out->restrictions[0].from, approach);
        EXPECT_EQ(out->restrictions[0].GetRoad(), approachRoad);
        EXPECT_EQ(out->restrictions[0].GetException(), r.exceptBicycle ? 0x20 : 0x00);
    }
}

TEST_F(RoutingTown, TracksAndFerriesFormTheirRoadGroups)
{
    // The track leaves the first junction westwards, the ferry the last one
    // eastwards (see make_routing_town.py).
    const Topology::Way* track = nullptr;
    // The ferry is recognised as the way with just two nodes, so another two-node way in the
    // source would upset this choice.
    const Topology::Way* ferry = nullptr;
    for (const Topology::Way& w : topology.ways) {
        if (w.nodes.front() == 1 && w.nodes.size() == 3 && topology.nodes.at(w.nodes.back()).lon < topology.nodes.at(1).lon)
            track = &w;
        if (w.nodes.size() == 2)
            ferry = &w;
    }
    ASSERT_TRUE(track && ferry);
    const NodArc* t = FindArc(NodeAt(track->nodes.front()), NodeAt(track->nodes.back()));
    ASSERT_NE(t, nullptr);
    // Masking all three group bits before comparing also proves that the arc is in no second
    // group.
    EXPECT_EQ(t->flags & (NodArc::Group1 | NodArc::Group2 | NodArc::Group3), NodArc::Group2);
    const NodArc* f = FindArc(NodeAt(ferry->nodes.front()), NodeAt(ferry->nodes.back()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags & (NodArc::Group1 | NodArc::Group2 | NodArc::Group3), NodArc::Group3);
}

TEST_F(RoutingTown, DumpListsEveryNodeWithItsArcs)
{
    std::string dump;
    DumpNodTile(*nod, dump);
    std::istringstream lines(dump);
    std::size_t nodeLines = 0, arcLines = 0, restrictionLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests for a prefix, and the bool adds 0 or 1. The trailing space
        // keeps longer numbers from matching.
        nodeLines += line.rfind("node 52000001 ", 0) == 0;
        arcLines += line.rfind("arc ", 0) == 0;
        restrictionLines += line.rfind("restr ", 0) == 0;
    }
    EXPECT_EQ(nodeLines, nodes.size());
    std::size_t arcs = 0;
    for (NodNode node : nodes)
        arcs += Arcs(node).size();
    EXPECT_EQ(arcLines, arcs);
    EXPECT_EQ(restrictionLines, 2u);
}
