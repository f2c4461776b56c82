// The road graph as the search sees it: views found by node, arcs of a node
// with the stubs of a request and the arcs of its twins in neighbouring
// tiles, and the cost of turning from one arc onto the next.
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileCitybike.h"
#include "garmintools/router/PathProfileDefault.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/router/RouteEndpoint.h"

#include "garmin/img/ImgBytes.h"
#include "garmin/set/GarminMapSet.h"
#include "support/TestSupport.h"
#include "support/garmin/img/HandTile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// Shared set-up for tests on the three-tile map: the router is filled through its listener while
// the map opens, and the tests then work on the views it gives out.
class RoutingTiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The listener has to be registered before Open, since no tile is added by hand here: the
        // three tiles counted below reach the router during Open.
        map.AddListener(&listener);
        ASSERT_TRUE(map.Open(Data("routing_tiles.img"), L"", false));
        ASSERT_EQ(router.GetTileCount(), 3u);
        // A tile without a view is left out here, so the size check below is what proves that the
        // router made one for each of the three tiles.
        for (const auto& tile : map.GetTiles())
            if (const NodHeader* view = router.FindTile(*tile))
                views.push_back(view);
        ASSERT_EQ(views.size(), 3u);
    }

    // Members are destroyed in reverse order, so the map goes first, then the listener it was
    // given, and last the router the listener refers to. Keep this order of declaration.
    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    std::vector<const NodHeader*> views;
};

} // namespace

// Walks the boundary records of the three tiles, looks for the node at the same position in the
// other two, and compares what GetArcs returns with the two lists read straight from the views:
// own arcs first, then the twin's, in their stored order.
TEST_F(RoutingTiles, EveryBoundaryNodeHasItsTwinAndItsArcsFollowTheOwnOnes)
{
    std::size_t boundaries = 0;
    for (const NodHeader* view : views) {
        SCOPED_TRACE(view->GetTile()->GetTileName());
        for (std::size_t i = 0; i < view->GetBoundaryCount(); ++i) {
            NodNode node = 0;
            double lat, lon;
            ASSERT_TRUE(view->GetBoundaryRecord(i, node, lat, lon));
            ++boundaries;
            EXPECT_EQ(router.GetNodHeader(node), view);
            EXPECT_TRUE(view->GetNodeFlags(node) & NodHeader::NodeBoundary);
            std::int32_t lat24, lon24;
            ASSERT_TRUE(view->GetNodePosition24(node, lat24, lon24));
            // The way back: the 24-bit position taken from the node must lead to the same node
            // again. The search for twins below relies on this exact match, not on the doubles of
            // the record.
            EXPECT_EQ(view->FindBoundaryNode(lat24, lon24), node);
            // The twin: the same 24-bit position in exactly one other tile.
            NodNode twin = 0;
            const NodHeader* twinView = nullptr;
            for (const NodHeader* other : views) {
                if (other == view)
                    continue;
                // FindBoundaryNode gives 0 where a tile has no boundary node at the position, so 0
                // serves as "no twin yet". The check inside runs before the assignment and
                // therefore fails if a second tile matches too.
                if (const NodNode t = other->FindBoundaryNode(lat24, lon24)) {
                    EXPECT_EQ(twin, 0u);
                    twin = t, twinView = other;
                }
            }
            ASSERT_NE(twin, 0u);
            std::int32_t tLat, tLon;
            ASSERT_TRUE(twinView->GetNodePosition24(twin, tLat, tLon));
            EXPECT_EQ(tLat, lat24);
            EXPECT_EQ(tLon, lon24);

            std::vector<NodArc> own(64), twins(64), all(64);
            // ReadNodeArcs returns how many arcs the node has, which can be more than the room it
            // was given, so the count is capped at the 64 entries that were really written.
            own.resize(std::min<std::size_t>(view->ReadNodeArcs(node, own.data(), 64), 64));
            twins.resize(std::min<std::size_t>(twinView->ReadNodeArcs(twin, twins.data(), 64), 64));
            ASSERT_FALSE(own.empty());
            ASSERT_FALSE(twins.empty());
            all.resize(router.GetArcs(node, all.data(), all.size(), nullptr, nullptr));
            ASSERT_EQ(all.size(), own.size() + twins.size());
            for (std::size_t k = 0; k < all.size(); ++k) {
                // The index moves on to the twin's list once the own arcs are used up: with 3 own
                // arcs, entry 3 is compared with twins[0].
                const NodArc& expected = k < own.size() ? own[k] : twins[k - own.size()];
                EXPECT_EQ(all[k].from, expected.from);
                EXPECT_EQ(all[k].to, expected.to);
                EXPECT_EQ(all[k].road, expected.road);
            }
            // The twin's arcs start at the twin and lead into its own tile.
            EXPECT_EQ(all.back().from, twin);
            EXPECT_TRUE(twinView->HoldsNode(all.back().to));
            // Too little room for the twin: only the own arcs.
            std::vector<NodArc> tight(own.size() + twins.size() - 1);
            // One entry short of the full number must drop the whole twin, not just its last arc:
            // with 3 own and 2 twin arcs, room for 4 still gives 3.
            EXPECT_EQ(router.GetArcs(node, tight.data(), tight.size(), nullptr, nullptr), own.size());
        }
    }
    // A pair of twins is counted from both sides, so four records stand for two places where the
    // tiles meet. Without this check a map with no boundary nodes would pass the loops unnoticed.
    EXPECT_GE(boundaries, 4u);
    // The two ends of a request are nodes of no tile, so no view is found for them.
    EXPECT_EQ(router.GetNodHeader(SourceNode), nullptr);
    EXPECT_EQ(router.GetNodHeader(DestinationNode), nullptr);
}

