/*
 * Checks the iterators that visit the points of a project, of one of its parts, or of a selection
 * of indices. Walk drives an iterator to its end and records what the getters report after each
 * step, and the tests compare those records, or just the point names, with an expected list. Next
 * has to succeed before the getters describe a point. The iterators point into the project or a
 * copy of it, so that data must stay alive during a walk. The last tests cover the index cursor
 * and two queries that ask whether a value is present on each point of an item.
 */
#include "support/geo/model/GeoFixtures.h"
#include "geo/model/MetaItemCopy.h"
#include "geo/model/MetaIterator.h"

#include <gtest/gtest.h>

using namespace geotest;

namespace {

// What the getters tell after one successful Next().
struct Step {
    // The index counts over the whole walk. The way counter restarts with each route or track, and
    // the list counter runs on through the routes or tracks of one list. The last flag refers to
    // the direct container, which for track points is the segment.
    std::wstring name;
    std::size_t index = 0;
    std::size_t inWay = 0;
    std::size_t inList = 0;
    bool last = false;
    MetaItem container;

    // Containers are compared through IsEqual, so a segment must match in its track as well as in
    // its address.
    bool operator==(const Step& o) const
    {
        return name == o.name && index == o.index && inWay == o.inWay && inList == o.inList && last == o.last &&
               container.IsEqual(o.container);
    }
};

// The test framework finds this function by name and uses it to print steps when a comparison
// fails.
void PrintTo(const Step& s, std::ostream* os)
{
    *os << testing::PrintToString(s.name) << " index " << s.index << " way " << s.inWay << " list " << s.inList
        << (s.last ? " last" : "") << " container kind " << static_cast<int>(s.container.kind);
}

// Uses the iterator up: a second call on the same object gives an empty list unless Start is
// called in between. The two ways to reach the current point, through the item and directly, are
// checked against each other at each step.
std::vector<Step> Walk(IMetaIterator& it)
{
    std::vector<Step> steps;
    while (it.Next()) {
        EXPECT_EQ(it.GetItem().kind, MetaItemKind::Point);
        EXPECT_EQ(it.GetItem().GetPoint(), it.GetWaypoint());
        steps.push_back({it.GetWaypoint()->name, it.GetIndex(), it.GetIndexInWay(), it.GetIndexInList(),
                         it.IsLastInContainer(), it.GetContainer()});
    }
    return steps;
}

std::vector<std::wstring> WalkNames(IMetaIterator& it)
{
    std::vector<std::wstring> names;
    for (const Step& s : Walk(it))
        names.push_back(s.name);
    return names;
}

using NameList = std::vector<std::wstring>;

template <class T>
void InsertOne(SmartArray<T>& array, std::unique_ptr<T> element, std::ptrdiff_t position)
{
    // Ownership leaves the smart pointer here and passes to the array, which takes a block of raw
    // pointers; a block of one is given as the address of this variable.
    T* raw = element.release();
    array.InsertAt(&raw, 1, position);
}

class MetaIteratorTest : public testing::Test {
protected:
    // The sample holds the waypoints W1 and W2, one route with r1 and r2, and one track with the
    // segments (t1) and (t2, t3).
    void SetUp() override { BuildSampleProject(project); }

    Route* route() { return project.routes[0]; }
    Track* track() { return project.tracks[0]; }
    TrkSeg* seg(std::size_t i) { return (*track())[i]; }