TEST_F(RoutingTiles, ViewsAreFoundByNodeAndTilesByPosition)
{
    // Nodes of all three tiles in turn, more views than the cache holds
    // being asked for again and again.
    for (int round = 0; round < 3; ++round)
        for (const NodHeader* view : views) {
            // A fresh walk starts at the beginning, so each round asks for the same first node of
            // the view.
            NodWalk walk;
            const NodNode node = view->NextNode(walk);
            ASSERT_NE(node, 0u);
            EXPECT_EQ(router.GetNodHeader(node), view);
            double lat, lon;
            ASSERT_TRUE(router.GetNodePosition(node, lat, lon));
            const NodHeader* found[4];
            // The returned count may exceed the four places in the array, so the search through it
            // is limited to the smaller of the two numbers.
            const std::size_t n = router.FindTilesAt(nullptr, lat, lon, found, 4);
            ASSERT_GE(n, 1u);
            EXPECT_NE(std::find(found, found + std::min<std::size_t>(n, 4), view), found + std::min<std::size_t>(n, 4));
            // Naming a tile as the first argument leaves it out, which lowers the count by exactly
            // one because the tile was among those found.
            EXPECT_EQ(router.FindTilesAt(view->GetTile(), lat, lon, found, 4), n - 1);
        }
    // The lookup by position must also work with an empty cache. No tile lies at (0, 0), and with
    // no room asked for, a null array will do.
    router.ClearHeaderCache();
    EXPECT_EQ(router.FindTilesAt(nullptr, 0.0, 0.0, nullptr, 0), 0u);
}

// Table test of GetTurnCost: a row gives the arriving arc, the leaving arc, the angle between them
// and the node's other arcs. A cost of -1 means that the turn is refused. Several rows would meet
// more than one rule, so they also fix which rule comes first, such as the zero-length stub that
// costs 0 despite a restriction.
TEST(GarminRouterTurnTest, EveryStepOfTheTurnCostInOrder)
{
    struct Arc {
        int roadClass, speedClass, access, flags;
        std::uint64_t road;
    };
    struct Case {
        const char* name;
        char profile;  // d default, c car, b city bike, f pedestrian
        Arc a, b;
        unsigned sector;               // of the turn from a to b
        int restriction;               // on b against a's approach: -1 none, else its exception byte
        std::vector<int> otherClasses;  // road classes of the node's other arcs
        long long cost;
    };
    const Arc minor{1, 1, 0, NodArc::Forward, 10}, major{3, 1, 0, NodArc::Forward, 20};
    // Same road number as minor but without Forward, which makes it the way back. The row for the
    // default profile expects -1 even at sector 0, so road and direction decide here, not the
    // angle.
    const Arc back{1, 1, 0, 0, 10};  // the minor road, the other way
    // The access bits matter for the U-turn rows: with them a city bike is refused, while the same
    // pair with access 0 costs it 20.
    const Arc fast{2, 3, 0x10, NodArc::Forward, 30}, fastBack{2, 3, 0x20, 0, 30};
    const Arc stub{0, 0, 0, NodArc::ZeroStub, NodArc::NoRoad};
    const Arc group1{1, 1, 0, NodArc::Group1 | NodArc::Forward, 10};
    // Minor onto major costs 5 in sector 2, 10 from 3 to 7 and 14 from 8 on. Between arcs of equal
    // class, two other arcs at least as big give 2 * 2, plus 3 for going straight on (sectors 0
    // and 14) or 8 for a turn (3 and 13); smaller arcs do not count, so {5, 3, 2} gives the same
    // as {3, 3}. With fewer than two as big the cost is 0.
    const Case cases[] = {
        {"zero-length stub before a restriction", 'c', stub, major, 8, 0, {}, 0},
        {"zero-length stub after", 'c', minor, {3, 1, 0, NodArc::ZeroStub, 20}, 8, 0, {}, 0},
        {"restriction", 'c', minor, major, 4, 0x00, {}, -1},
        {"restriction, car exempt", 'c', minor, major, 4, 0x01, {}, 10},
        {"restriction, bicycles exempt", 'c', minor, major, 4, 0x20, {}, -1},
        {"restriction, city bike exempt", 'b', minor, major, 4, 0x20, {}, 10},
        {"pedestrian ignores restrictions", 'f', minor, major, 4, 0x00, {}, 0},
        {"pedestrian turns back free", 'f', minor, back, 8, -1, {}, 0},
        {"road group 1", 'c', group1, major, 4, -1, {3, 3}, 0},
        {"U-turn between fast closed roads", 'b', fast, fastBack, 8, -1, {}, -1},
        {"U-turn sector 7", 'c', fast, {3, 4, 0x20, 0, 40}, 7, -1, {}, -1},
        {"U-turn sector 9", 'c', fast, {3, 4, 0x20, 0, 40}, 9, -1, {}, -1},
        {"sector 10 is no U-turn", 'c', fast, {3, 4, 0x20, 0, 40}, 10, -1, {}, 14},
        {"fast road open to all", 'b', {2, 3, 0, NodArc::Forward, 30}, {2, 3, 0, 0, 30}, 8, -1, {}, 20},
        {"turning back, allowed", 'b', minor, back, 8, -1, {}, 20},
        {"turning back, forbidden", 'c', minor, back, 8, -1, {}, -1},
        {"turning back, default", 'd', minor, back, 0, -1, {}, -1},
        {"minor onto major, sector 2", 'c', minor, major, 2, -1, {}, 5},
        {"minor onto major, sector 3", 'c', minor, major, 3, -1, {}, 10},
        {"minor onto major, sector 7", 'c', minor, major, 7, -1, {}, 10},
        {"minor onto major, sector 8", 'c', minor, major, 8, -1, {}, 14},
        {"minor onto major, sector 15", 'c', minor, major, 15, -1, {}, 14},
        {"one other arc as big", 'c', major, minor, 4, -1, {3}, 0},
        {"nothing as big", 'c', major, minor, 4, -1, {0, 1, 2}, 0},
        {"straight on over a crossing", 'c', major, {3, 1, 0, NodArc::Forward, 21}, 0, -1, {3, 3}, 2 * 2 + 3},
        {"turn at a crossing, sector 3", 'c', major, {3, 1, 0, NodArc::Forward, 21}, 3, -1, {3, 3}, 2 * 2 + 8},
        {"minor onto major, sector 13", 'c', major, {4, 1, 0, NodArc::Forward, 21}, 13, -1, {5, 2}, 14},
        {"turn at a crossing, sector 13", 'c', major, {3, 1, 0, NodArc::Forward, 21}, 13, -1, {5, 3, 2}, 2 * 2 + 8},
        {"sector 14", 'c', major, {3, 1, 0, NodArc::Forward, 21}, 14, -1, {3, 6}, 2 * 2 + 3},
    };
    const PathProfileDefault standard(false, false, false);
    const PathProfileCar car(false, false, false);
    const PathProfileCitybike city(false, false, false);
    const PathProfileFoot foot(false, false, false);
    auto make = [](const Arc& x, NodNode from) {
        NodArc arc;
        arc.from = from;
        // Road class in the low four bits, speed class above: class 2 with speed 3 becomes 0x32.
        arc.classByte = static_cast<std::uint8_t>(x.roadClass | (x.speedClass << 4));
        arc.access = static_cast<std::uint8_t>(x.access);
        arc.flags = static_cast<std::uint8_t>(x.flags);
        arc.road = x.road;
        return arc;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NodNode approach = 1000, node = 2000;
        NodArc a = make(c.a, approach);
        a.to = node;
        a.headingOut = 0x12;
        std::vector<NodArc> arcs;
        arcs.push_back(make(c.b, node));
        // Sectors are 16 heading units wide and measured from a's heading; the 3 puts the value
        // inside the sector instead of on its edge. The cast wraps on purpose: sector 15 gives 18
        // + 240 + 3 = 261, stored as 5, and 5 - 18 is 243 modulo 256, again sector 15.
        arcs[0].headingIn = static_cast<std::uint8_t>(0x12 + 16 * c.sector + 3);
        // The low 24 bits name the road of the approach and the top byte holds who is exempt, so
        // road 10 with 0x20 is packed as 0x2000000A. An exception byte of 0 is a real restriction
        // without exemptions, which is why -1 stands for none.
        if (c.restriction >= 0)
            arcs[0].AddRestriction(approach, static_cast<std::uint32_t>(c.a.road & 0xFFFFFF) |
                    (static_cast<std::uint32_t>(c.restriction) << 24));
        for (int roadClass : c.otherClasses)
            arcs.push_back(make({roadClass, 1, 0, NodArc::Forward, 99}, node));
        // The casts give the branches of the conditional one common type, which the language needs
        // for different classes. The letter d is handled by the last branch.
        const IPathProfile& profile = c.profile == 'c' ? static_cast<const IPathProfile&>(car)
            : c.profile == 'b'                         ? static_cast<const IPathProfile&>(city)
            : c.profile == 'f'                         ? static_cast<const IPathProfile&>(foot)
                                                       : static_cast<const IPathProfile&>(standard);
        EXPECT_EQ(GarminRouter::GetTurnCost(a, arcs[0], arcs.data(), arcs.size(), profile), c.cost);
    }
}