    ProjectContent project;
};

// ----------------------------------------------------------- MetaItemIterator

TEST_F(MetaIteratorTest, WalksProjectInDisplayOrder)
{
    const MetaItem wpts = MetaItem::WaypointList(&project.waypoints);
    const MetaItem r = MetaItem::OfRoute(route());
    const MetaItem s0 = MetaItem::TrackSegment(seg(0), track());
    const MetaItem s1 = MetaItem::TrackSegment(seg(1), track());
    // After the name, the numbers are index, way and list. At r1 the index goes on to 2 while way
    // and list return to 0. At t2 the way counter goes on to 1, because a new segment does not
    // start a new way. t1 is last because its segment has one point.
    const std::vector<Step> expected = {
        {L"W1", 0, 0, 0, false, wpts}, {L"W2", 1, 1, 1, true, wpts}, {L"r1", 2, 0, 0, false, r},
        {L"r2", 3, 1, 1, true, r},     {L"t1", 4, 0, 0, true, s0},   {L"t2", 5, 1, 1, false, s1},
        {L"t3", 6, 2, 2, true, s1},
    };

    MetaItemIterator it(MetaItem::Project(&project));
    EXPECT_EQ(Walk(it), expected);

    // Once over, the iterator stays over and still shows the last point.
    EXPECT_FALSE(it.Next());
    // The end of a walk clears the container but leaves the point and its index, so these getters
    // alone cannot tell that the walk is over; the result of Next does.
    EXPECT_EQ(it.GetWaypoint()->name, L"t3");
    EXPECT_EQ(it.GetIndex(), 6u);
    EXPECT_TRUE(it.GetContainer().IsNone());
    EXPECT_FALSE(it.IsLastInContainer());
}

TEST_F(MetaIteratorTest, WayAndListCountersFromRouteList)
{
    // The sample has a single route, where the way and list counters would agree. Two routes of
    // two points make them part at b1, with way 0 and list 2.
    project.routes.DeleteAll();
    project.routes.Append(MakeRoute(L"A", {L"a1", L"a2"}));
    project.routes.Append(MakeRoute(L"B", {L"b1", L"b2"}));

    MetaItemIterator it(MetaItem::RouteList(&project.routes));
    std::vector<std::size_t> inWay, inList, index;
    for (const Step& s : Walk(it)) {
        inWay.push_back(s.inWay);
        inList.push_back(s.inList);
        index.push_back(s.index);
    }
    EXPECT_EQ(inWay, (std::vector<std::size_t>{0, 1, 0, 1}));
    EXPECT_EQ(inList, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(index, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST_F(MetaIteratorTest, EmptyRoutesAndSegmentsYieldNothing)
{
    // Empty elements go to the start, middle and end. The routes become E0, the sample route, E1
    // and S, and the track's segments become (t1), (), (t2, t3) and ().
    InsertOne(project.routes, MakeRoute(L"E0", {}), 0);
    project.routes.Append(MakeRoute(L"E1", {}));
    project.routes.Append(MakeRoute(L"S", {L"s1"}));
    InsertOne(*track(), MakeSegment({}), 1);
    track()->Append(MakeSegment({}));
    // This comes last because it moves the sample track to position 1; from here on track() yields
    // the empty one.
    InsertOne(project.tracks, MakeTrack(L"Empty", {}), 0);

    MetaItemIterator it(MetaItem::Project(&project));
    const std::vector<Step> steps = Walk(it);
    NameList names;
    for (const Step& s : steps)
        names.push_back(s.name);
    EXPECT_EQ(names, (NameList{L"W1", L"W2", L"r1", L"r2", L"s1", L"t1", L"t2", L"t3"}));
    // The track's way count runs on across the empty segment.
    EXPECT_EQ(steps.back().inWay, 2u);
    // The empty track in front adds nothing to the list counter, so t3 is still number 2.
    EXPECT_EQ(steps.back().inList, 2u);
    EXPECT_EQ(steps[4].inWay, 0u); // s1 starts a new way
    // The routes before S hold r1 and r2, so s1 is the third point of the list.
    EXPECT_EQ(steps[4].inList, 2u);

    ProjectContent empty;
    MetaItemIterator emptyIt(MetaItem::Project(&empty));
    EXPECT_FALSE(emptyIt.Next());
}

TEST_F(MetaIteratorTest, EachRootKindWalksItsPoints)
{
    struct Case {
        const char* what;
        MetaItem root;
        NameList names;
    };
    // A root may be a list, a single element or one point, and the walk stays inside it: starting
    // at segment 1 leaves out t1. An empty reference and a null project end at once.
    const Case cases[] = {
        {"waypoint list", MetaItem::WaypointList(&project.waypoints), {L"W1", L"W2"}},
        {"route", MetaItem::OfRoute(route()), {L"r1", L"r2"}},
        {"track list", MetaItem::TrackList(&project.tracks), {L"t1", L"t2", L"t3"}},
        {"track", MetaItem::OfTrack(track()), {L"t1", L"t2", L"t3"}},
        {"segment", MetaItem::TrackSegment(seg(1), track()), {L"t2", L"t3"}},
        {"point", MetaItem::OfPoint((*route())[1]), {L"r2"}},
        {"none", MetaItem(), {}},
        {"null project", MetaItem::Project(nullptr), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetaItemIterator it(c.root);
        EXPECT_EQ(WalkNames(it), c.names);
    }
}

TEST_F(MetaIteratorTest, SinglePointRootHasNoContainer)
{
    Waypoint* point = project.waypoints[1];
    MetaItemIterator it(MetaItem::OfPoint(point));
    // Before the first Next there is no current point, so the item is empty and the waypoint is
    // null.
    EXPECT_TRUE(it.GetItem().IsNone());
    EXPECT_EQ(it.GetWaypoint(), nullptr);
    EXPECT_EQ(it.GetIndex(), 0u);

    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetWaypoint(), point);
    EXPECT_TRUE(it.GetContainer().IsNone());
    EXPECT_FALSE(it.IsLastInContainer());
    // The index is 0 before the first step as well as on the first point, so it does not show
    // whether the walk has begun.
    EXPECT_EQ(it.GetIndex(), 0u);
    EXPECT_FALSE(it.Next());
}

TEST_F(MetaIteratorTest, StartRestartsTheWalk)
{
    MetaItemIterator it(MetaItem::OfRoute(route()));
    ASSERT_TRUE(it.Next());
    // Both points of the route have now been visited, but the end has not been reported yet, so
    // Start interrupts an unfinished walk. The later restart covers a finished one.
    ASSERT_TRUE(it.Next());

    it.Start(MetaItem::TrackSegment(seg(1), track()));
    EXPECT_TRUE(it.GetItem().IsNone());
    EXPECT_EQ(it.GetIndex(), 0u);
    EXPECT_EQ(WalkNames(it), (NameList{L"t2", L"t3"}));
    it.Start(MetaItem::OfRoute(route()));
    EXPECT_EQ(WalkNames(it), (NameList{L"r1", L"r2"}));
}

TEST_F(MetaIteratorTest, WalksACopyLikeTheOriginal)
{
    // The iterator is declared after the copy and so is destroyed before it, which keeps the
    // walked project alive long enough.
    MetaItemCopy copy(MetaItem::Project(&project));
    MetaItemIterator it(copy.Get());
    EXPECT_EQ(WalkNames(it), (NameList{L"W1", L"W2", L"r1", L"r2", L"t1", L"t2", L"t3"}));
}

// Lists longer and shorter than the distance a walk looks ahead, and an
// empty one between them: every point once, in order, with its counters.
TEST(MetaIteratorLongTest, LongListsWalkEveryPointWithItsCounters)
{
    // The sizes add up to 165 points, so the last index is 164.
    const std::size_t sizes[] = {100, 0, 33, 31, 1};
    ProjectContent project;
    auto track = std::make_unique<Track>();
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        auto segment = std::make_unique<TrkSeg>();
        // The loop below writes straight through each slot, so resizing has to leave a point in
        // each one, not a null pointer.
        segment->SetSize(sizes[s]);
        for (std::size_t i = 0; i < sizes[s]; ++i)
            (*segment)[i]->name = std::to_wstring(s) + L"." + std::to_wstring(i);
        track->Append(std::move(segment));
    }
    // The plain pointer is taken before the move, which leaves the smart pointer null. It stays
    // valid because the project keeps the track.
    Track* walked = track.get();
    project.tracks.Append(std::move(track));

    // One track makes up the whole list, so index, way and list counters have the same value.
    // Point 0.99 has 99 and is last in its segment, the empty segment 1 adds nothing, and 2.0
    // follows with 100.
    std::vector<Step> expected;
    std::size_t index = 0;
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        for (std::size_t i = 0; i < sizes[s]; ++i, ++index)
            expected.push_back({std::to_wstring(s) + L"." + std::to_wstring(i), index, index, index,
                                i + 1 == sizes[s], MetaItem::TrackSegment((*walked)[s], walked)});
    }
    MetaItemIterator fromProject(MetaItem::Project(&project));
    EXPECT_EQ(Walk(fromProject), expected);
    // Starting at the track instead of the project must give the same steps, containers included.
    MetaItemIterator fromTrack(MetaItem::OfTrack(walked));
    EXPECT_EQ(Walk(fromTrack), expected);
}

// -------------------------------------------------------- MetaItemSetIterator

TEST_F(MetaIteratorTest, SelectionWalks)
{
    // The route list now has r1 and r2 at position 0 and q1 and q2 at position 1, so an index into
    // the list can select a whole route.
    project.routes.Append(MakeRoute(L"R2", {L"q1", L"q2"}));
    const MetaItem routeList = MetaItem::RouteList(&project.routes);
    const MetaItem r = MetaItem::OfRoute(route());
    const MetaItem t = MetaItem::OfTrack(track());

    struct Case {
        const char* what;
        ItemPointSelections selections;
        NameList names;
    };
    // Entries are visited in the order given, while the indices inside one entry come out
    // ascending, so {1, 0} gives r1 before r2. Indices past the end are skipped: {1, 5} on a route
    // of two points gives r2, and {9} on the list gives nothing. Project, point and empty entries
    // have no indexed children.
    const Case cases[] = {
        {"second route of the list", {{routeList, {1}}}, {L"q1", L"q2"}},
        {"route points in ascending order", {{r, {1, 0}}}, {L"r1", L"r2"}},
        {"second segment of the track", {{t, {1}}}, {L"t2", L"t3"}},
        {"whole track list", {{MetaItem::TrackList(&project.tracks), {0}}}, {L"t1", L"t2", L"t3"}},
        {"entries in list order", {{t, {0}}, {routeList, {1, 0}}, {MetaItem::WaypointList(&project.waypoints), {1}}},
         {L"t1", L"r1", L"r2", L"q1", L"q2", L"W2"}},
        {"project entry", {{MetaItem::Project(&project), {0, 1, 2}}}, {}},
        {"point entry", {{MetaItem::OfPoint(project.waypoints[0]), {0}}}, {}},
        {"empty entry", {{MetaItem(), {0}}}, {}},
        {"empty index set", {{r, {}}}, {}},
        {"indices naming nothing", {{r, {1, 5}}, {routeList, {9}}}, {L"r2"}},
        {"no entries", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetaItemSetIterator it(c.selections);
        EXPECT_EQ(WalkNames(it), c.names);
    }
}

TEST_F(MetaIteratorTest, SelectionGetters)
{
    Route* r = route();
    // The third point allows a selection with a gap: {2, 0} takes r1 and r3 and leaves out r2.
    r->Append(MakePoint(L"r3"));
    const MetaItem routeItem = MetaItem::OfRoute(r);
    const MetaItem seg1 = MetaItem::TrackSegment(seg(1), track());
    ItemPointSelections selections = {{routeItem, {2, 0}}, {MetaItem::OfTrack(track()), {1}}};

    // The index counts visited points across entries, so r3 has 1 although it sits at position 2
    // in the route. The way and list counters stay 0 throughout this walk. For the track entry the
    // container is the selected segment, not the track named in the entry.
    const std::vector<Step> expected = {
        {L"r1", 0, 0, 0, false, routeItem},
        {L"r3", 1, 0, 0, true, routeItem},
        {L"t2", 2, 0, 0, false, seg1},
        {L"t3", 3, 0, 0, true, seg1},
    };
    MetaItemSetIterator it(selections);
    EXPECT_TRUE(it.GetItem().IsNone());
    EXPECT_EQ(it.GetWaypoint(), nullptr);
    EXPECT_EQ(Walk(it), expected);
    EXPECT_FALSE(it.Next());
    EXPECT_TRUE(it.GetContainer().IsNone());
    EXPECT_FALSE(it.IsLastInContainer());
}

TEST(IndexCursorTest, Modes)
{
    using Cursor = MetaItemSetIterator::IndexCursor;
    // The cursor is taken by value, so the loop advances its own copy.
    auto collect = [](Cursor c) {
        std::vector<std::size_t> out;
        for (; c.HasMore(); c.Advance())
            out.push_back(c.Current());
        return out;
    };
    EXPECT_EQ(collect(Cursor::OverRange(3)), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(collect(Cursor::OverRange(0)).empty());
    // The second argument is an upper bound that is itself excluded: 10 lets 1, 2 and 4 through,
    // while 3 stops before 4. The temporary set lives until the whole expression ends, so it is
    // still there while the cursor reads it.
    EXPECT_EQ(collect(Cursor::OverSet(IndexSet{4, 1, 2}, 10)), (std::vector<std::size_t>{1, 2, 4}));
    EXPECT_EQ(collect(Cursor::OverSet(IndexSet{4, 1, 2}, 3)), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(collect(Cursor::OverSet(IndexSet{}, 3)).empty());
}

// -------------------------------------------------------------------- Queries

TEST_F(MetaIteratorTest, HasElevationAndTimeEverywhere)
{
    // An elevation of 0.0 is a real height and counts as present. For the time, 0 means missing,
    // so 1 is enough to count.
    for (Waypoint* p : project.waypoints) {
        p->elevation = 0.0;
        p->time = 1;
    }
    const MetaItem wpts = MetaItem::WaypointList(&project.waypoints);
    EXPECT_TRUE(HasElevationEverywhere(wpts));
    EXPECT_TRUE(HasTimeEverywhere(wpts));

    // DBL_EPSILON in the elevation field stands for a missing value. Changing one of two points is
    // enough to turn the answer to false, and the time query is unaffected.
    project.waypoints[1]->elevation = DBL_EPSILON;
    EXPECT_FALSE(HasElevationEverywhere(wpts));
    EXPECT_TRUE(HasTimeEverywhere(wpts));
    project.waypoints[0]->time = 0;
    EXPECT_FALSE(HasTimeEverywhere(wpts));

    // The route and track points of the sample carry neither.
    EXPECT_FALSE(HasElevationEverywhere(MetaItem::Project(&project)));
    EXPECT_FALSE(HasTimeEverywhere(MetaItem::OfTrack(track())));

    // With no points there is none that lacks the value, so the answer is true. Callers that need
    // at least one point must check the count themselves.
    Route empty;
    EXPECT_TRUE(HasTimeEverywhere(MetaItem::OfRoute(&empty)));
    EXPECT_TRUE(HasElevationEverywhere(MetaItem::OfRoute(&empty)));
    EXPECT_TRUE(HasElevationEverywhere(MetaItem()));
}

} // namespace