namespace {

// A NOD subfile with one boundary node at (0, 0) of `count` arcs to
// itself, alternating in direction so that none continues the one before,
// and its boundary record.
std::vector<std::uint8_t> CrowdedNod(int count = 70)
{
    // The node's records must end before the table six blocks on: 70 arcs take 5 + 6 + 69 * 5 =
    // 356 of the 384 bytes. The count may thus run from 1, as one record has to carry the end
    // mark, up to 75.
    std::vector<std::uint8_t> b(128 + 7 * 64 + 9, 0);
    b[0x15] = 128;
    // Little-endian values split into bytes: the section length 448 is 0x1C0, and the boundary
    // records start right behind it at 576, or 0x240.
    b[0x19] = (7 * 64) & 0xFF, b[0x1A] = (7 * 64) >> 8;
    b[0x31] = (128 + 7 * 64) & 0xFF, b[0x32] = (128 + 7 * 64) >> 8;
    b[0x35] = 9;
    std::size_t at = 128;
    b[at] = 5, b[at + 1] = 0x48;  // table 6 blocks on; arcs; boundary node
    at += 5;
    for (int i = 0; i < count; ++i) {
        b[at++] = i % 2 ? 0x40 : 0x00;
        b[at++] = i == count - 1 ? 0x80 : 0x00;
        b[at++] = 0x00;
        if (i == 0)
            b[at++] = 0;  // road index
        // Numbering the lengths from 1 makes an arc recognisable in a result: the 64th has length
        // 64.
        b[at++] = static_cast<std::uint8_t>(i + 1);  // length
        b[at++] = static_cast<std::uint8_t>(i);      // heading
    }
    b[128 + 6 * 64 + 7] = 1;  // one road
    return b;
}

} // namespace

TEST(GarminRouterArcsTest, NoMoreArcsThanTheRoomAreWrittenOrConsidered)
{
    const std::vector<std::uint8_t> bytes = CrowdedNod();
    GarminSubImage tile(0);
    ASSERT_TRUE(tile.Attach(GarminNod, bytes.data(), bytes.size()));
    GarminRouter router;
    ASSERT_TRUE(router.AddTile(tile));
    const NodHeader* view = router.FindTile(tile);
    const NodNode node = view->GetNode(0);
    std::vector<NodArc> arcs(GarminRouter::MaxArcs);
    // The full number comes back although only MaxArcs entries fit, whereas GetArcs below reports
    // no more than it wrote.
    EXPECT_EQ(view->ReadNodeArcs(node, arcs.data(), arcs.size()), 70u);
    // A destination stub from the node finds no room either.
    RouteEndpoint destination;
    destination.stubCount = 1;
    destination.stubs[0].from = node;
    destination.stubs[0].to = DestinationNode;
    EXPECT_EQ(router.GetArcs(node, arcs.data(), arcs.size(), nullptr, &destination), GarminRouter::MaxArcs);
    // Length 64 shows that the last place holds the node's 64th arc and was not given to the
    // destination stub.
    EXPECT_EQ(arcs.back().length, 64);
    std::vector<NodArc> few(3);
    EXPECT_EQ(router.GetArcs(node, few.data(), few.size(), nullptr, &destination), 3u);
    const PathProfileDefault profile(false, false, false);
    // All arcs lead back to the node itself, so asking for that node, or for 0, finds one, while
    // no arc leads to the other node. Node 0 has nothing to leave by.
    EXPECT_TRUE(GarminRouter::CanLeave(*view, node, node, profile));
    EXPECT_TRUE(GarminRouter::CanLeave(*view, node, 0, profile));
    EXPECT_FALSE(GarminRouter::CanLeave(*view, node, view->GetNode(5), profile));
    EXPECT_FALSE(GarminRouter::CanLeave(*view, 0, 0, profile));
}

TEST(GarminRouterArcsTest, StubsOfTheRequestJoinTheArcsOfTheirNodes)
{
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    ASSERT_TRUE(map.Open(Data("routing_town.img"), L"", false));
    const NodHeader* view = router.FindTile(*map.GetTiles().front());
    // A node with three arcs or more.
    NodWalk walk;
    NodNode node = 0;
    std::vector<NodArc> own(64);
    // The walk ends as soon as a node is chosen, since the condition tests node again after the
    // step.
    for (NodNode n = view->NextNode(walk); n && !node; n = view->NextNode(walk))
        if (view->ReadNodeArcs(n, own.data(), own.size()) >= 3)
            node = n;
    ASSERT_NE(node, 0u);
    own.resize(view->ReadNodeArcs(node, own.data(), own.size()));
    // This reference stays valid because own is not resized again below.
    const NodArc& exit = own[1];

    // The source lies on a road into the node; turning from it onto the
    // second arc is restricted for all but bicycles.
    RouteEndpoint source;
    source.stubCount = 1;
    NodArc& in = source.stubs[0];
    in.from = SourceNode, in.to = node, in.road = 0x123456, in.length = 7;
    // On a source stub the restriction names the arc that may not follow, by its end node and
    // road. GetArcs turns it round: it goes onto that following arc and names SourceNode and the
    // stub's road, the form GetTurnCost looks for.
    in.AddRestriction(exit.to, static_cast<std::uint32_t>(exit.road) | 0x20000000);
    RouteEndpoint destination;
    // Only the first stub starts at the node under test; the second starts at the far end of the
    // exit and must not appear in its list.
    destination.stubCount = 2;
    destination.stubs[0].from = node, destination.stubs[0].to = DestinationNode;
    destination.stubs[1].from = exit.to, destination.stubs[1].to = DestinationNode;

    std::vector<NodArc> arcs(64);
    ASSERT_EQ(router.GetArcs(SourceNode, arcs.data(), arcs.size(), &source, &destination), 1u);
    EXPECT_EQ(arcs[0].to, node);
    EXPECT_EQ(arcs[0].length, 7);
    // The restriction has moved to the exit arc, so the stub itself is handed out without it.
    EXPECT_EQ(arcs[0].restrictionCount, 0u);
    EXPECT_EQ(router.GetArcs(DestinationNode, arcs.data(), arcs.size(), &source, &destination), 0u);

    const std::size_t n = router.GetArcs(node, arcs.data(), arcs.size(), &source, &destination);
    ASSERT_EQ(n, own.size() + 1);
    for (std::size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arcs[i].to, own[i].to);
        const unsigned carried = i == 1 ? 1 : 0;
        // The carried restriction is added behind those the arc already has, so it is read from
        // the last place.
        ASSERT_EQ(arcs[i].restrictionCount, own[i].restrictionCount + carried);
        if (carried) {
            const NodArcRestriction& r = arcs[i].restrictions[arcs[i].restrictionCount - 1];
            EXPECT_EQ(r.from, SourceNode);
            EXPECT_EQ(r.GetRoad(), 0x123456u);
            EXPECT_EQ(r.GetException(), 0x20);
            // The turn from the source stub onto the exit: refused by car,
            // allowed for a city bike.
            const PathProfileCar car(false, false, false);
            const PathProfileCitybike city(false, false, false);
            EXPECT_EQ(GarminRouter::GetTurnCost(in, arcs[i], arcs.data(), n, car), -1);
            EXPECT_NE(GarminRouter::GetTurnCost(in, arcs[i], arcs.data(), n, city), -1);
        }
    }
    EXPECT_EQ(arcs[own.size()].to, DestinationNode);
    EXPECT_EQ(arcs[own.size()].from, node);
    // Without room for the stub, the own arcs alone.
    std::vector<NodArc> tight(own.size());
    EXPECT_EQ(router.GetArcs(node, tight.data(), tight.size(), &source, &destination), own.size());
}

// Covers the limit on the twin's side: a list that does not fit is left out whole, while another
// twin at the same place is still added.
TEST(GarminRouterArcsTest, ATwinWithMoreArcsThanTheScratchListAddsNone)
{
    // Two tiles whose bounds hold (0, 0), each with a boundary node there:
    // one arc in the first, 70 in the second. Even with room for all, the
    // twin's arcs beyond the 64 read are never copied.
    kvtest::garmin::HandTile a, b;
    const std::vector<std::uint8_t> nodA = CrowdedNod(1), nodB = CrowdedNod(70);
    ASSERT_TRUE(a.Build().Attach(GarminNod, nodA.data(), nodA.size()));
    ASSERT_TRUE(b.Build().Attach(GarminNod, nodB.data(), nodB.size()));
    GarminRouter router;
    ASSERT_TRUE(router.AddTile(*a.tile));
    ASSERT_TRUE(router.AddTile(*b.tile));
    const NodNode node = router.FindTile(*a.tile)->GetNode(0);
    std::vector<NodArc> arcs(200);
    // Room for 200 would hold all 71 arcs, so the caller's room is not what keeps the twin out.
    EXPECT_EQ(router.GetArcs(node, arcs.data(), arcs.size(), nullptr, nullptr), 1u);
    // A twin that fits is added.
    const std::vector<std::uint8_t> fewer = CrowdedNod(3);
    kvtest::garmin::HandTile c;
    ASSERT_TRUE(c.Build().Attach(GarminNod, fewer.data(), fewer.size()));
    ASSERT_TRUE(router.AddTile(*c.tile));
    // One own arc and three from the third tile; the crowded second tile still adds nothing.
    EXPECT_EQ(router.GetArcs(node, arcs.data(), arcs.size(), nullptr, nullptr), 4u);
    EXPECT_EQ(arcs[3].from, router.FindTile(*c.tile)->GetNode(0));
}

// Equal west and east bounds of -180 have to be taken as the full circle, not as an empty strip.
// The latitude still limits such a tile, and the ordinary tile of the last rows includes its east
// edge at 20.
TEST(GarminRouterArcsTest, ATileFromMinus180ToMinus180ReachesRoundTheWorld)
{
    // Tile bounds north, east, south, west, as the TRE header holds them.
    struct Case {
        double north, east, south, west;
        double lat, lon;
        bool holds;
    };
    const Case cases[] = {
        {10, -180, -10, -180, 0.0, 179.5, true},
        {10, -180, -10, -180, 0.0, -180.0, true},
        {10, -180, -10, -180, 10.5, 0.0, false},
        {10, 20, -10, 0, 0.0, 20.0, true},
        {10, 20, -10, 0, 0.0, 20.5, false},
    };
    const std::vector<std::uint8_t> nod = CrowdedNod(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.west << ".." << c.east << " at " << c.lon);
        kvtest::garmin::HandTile hand;
        hand.Build();
        std::string tre = hand.tre;
        using kvtest::garmin::HandTile;
        // The bounds are overwritten in a copy of the hand-made TRE header, three bytes each, one
        // behind the other. The cast to unsigned keeps the low bytes of negative values in two's
        // complement.
        kvtest::garmin::PutLE(tre, 0x15, static_cast<std::uint32_t>(HandTile::Units(c.north)), 3);
        kvtest::garmin::PutLE(tre, 0x18, static_cast<std::uint32_t>(HandTile::Units(c.east)), 3);
        kvtest::garmin::PutLE(tre, 0x1B, static_cast<std::uint32_t>(HandTile::Units(c.south)), 3);
        kvtest::garmin::PutLE(tre, 0x1E, static_cast<std::uint32_t>(HandTile::Units(c.west)), 3);
        GarminSubImage tile(1);
        ASSERT_TRUE(tile.Attach(GarminTre, reinterpret_cast<const std::uint8_t*>(tre.data()), tre.size()));
        ASSERT_TRUE(tile.Attach(GarminNod, nod.data(), nod.size()));
        GarminRouter router;
        ASSERT_TRUE(router.AddTile(tile));
        const NodHeader* found[2];
        EXPECT_EQ(router.FindTilesAt(nullptr, c.lat, c.lon, found, 2), c.holds ? 1u : 0u);
        // Leaving out the only tile must give none, also where the position lies inside it.
        EXPECT_EQ(router.FindTilesAt(&tile, c.lat, c.lon, found, 2), 0u);
    }
}
